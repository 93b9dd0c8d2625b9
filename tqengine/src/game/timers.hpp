#pragma once
// The timed effects' operations.

#include <cstdint>
#include <optional>

#include "tqengine/src/game/game.hpp"

namespace game::timers {

// A sprite: a temporary item that plays frames first to last, `cycles`
// times, each frame for `delay` ticks, and then goes, finishing `pid`.
struct SpriteSpec {
  std::uint32_t shape = 0;
  std::uint32_t first_frame = 0;
  std::uint32_t last_frame = 0;
  std::uint32_t cycles = 1;
  std::uint32_t delay = 1;
  std::uint16_t pid = 0;
  WorldPoint at;
};

// Lays the sprite's item under the World's next free number and starts its
// timer behind the others. None, and nothing made, when every item number
// is taken.
std::optional<ItemNumber> start_sprite(Game& g, const SpriteSpec& s);
// The actor comes back after the countdown, behind the others waiting.
void add_revival(Timers& t, ActorCountdown entry);
bool revival_listed(const Timers& t, ItemNumber actor);
// The actor's entries leave the revival list; the others keep their order.
void drop_revivals(Timers& t, ItemNumber actor);
// A map change: the timed items, the delayed effects (whose item numbers
// name items of that map) and the actors waiting to revive belong to the
// map left.
void forget_all(Timers& t);

}  // namespace game::timers
