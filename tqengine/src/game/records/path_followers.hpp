#pragma once
// The walks the Game runs for scripts: one path follower per walking actor,
// in the order they were added. Changed through path/followers.hpp.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqengine/src/world/item.hpp"

// One entry of a path: a walking animation in a direction, whole (frames 0)
// or cut to its first `frames` entries.
struct PathStep {
  std::uint64_t direction = 0;
  std::uint64_t frames = 0;

  bool operator==(const PathStep&) const = default;
};

struct PathFollower {
  std::optional<std::vector<PathStep>> path;  // none: plan before the next step
  std::uint64_t next = 0;                     // index of the next step to play
  std::uint64_t last_direction = 0;           // of the last step started
  std::int32_t target_x = 0;
  std::int32_t target_y = 0;
  std::int32_t target_z = 0;  // kept with the target; the steps never read it
  std::int32_t radius = 0;    // arrival slack beyond the fixed tolerance
  std::uint32_t ticks = 0;    // ticks stepped, animating or not
  std::uint32_t replans = 0;
  // The actor's blocked count just before its last step started: a change
  // means that step was cut short.
  std::uint32_t blocked_snapshot = 0;
  std::uint16_t pid = 0;  // the process waiting for the walk's end
  ItemNumber actor = 0;

  bool operator==(const PathFollower&) const = default;
};

// At most one follower per actor, in the order they were added.
using PathFollowers = std::vector<PathFollower>;
