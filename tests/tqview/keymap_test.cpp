/*
 * Checks how a physical key and the modifiers held with it become a game command, with no window
 * involved. Compile-time assertions tie the key numbering to SDL's scancodes, so a mismatch stops
 * the build before a test can run. One test then gives chosen keys and modifiers to
 * app::key_command and compares the answers with a table, unmapped keys included. The other goes
 * through a whole range of codes under all the modifier combinations, to show that one command is
 * given to no key.
 */
#include "tqview/src/platform/keymap.hpp"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

using app::KeyAction;
using app::KeyCode;
using app::KeyCommand;
using app::Modifiers;

// The window hands its scancodes over by a cast, so the numbering must match.
static_assert(static_cast<int>(KeyCode::KeyA) == SDL_SCANCODE_A);
// In SDL's numbering 0 comes after 9, so this is the last code of the digit row and not the first.
// The samples are spread over digits, punctuation, function keys, arrows, keypad and modifiers, so
// that a shifted run of codes is caught at a sample within it.
static_assert(static_cast<int>(KeyCode::Digit0) == SDL_SCANCODE_0);
static_assert(static_cast<int>(KeyCode::Equal) == SDL_SCANCODE_EQUALS);
static_assert(static_cast<int>(KeyCode::F12) == SDL_SCANCODE_F12);
static_assert(static_cast<int>(KeyCode::PageDown) == SDL_SCANCODE_PAGEDOWN);
static_assert(static_cast<int>(KeyCode::ArrowUp) == SDL_SCANCODE_UP);
static_assert(static_cast<int>(KeyCode::NumpadAdd) == SDL_SCANCODE_KP_PLUS);
static_assert(static_cast<int>(KeyCode::Numpad0) == SDL_SCANCODE_KP_0);
static_assert(static_cast<int>(KeyCode::IntlBackslash) == SDL_SCANCODE_NONUSBACKSLASH);
static_assert(static_cast<int>(KeyCode::MetaRight) == SDL_SCANCODE_RGUI);

constexpr Modifiers kNone{};
// The fields are given by position: shift, ctrl, alt.
constexpr Modifiers kShift{true, false, false};
constexpr Modifiers kCtrl{false, true, false};
constexpr Modifiers kAlt{false, false, true};
constexpr Modifiers kAll{true, true, true};

// Returns an optional, so that the table can hold a command and std::nullopt in the same column.
std::optional<KeyAction> gives(KeyCommand command, std::uint8_t parameter = 0) {
  return KeyAction{command, parameter};
}

