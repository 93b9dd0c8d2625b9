#pragma once
// The pathfinder: a best-first search over the positions an actor reaches by
// playing whole or partial steps of its walking animation in the eight
// directions, with the World's collision rules. Its arithmetic is single
// precision and its ties go to the older node, so a search repeats exactly.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqengine/src/game/records/path_followers.hpp"
#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/point.hpp"

namespace path {

// A search gives up after expanding this many nodes.
constexpr std::uint32_t kMaxExpansions = 300;

struct FoundPath {
  std::vector<PathStep> steps;  // never empty
  WorldPoint goal;

  bool operator==(const FoundPath&) const = default;
};

// The steps from where the actor stands to within `tolerance` of the target
// (the larger of the x and y distances). Without `actors_block` other
// actors do not block. None when the actor, its animations or the action
// are missing, when nothing is found within the expansion limit, and when
// the actor already stands at the target.
std::optional<FoundPath> find(const World& w, const actors::AnimData& d, ItemNumber actor,
                              std::uint64_t action, std::int32_t target_x, std::int32_t target_y,
                              std::int32_t tolerance, bool actors_block);

// The octile distance from (x, y) to the target in single precision,
// truncated (negative to 0, past the 32-bit range to its largest value).
std::uint32_t octile(std::int32_t x, std::int32_t y, std::int32_t target_x, std::int32_t target_y);
// The straight distance between two points, the same way.
std::uint32_t straight(WorldPoint a, WorldPoint b);

}  // namespace path
