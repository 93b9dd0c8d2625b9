#pragma once
// What happened to the Game that a later tick or update acts on once: each
// flag is set by whoever made it happen and taken by the step that answers
// it. Changed through game/tick_flags.hpp.

#include <cstdint>

struct TickFlags {
  std::uint8_t teleport_arrival = 0;  // the eggs under an arriving Avatar wait
  std::uint8_t avatar_dead = 0;
  std::uint8_t map_entered = 1;  // the next tick announces the map's items
  std::uint8_t new_game = 0;     // the next tick hatches the first egg
  std::uint8_t fast_area_refresh = 0;
};
