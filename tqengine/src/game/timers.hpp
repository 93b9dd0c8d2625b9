#pragma once
// The timed effects' operations.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "tqengine/src/game/game.hpp"

namespace game::timers {

// Scripts may start sprites every tick, each holding an item and often a
// process, and a sprite's frames, cycles (up to 32,767) and ticks a frame
// (up to 32,767) come from script words: its life may outlast any game.
// The game's own effects last a second or two; past this many running, no
// new timer starts.
inline constexpr std::size_t kMaxItemTimers = 4096;
// Each blow of a fighter with the flame blade leaves one for 93 ticks; the
// Avatar's blows leave a handful at a time.
inline constexpr std::size_t kMaxDelayedEffects = 1024;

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

// Whether another item timer may start.
bool timer_room(const Timers& t);
// Lays the sprite's item under the World's next free number and starts its
// timer behind the others. None, and nothing made, when every item number
// is taken or kMaxItemTimers run already; the caller then finishes `pid`.
std::optional<ItemNumber> start_sprite(Game& g, const SpriteSpec& s);
// Appends the effect; false, and nothing kept, past kMaxDelayedEffects.
bool add_delayed_effect(Timers& t, const DelayedEffect& e);
// The actor comes back after the countdown, behind the others waiting. An
// actor keeps one entry: one listed already keeps its place when it comes
// due no later, and else leaves it for the new entry behind the others, so
// that the list holds at most one entry per actor and the actor comes back
// as soon as either entry would have brought it back.
void add_revival(Timers& t, ActorCountdown entry);
bool revival_listed(const Timers& t, ItemNumber actor);
// The actor's entries leave the revival list; the others keep their order.
void drop_revivals(Timers& t, ItemNumber actor);
// A map change: the timed items, the delayed effects (whose item numbers
// name items of that map) and the actors waiting to revive belong to the
// map left.
void forget_all(Timers& t);

}  // namespace game::timers
