#pragma once
// The flags that carry an event of the Game to the tick or update that
// answers it: set by whoever caused it, taken (read and cleared) by the
// step that acts on it.

#include <cstdint>

#include "tqengine/src/game/records/tick_flags.hpp"

namespace game::tick_flags {

// A map was entered: the next tick announces its items and the next update
// refreshes the fast area.
void enter_map(TickFlags& f);
void refresh_fast_area(TickFlags& f);
void arrive_by_teleport(TickFlags& f);

bool take_map_entered(TickFlags& f);
bool take_new_game(TickFlags& f);
std::uint8_t take_fast_area_refresh(TickFlags& f);

}  // namespace game::tick_flags
