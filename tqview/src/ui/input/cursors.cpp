/*
 * Turns the frames of the game's mouse shape file into window cursors and overlay sprites, and
 * decides which one suits the moment. On each upkeep the App's state is gathered into facts, the
 * facts are reduced to one wanted frame, and the window or the overlay is touched only when the
 * outcome differs from last time. Window cursors are built on first use and kept in the set's
 * cache, whose slots share the frames' indexes and hold for a single scale and smoothness.
 */
#include "tqview/src/ui/input/cursors.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>
#include <utility>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/shape.hpp"
#include "tqrender/src/upscale.hpp"
#include "tqview/src/ui/input/controls.hpp"

namespace mouse {

namespace {

constexpr std::uint32_t kMaxCursorScale = 6;

// A hot spot left of or above the picture is taken as its corner.
std::int32_t hot(std::int64_t scale, std::int32_t offset) {
  if (offset < 1) return 0;
  // Multiplied in 64 bits and capped, so a large offset cannot wrap to a negative hot spot; offset
  // 5 at scale 3 gives 15.
  return static_cast<std::int32_t>(std::min<std::int64_t>(scale * offset, INT32_MAX));
}

// The frame's pixels enlarged by s; none for an empty frame or one too
// large to enlarge.
std::optional<RgbaImage> enlarged(const CursorSet& set, std::uint32_t n, std::uint32_t s,
                                  bool smooth) {
  if (n >= set.frames.size()) return std::nullopt;
  const Frame& f = set.frames[n];
  if (f.width == 0 || f.height == 0 || !upscale::fits(f.width, f.height, s)) return std::nullopt;
  const RgbaImage rgba = shape::frame_to_rgba(f, set.colours, nullptr);
  RgbaImage out;
  out.pixels = smooth ? upscale::scale(rgba.pixels, f.width, f.height, s)
                      : upscale::nearest(rgba.pixels, f.width, f.height, s);
  out.width = f.width * s;
  out.height = f.height * s;
  // Four bytes for each pixel are required: a 16 by 16 frame at scale 2 must yield 32 * 32 * 4 =
  // 4096.
  if (out.pixels.size() != std::size_t{out.width} * out.height * 4) return std::nullopt;
  return out;
}

// The cache keeps ownership, so the pointer lasts only until os_cursor resets the slots. A frame
// that cannot be enlarged gives null and leaves its slot empty.
const shell::Cursor* cached_cursor(CursorSet& set, shell::Window& window, std::uint32_t n) {
  if (n >= set.cache.size()) return nullptr;
  if (set.cache[n]) return set.cache[n].get();
  const std::uint32_t s = std::clamp<std::uint32_t>(set.cache_scale, 1, kMaxCursorScale);
  auto picture = enlarged(set, n, s, set.cache_smooth);
  if (!picture) return nullptr;
  const Frame& f = set.frames[n];
  set.cache[n] = window.make_cursor(*picture, hot(s, f.x_offset), hot(s, f.y_offset));
  return set.cache[n].get();
}

}  // namespace

std::optional<CursorSet> load_cursors(const std::filesystem::path& data_folder,
                                      const Palette& colours, std::ostream& errors) {
  const auto path = gamedata::find_file(data_folder, "STATIC/TQMOUSE.SHP");
  if (!path) return std::nullopt;
  const auto bytes = gamedata::read_file(*path);
  if (!bytes) return std::nullopt;
  auto shape = shape::parse(*bytes);
  if (!shape) {
    errors << fmt::format("no game cursors: {}\n", shape.error().to_string());
    return std::nullopt;
  }
  CursorSet set;
  set.frames = std::move(shape->frames);
  // One empty slot for each frame; cached_cursor indexes both with the same number.
  set.cache.resize(set.frames.size());
  set.colours = colours;
  return set;
}

void os_cursor(CursorSet& set, shell::Window& window, bool game_frame, std::uint32_t frame,
               std::uint32_t scale, bool smooth) {
  if (scale != set.cache_scale || smooth != set.cache_smooth) {
    set.cache_scale = scale;
    set.cache_smooth = smooth;
    for (auto& slot : set.cache) slot.reset();
    // Without this the comparison below could return early and leave the window with the cursor of
    // the old scale.
    set.current.reset();
  }
  // The frame is zeroed for the arrow, so two requests for it compare equal whatever frame they
  // came with.
  const CursorWanted wanted{game_frame, game_frame ? frame : 0};
  if (set.current == wanted) return;
  set.current = wanted;
  window.set_cursor(game_frame ? cached_cursor(set, window, frame) : nullptr);
}

std::optional<Sprite> draw_cursor(const CursorSet& set, std::uint32_t frame, std::uint32_t scale) {
  const std::uint32_t a = std::max<std::uint32_t>(scale, 1);
  // Pixels are simply repeated here whatever the look, and the scale is not capped at
  // kMaxCursorScale.
  auto picture = enlarged(set, frame, a, false);
  if (!picture) return std::nullopt;
  const Frame& f = set.frames[frame];
  return sprite::make(std::move(*picture), hot(a, f.x_offset), hot(a, f.y_offset));
}

CursorWanted choose_cursor(const CursorFacts& facts) {
  CursorWanted c;
  if (facts.picking_target) {
    c = {true, kTargetFrame};
  } else if (facts.override_frame) {
    c = {true, *facts.override_frame};
  } else if (facts.walk) {
    const std::uint32_t d = facts.walk->direction;
    // Frames lie in groups of eight by speed: speed 2, direction 3 gives 2 * 8 + 3 = 19. Combat
    // ignores speed, so direction 3 gives 25 + 3 = 28.
    c = {true, facts.in_combat ? kCombatFrames + d : facts.walk->speed * 8u + d};
  }
  // Tested last, so a busy wait replaces whatever was chosen above, a target pick included.
  if (facts.busy) c = {true, kBusyFrame};
  return c;
}

namespace {

CursorFacts cursor_facts(const App& a) {
  CursorFacts facts;
  facts.picking_target = a.screens.target_pick.has_value();
  facts.override_frame = a.pointer.cursor_override;
  facts.walk = controls::walk_direction(a);
  facts.in_combat = a.services.game && game::avatar_in_combat(*a.services.game);
  facts.busy = a.pointer.busy_until && a.services.clock->now() < *a.pointer.busy_until;
  return facts;
}

}  // namespace

void cursor_upkeep(App& a) {
  const CursorWanted c = choose_cursor(cursor_facts(a));
  PointerState& p = a.pointer;
  if (p.cursors && a.services.window) {
    os_cursor(*p.cursors, *a.services.window, c.game_frame, c.frame, a.view.interface_scale,
              a.options.upscaler == upscaler::kXbrzSprites);
  }
  std::optional<std::uint32_t> software;
  // The overlay has no system arrow to fall back on, so the plain pointer frame stands in for it.
  if (p.pointer_mode == kPointerController) software = c.game_frame ? c.frame : kPlainPointer;
  if (software != p.software_cursor) {
    p.software_cursor = software;
    a.frame.dirty = true;
  }
  // Only the mouse shows the system pointer; a controller or a finger hides it.
  const bool shown = p.pointer_mode == kPointerMouse && !a.touch.touch_active;
  if (a.services.window && p.pointer_shown != shown) {
    a.services.window->show_cursor(shown);
    p.pointer_shown = shown;
  }
}

}  // namespace mouse
