#pragma once
// The checks before the Avatar starts a walk, a run or a careful step: a dry
// run of the steps, and a sidestep around what blocks them.

#include <cstdint>
#include <optional>
#include <span>

#include "tqengine/src/avatar/state.hpp"
#include "tqengine/src/world/world.hpp"

namespace acts {

// A step that ends further below than this is a drop, not a step down.
constexpr std::int32_t kDropDepth = 16;

// Results of try_move.
enum class MoveCheck : std::uint8_t { kFree = 0, kDrop = 1, kBlocked = 2 };

// A dry run of `action`'s steps in the direction from `p`; p is left as far
// as the run went. A step down of more than 16 reports a drop.
MoveCheck try_move(std::uint64_t current_action, std::uint8_t half_toggle, const ActsData& d,
                   const World& w, std::uint64_t action, std::uint64_t direction, WorldPoint& p);

// The first place 90 degrees to either side, at each distance in turn,
// that the Avatar can walk to straight and start the move from.
std::optional<WorldPoint> sidestep(const AvatarState& s, const ActsData& d, const World& w,
                                   std::uint64_t action, std::uint64_t direction, WorldPoint p,
                                   std::span<const std::int32_t> distances);

}  // namespace acts