TEST(KeyMap, MapsKeysAndModifiersToCommands) {
  struct Case {
    KeyCode key;
    Modifiers modifiers;
    std::optional<KeyAction> action;
  };
  // Some keys need a modifier: Q only quits with Ctrl and X only with Alt. For P, Shift decides
  // even when Ctrl and Alt are down too. Others, such as F7 or Space, give their command whatever
  // is held in the rows here. A digit's parameter counts from 0, so Digit5 picks with 4, while
  // Digit0 is no tenth reply but a music key. The code 500 is outside the named keys and has to
  // give nothing.
  const Case cases[] = {
      {KeyCode::KeyQ, kNone, std::nullopt},
      {KeyCode::KeyQ, kAlt, std::nullopt},
      {KeyCode::KeyQ, kCtrl, gives(KeyCommand::QuitMenu)},
      {KeyCode::KeyX, kNone, std::nullopt},
      {KeyCode::KeyX, kCtrl, std::nullopt},
      {KeyCode::KeyX, kAlt, gives(KeyCommand::QuitMenu)},
      {KeyCode::KeyH, kNone, std::nullopt},
      {KeyCode::KeyH, kAlt, gives(KeyCommand::SwapMouseButtons)},
      {KeyCode::KeyP, kNone, gives(KeyCommand::MusicOnOff)},
      {KeyCode::KeyP, kCtrl, gives(KeyCommand::MusicOnOff)},
      {KeyCode::KeyP, kShift, gives(KeyCommand::EffectsOnOff)},
      {KeyCode::KeyP, kAll, gives(KeyCommand::EffectsOnOff)},
      {KeyCode::KeyN, kAlt, gives(KeyCommand::NextSong)},
      {KeyCode::KeyN, kShift, gives(KeyCommand::PreviousSong)},
      {KeyCode::Digit1, kNone, gives(KeyCommand::PickReply, 0)},
      {KeyCode::Digit5, kShift, gives(KeyCommand::PickReply, 4)},
      {KeyCode::Digit9, kNone, gives(KeyCommand::PickReply, 8)},
      {KeyCode::Digit0, kNone, gives(KeyCommand::MusicLouder)},
      {KeyCode::Numpad1, kNone, std::nullopt},
      {KeyCode::Numpad0, kNone, std::nullopt},
      {KeyCode::Equal, kNone, gives(KeyCommand::ZoomIn)},
      {KeyCode::NumpadAdd, kNone, gives(KeyCommand::ZoomIn)},
      {KeyCode::Minus, kShift, gives(KeyCommand::ZoomOut)},
      {KeyCode::NumpadSubtract, kNone, gives(KeyCommand::ZoomOut)},
      {KeyCode::F7, kShift, gives(KeyCommand::QuickSave)},
      {KeyCode::F8, kNone, gives(KeyCommand::QuickLoad)},
      {KeyCode::F1, kNone, gives(KeyCommand::Settings)},
      {KeyCode::F2, kNone, gives(KeyCommand::NextLook)},
      {KeyCode::F3, kNone, gives(KeyCommand::SeeInside)},
      {KeyCode::F4, kNone, gives(KeyCommand::Roofs)},
      {KeyCode::F5, kNone, gives(KeyCommand::EditorView)},
      {KeyCode::F6, kNone, gives(KeyCommand::FreeCamera)},
      {KeyCode::F9, kNone, gives(KeyCommand::StopAllScripts)},
      {KeyCode::F10, kNone, gives(KeyCommand::ColourFix)},
      {KeyCode::F11, kAlt, gives(KeyCommand::FullScreen)},
      {KeyCode::F12, kNone, gives(KeyCommand::FrameTime)},
      {KeyCode::Space, kCtrl, gives(KeyCommand::Jump)},
      {KeyCode::Backspace, kNone, gives(KeyCommand::PutAway)},
      {KeyCode::Escape, kAll, gives(KeyCommand::Esc)},
      {KeyCode::KeyJ, kNone, gives(KeyCommand::Diary)},
      {KeyCode::KeyI, kNone, gives(KeyCommand::Backpack)},
      {KeyCode::KeyK, kNone, gives(KeyCommand::FirstShape79Item)},
      {KeyCode::KeyZ, kNone, gives(KeyCommand::Paperdoll)},
      {KeyCode::KeyC, kCtrl, gives(KeyCommand::Weapon)},
      {KeyCode::PageUp, kNone, gives(KeyCommand::PreviousMap)},
      {KeyCode::PageDown, kNone, gives(KeyCommand::NextMap)},
      {KeyCode::Home, kNone, gives(KeyCommand::BackToAvatar)},
      {KeyCode::BracketLeft, kNone, gives(KeyCommand::Darker)},
      {KeyCode::BracketRight, kNone, gives(KeyCommand::Brighter)},
      // Walking keys are read from the held keys, not as commands.
      {KeyCode::KeyW, kShift, std::nullopt},
      {KeyCode::ArrowUp, kNone, std::nullopt},
      {KeyCode::Enter, kNone, std::nullopt},
      {KeyCode::ShiftLeft, kShift, std::nullopt},
      {KeyCode::Unidentified, kNone, std::nullopt},
      {static_cast<KeyCode>(500), kNone, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto action = app::key_command(c.key, c.modifiers);
    // Two optionals are equal when both are empty or both hold equal values, so an unexpected
    // command fails just as a missing one does. The key is printed as its number.
    EXPECT_EQ(action, c.action) << "key " << static_cast<int>(c.key) << " shift "
                                << c.modifiers.shift << " ctrl " << c.modifiers.ctrl << " alt "
                                << c.modifiers.alt;
  }
}

// Digit9 gives PickReply with parameter 8, as the table above shows, and not MusicQuieter itself.
// Mapping a key straight to that command would fail here.
TEST(KeyMap, LeavesMusicQuieterWithoutAKey) {
  // SDL's highest code asserted above, the right GUI key, is 231, so 0 to 255 takes in all of
  // them.
  for (int code = 0; code < 256; ++code) {
    for (int held = 0; held < 8; ++held) {
      // The three bits of held stand for shift, ctrl and alt, so 0 to 7 covers each combination
      // once; 5, for example, is shift with alt.
      const Modifiers m{(held & 1) != 0, (held & 2) != 0, (held & 4) != 0};
      const auto action = app::key_command(static_cast<KeyCode>(code), m);
      // Testing action first keeps an empty optional from being read.
      EXPECT_FALSE(action && action->command == KeyCommand::MusicQuieter) << code;
    }
  }
}

}  // namespace
