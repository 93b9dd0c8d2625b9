#pragma once
// The App's frame state: what the frame loop keeps between frames, and the
// repaint flag and pacing that the window's handlers read.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "tqrender/src/canvas.hpp"
#include "tqrender/src/kept_paint.hpp"
#include "tqview/src/platform/shell.hpp"

struct FrameTimeSample {
  shell::Instant at;
  float ms = 0;
};

// The frame intervals of the last second, oldest first.
struct FrameTimes {
  std::deque<FrameTimeSample> samples;
};

enum class DeathState : std::uint8_t { Start, WaitAnimation, Waiting, Shown, Done };

// The Avatar's statistics as last painted.
struct AvatarStats {
  std::int32_t hit_points = 0;
  std::int32_t mana = 0;
  std::uint8_t strength = 0;
  std::uint8_t dexterity = 0;
  std::uint8_t intelligence = 0;
  bool operator==(const AvatarStats&) const = default;
};

struct FrameState {
  bool dirty = true;           // something on screen changed since the last paint
  bool moving = false;         // frames must keep coming
  bool quick_idle = false;     // idle redraws every 33 ms instead of 100
  shell::Instant next_redraw;  // the next paced redraw; start-up sets it to now
  std::optional<shell::Instant> last_update;
  FrameTimes frame_times;
  float paint_ms = 0;
  std::string title;
  std::optional<shell::Instant> title_time;
  std::vector<std::uint8_t> world_pixels;
  DrawnTiles world_drawn;  // what the paints drew into world_pixels since its last whole clear
  KeptPaint world_kept;    // the sprites the last paint left in world_pixels
  std::vector<std::uint8_t> overlay_pixels;
  DrawnTiles overlay_drawn;  // what the overlay's draws wrote since its last whole clear
  std::uint32_t sprite_scale = 1;
  std::uint32_t overlay_scale = 1;
  bool world_cache_xbrz = false;  // the world sprite cache scales through xBRZ
  bool ui_cache_xbrz = false;     // and the interface's
  bool art_damage_told = false;   // damaged shapes were reported, once a run
  bool overlay_shown = false;
  bool in_combat = false;
  DeathState death_state = DeathState::Start;
  std::optional<shell::Instant> death_waiting_since;
  std::optional<AvatarStats> avatar_stats;
};
