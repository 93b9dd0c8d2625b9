#pragma once
// The menus' records: the open menu with its own fonts, the menu art, and
// the actions a menu hands back; their rules are the menu's module
// (ui/menu.hpp).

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

// What the menus are drawn with (art::load_fonts); the menus keep it once
// their pages are drawn.
struct MenuFonts {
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
struct Quit {
  bool operator==(const Quit&) const = default;
};
struct Close {
  bool operator==(const Close&) const = default;
};
}  // namespace menu_action

using MenuAction = std::variant<menu_action::Quit, menu_action::Close>;
