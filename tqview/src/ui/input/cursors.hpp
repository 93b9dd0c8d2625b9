#pragma once
// The game's own mouse cursors: loaded once, shown as the system pointer
// (made on first use for the interface scale, with xBRZ when the look is
// smooth) while the mouse drives the pointer, and drawn into the overlay
// while a controller does. The frame says what a click would do: walking
// direction and speed, combat, a target pick, a busy wait.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>

#include "tqdata/src/palette.hpp"
#include "tqrender/src/sprite.hpp"
#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"
#include "tqview/src/ui/pointer/mouse.hpp"

namespace mouse {

inline constexpr std::uint32_t kPlainPointer = 24;
inline constexpr std::uint32_t kCombatFrames = 25;
inline constexpr std::uint32_t kTargetFrame = 34;
inline constexpr std::uint32_t kBusyFrame = 40;

// STATIC/TQMOUSE.SHP with a copy of the palette; none, silently, without
// the file, and with "no game cursors: {}" on `errors` when it does not
// parse.
std::optional<CursorSet> load_cursors(const std::filesystem::path& data_folder,
                                      const Palette& colours, std::ostream& errors);

// Shows the cursor as the window's pointer: game frame `frame`, or the
// system arrow. A change of scale or smoothness empties the cache; nothing
// is asked of the window while the wanted cursor is already shown.
void os_cursor(CursorSet& set, shell::Window& window, bool game_frame, std::uint32_t frame,
               std::uint32_t scale, bool smooth);

// The frame as a sprite `scale` times its size, for the software cursor;
// none for a frame that does not exist or is empty.
std::optional<Sprite> draw_cursor(const CursorSet& set, std::uint32_t frame, std::uint32_t scale);

// What the cursor frame is chosen from.
struct CursorFacts {
  bool picking_target = false;
  std::optional<std::uint32_t> override_frame;
  std::optional<PointerWalk> walk;
  bool in_combat = false;
  bool busy = false;
};
CursorWanted choose_cursor(const CursorFacts& facts);

// The idle pass's cursor: the frame chosen, the system pointer set and
// shown or hidden, the software cursor kept while a controller drives the
// pointer.
void cursor_upkeep(App& a);

}  // namespace mouse
