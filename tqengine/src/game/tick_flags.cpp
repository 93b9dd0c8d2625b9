/*
 * Sets flags to 1 and takes them by swapping in 0 as they are read, so a flag set several times
 * before it is taken is still answered once.
 */
#include "tqengine/src/game/tick_flags.hpp"

#include <utility>

namespace game::tick_flags {

void enter_map(TickFlags& f) {
  f.map_entered = 1;
  f.fast_area_refresh = 1;
}

void refresh_fast_area(TickFlags& f) { f.fast_area_refresh = 1; }

void arrive_by_teleport(TickFlags& f) { f.teleport_arrival = 1; }

bool take_map_entered(TickFlags& f) { return std::exchange(f.map_entered, 0) != 0; }

bool take_new_game(TickFlags& f) { return std::exchange(f.new_game, 0) != 0; }

std::uint8_t take_fast_area_refresh(TickFlags& f) { return std::exchange(f.fast_area_refresh, 0); }

}  // namespace game::tick_flags
