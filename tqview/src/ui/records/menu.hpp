#pragma once
// The menus' records: the open menu with its own fonts, the menu art, and
// the actions a menu hands back; their rules are the menu's modules
// (ui/menus/menu.hpp and its neighbours).

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "tqdata/src/font.hpp"
#include "tqdata/src/palette.hpp"
#include "tqdata/src/shape.hpp"
#include "tqrender/src/sprite.hpp"

enum class MenuKind : std::uint8_t {
  LoadDiary = 0,
  SaveDiary = 1,
  Main = 2,
  NameEntry = 4,
  Quit = 5,
  Closed = 255,
};

// What a button of the open menu does.
enum class MenuButtonKind : std::int32_t {
  Entry = 0,     // a main-menu entry; argument: its number
  PageTurn = 1,  // argument -1 or +1
  Slot = 2,      // a diary slot; argument: the slot
  QuitYes = 3,
  Back = 4,
};

struct MenuButton {
  std::int32_t x = 0;  // interface pixels
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  MenuButtonKind kind = MenuButtonKind::Entry;
  std::int32_t argument = 0;

  bool operator==(const MenuButton&) const = default;
};

struct MenuHighlight {
  MenuButtonKind kind = MenuButtonKind::Entry;
  std::int32_t argument = 0;

  bool operator==(const MenuHighlight&) const = default;
};

// One save slot as the diary shows it.
struct SlotEntry {
  std::string label;
  std::uint32_t slot = 0;
  bool present = false;

  bool operator==(const SlotEntry&) const = default;
};

inline constexpr std::size_t kDiarySlots = 12;

struct MenuState {
  MenuKind kind = MenuKind::Closed;
  std::optional<std::string> text_entry;  // a name or save description being typed
  std::optional<MenuHighlight> highlight;
  std::uint32_t page = 0;       // which six slots the diary shows: 0 or 1
  bool cannot_close = false;    // the game menu after the Avatar's death
  bool extras = false;          // the main menu offers the quotes and the end film
  bool from_main_menu = false;  // the quit question goes back to the main menu
  std::int32_t editing_slot = 0;
  std::vector<MenuButton> buttons;  // as last drawn; the first hit wins
  std::array<SlotEntry, kDiarySlots> slots{};
  std::string avatar_name;            // shown in the main menu
  FontSet fonts;                      // STATIC/TQFONTS.FLX
  std::filesystem::path data_folder;  // where the saves are listed
  Palette colours;                    // the game palette, copied at load
  std::int32_t diary_frame = 0;       // of gump 46: 1 French, 2 German, else 0
};

// Where a gump's items lie, in its own pixels (STATIC/GUMPAGE.DAT).
struct GumpArea {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;

  bool operator==(const GumpArea&) const = default;
};

// A drawn art frame: shape, frame, zoom, border cleared.
using ArtSpriteKey = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, bool>;

// The gumps the menus, item windows, slider and readables draw with
// (art::load), and their sprites at the interface scale.
struct MenuArt {
  ShapeArchive gumps;                         // STATIC/TQGUMPS.FLX
  std::vector<GumpArea> page_table;           // entry s − 1 for gump shape s
  std::int32_t scale = 1;                     // the interface scale, at least 1
  bool smooth = false;                        // xBRZ instead of nearest-neighbour
  std::map<ArtSpriteKey, SpriteRef> sprites;  // emptied when scale or smooth change
  Palette colours;                            // the game palette, copied at load
};

namespace menu_action {
struct Close {
  bool operator==(const Close&) const = default;
};
struct Quit {
  bool operator==(const Quit&) const = default;
};
struct Save {
  std::string label;
  std::uint32_t slot = 0;
  bool operator==(const Save&) const = default;
};
struct Load {
  std::uint32_t slot = 0;
  bool operator==(const Load&) const = default;
};
struct OpenSettings {
  bool operator==(const OpenSettings&) const = default;
};
struct SetName {
  std::string name;
  bool operator==(const SetName&) const = default;
};
struct Credits {
  bool quotes = false;
  bool operator==(const Credits&) const = default;
};
struct Film {
  std::uint8_t which = 0;  // 0 the intro, 1 the end film
  bool operator==(const Film&) const = default;
};
}  // namespace menu_action

using MenuAction = std::variant<menu_action::Close, menu_action::Quit, menu_action::Save,
                                menu_action::Load, menu_action::OpenSettings, menu_action::SetName,
                                menu_action::Credits, menu_action::Film>;
