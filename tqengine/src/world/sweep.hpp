#pragma once
// Sweeps: a shape's box traced along a straight segment in short steps until
// it hits something solid, where it lands when it falls onto a top, and the
// two moves built on the trace: an item moved toward a point, and an item
// raised or lowered together with what rests on it.
//
// Targets come from scripts: the trace is computed in 64 bits and takes at
// most kMaxSweepSteps steps, so any pair of points gets an answer.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tqengine/src/world/collision.hpp"

namespace collision {

// The longest step of a trace along any axis.
constexpr std::int64_t kSweepStep = 8;
// A segment across the whole map keeps steps of kSweepStep; a longer one
// takes longer steps.
constexpr std::int64_t kMaxSweepSteps = kMaxPathSteps / kSweepStep;

// The axes whose movement alone is blocked where a trace stops.
namespace axis {
constexpr std::uint8_t kX = 1;
constexpr std::uint8_t kY = 2;
constexpr std::uint8_t kZ = 4;
constexpr std::uint8_t kAll = 7;  // also when no single axis is blocked
}  // namespace axis

struct Trace {
  WorldPoint end;
  std::optional<std::uint32_t> hit;  // the record index of the first blocker
  std::uint8_t axes = 0;             // meaningful only when something was hit

  bool operator==(const Trace&) const = default;
};

// The number of steps of a trace from `from` to `to`.
std::int64_t sweep_steps(WorldPoint from, WorldPoint to);

// Traces the shape's box from `from` toward `to`. It stops at the last free
// step before the first blocker, or on the blocker's top when it falls onto
// it and fits there; the ignored records and the own one never block.
Trace drop_position(const World& w, const WorldData& data, std::uint32_t shape, std::uint32_t own,
                    WorldPoint from, WorldPoint to, std::span<const std::uint32_t> ignore);

struct MoveAlong {
  bool hit = false;
  ItemNumber hit_item = 0;
  std::uint8_t axes = 0;

  bool operator==(const MoveAlong&) const = default;
};
// Moves a world item toward the target, stopping before the first obstacle;
// whatever it overlaps where it starts never stops it.
MoveAlong move_along(World& w, const WorldData& data, ItemNumber item, WorldPoint target);

struct CheckedMove {
  bool moved = false;
  std::vector<ItemNumber> left_behind;

  bool operator==(const CheckedMove&) const = default;
};
// Raises or lowers the item by dz, carrying what rests directly on its top
// (not items whose shape flag bit 0 is set). A carried item that does not fit
// at its new place stays where it was; when the item went down it is listed
// as left behind. Moved is false when the item stopped short.
CheckedMove move_checked(World& w, const WorldData& data, ItemNumber item, std::int32_t dz);

}  // namespace collision
