#pragma once
// The keyboard bindings of the player's commands: a physical key with the
// held modifiers becomes a command number. Controller and touch buttons give
// the same numbers directly; what each command does belongs to the
// interface.

#include <cstdint>
#include <optional>

namespace app {

// Physical keys, named after their place on a US keyboard whatever the
// layout. The values are the USB HID usage numbers, which the windowing
// layer's scancodes share, so a scancode converts by a plain cast.
enum class KeyCode : std::uint16_t {
  Unidentified = 0,
  // clang-format off
  KeyA = 4, KeyB, KeyC, KeyD, KeyE, KeyF, KeyG, KeyH, KeyI, KeyJ, KeyK, KeyL, KeyM,
  KeyN, KeyO, KeyP, KeyQ, KeyR, KeyS, KeyT, KeyU, KeyV, KeyW, KeyX, KeyY, KeyZ,
  Digit1 = 30, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0,
  Enter = 40, Escape, Backspace, Tab, Space, Minus, Equal, BracketLeft, BracketRight, Backslash,
  Semicolon = 51, Quote, Backquote, Comma, Period, Slash, CapsLock,
  F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  PrintScreen = 70, ScrollLock, Pause, Insert, Home, PageUp, Delete, End, PageDown,
  ArrowRight = 79, ArrowLeft, ArrowDown, ArrowUp,
  NumLock = 83, NumpadDivide, NumpadMultiply, NumpadSubtract, NumpadAdd, NumpadEnter,
  Numpad1 = 89, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
  Numpad0 = 98, NumpadDecimal, IntlBackslash,
  ControlLeft = 224, ShiftLeft, AltLeft, MetaLeft, ControlRight, ShiftRight, AltRight, MetaRight,
  // clang-format on
};

// The held modifiers; left and right keys count alike.
struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

enum class KeyCommand : std::uint8_t {
  QuitMenu = 0,
  PutAway = 1,  // put away pages and speech
  Esc = 2,
  Diary = 3,
  Backpack = 4,
  FirstShape79Item = 5,
  Paperdoll = 6,
  Weapon = 7,
  SwapMouseButtons = 8,
  QuickSave = 9,
  QuickLoad = 10,
  FullScreen = 11,
  NextLook = 12,
  Roofs = 13,
  EditorView = 14,
  SeeInside = 15,
  FreeCamera = 16,
  Settings = 17,
  ZoomIn = 18,
  ZoomOut = 19,
  PreviousMap = 20,
  NextMap = 21,
  BackToAvatar = 22,
  StopAllScripts = 23,
  Jump = 24,
  ColourFix = 25,
  FrameTime = 26,
  Darker = 27,
  Brighter = 28,
  PickReply = 29,  // parameter: the reply index 0 to 8
  MusicOnOff = 30,
  EffectsOnOff = 31,
  NextSong = 32,
  PreviousSong = 33,
  MusicQuieter = 34,  // no key of its own
  MusicLouder = 35,
};

struct KeyAction {
  KeyCommand command = KeyCommand::Esc;
  std::uint8_t parameter = 0;  // the reply index of PickReply, else 0

  bool operator==(const KeyAction&) const = default;
};

// The command of a key press, or none for a key without a binding. Only the
// modifiers a binding names matter: Shift-F7 is F7, Ctrl-Space is Space.
std::optional<KeyAction> key_command(KeyCode key, Modifiers modifiers);

}  // namespace app
