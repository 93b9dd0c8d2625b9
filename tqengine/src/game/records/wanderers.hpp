#pragma once
// The creatures and NPCs that wander while nobody needs them, keyed by
// number. Changed through path/wander.hpp.

#include <cstdint>
#include <map>
#include <optional>

#include "tqengine/src/game/records/path_followers.hpp"

struct WanderRecord {
  // None while idle; otherwise the walk to the next random point.
  std::optional<PathFollower> walk;
  std::uint32_t countdown = 0;  // idle ticks left before the next walk
  std::uint16_t pid = 0;        // the process waiting for the wandering to end; 0: none

  bool operator==(const WanderRecord&) const = default;
};

// Ordered, so that a tick's walk over it repeats.
using Wanderers = std::map<ItemNumber, WanderRecord>;
