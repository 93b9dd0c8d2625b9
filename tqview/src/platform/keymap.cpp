/*
 * Translates a key press into a command by three tests in turn: the digits 1 to 9, the keys that
 * ignore modifiers, and the keys that look at them. No key is in more than one group, so the first
 * match is the only one. Nothing is stored between calls.
 */
#include "tqview/src/platform/keymap.hpp"

namespace app {

namespace {

using K = KeyCode;
using C = KeyCommand;

// The keys that give their command whatever the modifiers.
std::optional<KeyCommand> plain_command(KeyCode key) {
  switch (key) {
    case K::Backspace: return C::PutAway;
    case K::Escape: return C::Esc;
    case K::KeyJ: return C::Diary;
    case K::KeyI: return C::Backpack;
    case K::KeyK: return C::FirstShape79Item;
    case K::KeyZ: return C::Paperdoll;
    case K::KeyC: return C::Weapon;
    case K::F7: return C::QuickSave;
    case K::F8: return C::QuickLoad;
    case K::F11: return C::FullScreen;
    case K::F2: return C::NextLook;
    case K::F4: return C::Roofs;
    case K::F5: return C::EditorView;
    case K::F3: return C::SeeInside;
    case K::F6: return C::FreeCamera;
    case K::F1: return C::Settings;
    case K::Equal:
    case K::NumpadAdd: return C::ZoomIn;
    case K::Minus:
    case K::NumpadSubtract: return C::ZoomOut;
    case K::PageUp: return C::PreviousMap;
    case K::PageDown: return C::NextMap;
    case K::Home: return C::BackToAvatar;
    case K::F9: return C::StopAllScripts;
    case K::Space: return C::Jump;
    case K::F10: return C::ColourFix;
    case K::F12: return C::FrameTime;
    case K::BracketLeft: return C::Darker;
    case K::BracketRight: return C::Brighter;
    // Digit0 follows Digit9 in the enumeration, so the reply range in key_command leaves it out
    // and it arrives here.
    case K::Digit0: return C::MusicLouder;
    default: return std::nullopt;
  }
}

// The keys whose command depends on a modifier.
std::optional<KeyCommand> modified_command(KeyCode key, Modifiers m) {
  switch (key) {
    // Without its modifier this key has no command; the explicit optional gives both branches one
    // type.
    case K::KeyQ: return m.ctrl ? std::optional(C::QuitMenu) : std::nullopt;
    case K::KeyX: return m.alt ? std::optional(C::QuitMenu) : std::nullopt;
    case K::KeyH: return m.alt ? std::optional(C::SwapMouseButtons) : std::nullopt;
    // Bound either way: Shift only chooses between two commands, and Ctrl or Alt change nothing.
    case K::KeyP: return m.shift ? C::EffectsOnOff : C::MusicOnOff;
    case K::KeyN: return m.shift ? C::PreviousSong : C::NextSong;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<KeyAction> key_command(KeyCode key, Modifiers modifiers) {
  const auto code = static_cast<unsigned>(key);
  // The digits have consecutive values, so subtracting Digit1 gives the reply index: Digit5 is 34,
  // and 34 - 30 = 4.
  if (code >= static_cast<unsigned>(K::Digit1) && code <= static_cast<unsigned>(K::Digit9)) {
    return KeyAction{C::PickReply,
                     static_cast<std::uint8_t>(code - static_cast<unsigned>(K::Digit1))};
  }
  if (const auto command = plain_command(key)) return KeyAction{*command, 0};
  if (const auto command = modified_command(key, modifiers)) return KeyAction{*command, 0};
  return std::nullopt;
}

}  // namespace app
