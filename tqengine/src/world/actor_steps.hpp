#pragma once
// The tick's pass over the running actor animations, the lists it leaves for
// the tick, and the trial of a whole animation that changes nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tqengine/src/world/actor_anim.hpp"

namespace actors {

// Steps every running animation once, except those of the frozen actors,
// starts the follow-ups of those that ended, and hands out the actors that
// stepped off their support.
std::vector<Unsupported> step_all(World& w, const AnimData& d, std::span<const ItemNumber> frozen);

// The frames that triggered special handling and the actors whose death
// action ended, in the order the steps filed them; each list is left empty
// for the next tick.
std::vector<SpecialStep> take_special_steps(World& w);
std::vector<ItemNumber> take_death_queue(World& w);

// Where the animation would leave the actor, from where it stands, when
// none of its first `limit` steps (all when 0) is refused.
std::optional<WorldPoint> try_steps(const World& w, const AnimTable& table, ItemNumber actor,
                                    std::uint64_t action, std::uint64_t direction,
                                    std::uint64_t limit = 0);

}  // namespace actors
