#pragma once
// The menus' records: the open menu with its own fonts, the menu art, and
// the actions a menu hands back; their rules are the menu's module
// (ui/menu.hpp).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

enum class MenuKind : std::uint8_t {
  Closed = 0,
  Main = 2,
  Diary = 3,
  NameEntry = 4,
  Quit = 5,
};

struct MenuState {
  MenuKind kind = MenuKind::Closed;
  std::optional<std::string> text_entry;  // a name or save description being typed
  std::int32_t highlight = -1;            // -1: none
  std::uint32_t page = 0;
  bool cannot_close = false;  // the game menu after the Avatar's death
};

// The gumps and page table the menus draw with.
struct MenuArt {};

namespace menu_action {
struct Quit {
  bool operator==(const Quit&) const = default;
};
struct Close {
  bool operator==(const Close&) const = default;
};
}  // namespace menu_action

using MenuAction = std::variant<menu_action::Quit, menu_action::Close>;
