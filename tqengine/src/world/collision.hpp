#pragma once
// Collision and placement tests: whether a shape may stand, rest or be
// created at a point, which surface lies under it, and whether a straight
// path is free. Every test walks the cells under a footprint and decides with
// the item classes and box relations below; none changes the World.
//
// Box relations are strict: footprints or boxes that only share an edge or a
// face do not overlap, and an item of height 0 overlaps only a box whose
// height span strictly contains its z.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/point.hpp"
#include "tqengine/src/world/world.hpp"

namespace collision {

// Item classes.
inline bool is_live(const Item& it) { return !it.removed && !it.off_map; }
// What a walker must consider at all: solid items block, walkable ones that
// are not solid can be stood on but never block.
inline bool is_obstacle(const Item& it) {
  return is_live(it) && !it.egg && (it.solid || (it.walkable && !it.solid_only));
}
// An obstacle that may be stood on: actors only when walkable.
inline bool is_standable(const Item& it) { return is_obstacle(it) && (!it.actor || it.walkable); }
inline bool is_solid(const Item& it) { return is_live(it) && !it.egg && it.solid; }

// Footprints overlap (x and y only), of two boxes.
inline bool feet_meet(const WorldBox& a, const WorldBox& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}
// Boxes overlap, of two boxes.
inline bool boxes_meet(const WorldBox& a, const WorldBox& b) {
  return feet_meet(a, b) && a.z0 < b.z1 && b.z0 < a.z1;
}
// Footprints overlap (x and y only).
inline bool foot_overlaps(const Item& it, const WorldBox& b) {
  return it.x0 < b.x1 && b.x0 < it.stored.x && it.y0 < b.y1 && b.y0 < it.stored.y;
}
// Boxes overlap.
inline bool box_overlaps(const Item& it, const WorldBox& b) {
  return foot_overlaps(it, b) && it.stored.z < b.z1 && b.z0 < it.z1;
}

// The box a shape would occupy at a point: its sizes exchanged when the
// reference record has the same shape and is mirrored, a height of at least
// 1, no footprint for a shape beyond the table. A reference that is not a
// record of the World counts as none.
WorldBox shape_box(const World& w, const WorldData& data, std::uint32_t shape, WorldPoint p,
                   std::optional<std::uint32_t> reference);

// The records a sweep passes over, as its caller lists them (any order,
// repeats allowed). A long list is sorted once for the sweep: an item
// standing in a crowd passes over the whole crowd, and a look through the
// list for every record met made one sweep cost the crowd's square.
class PassedOver {
 public:
  explicit PassedOver(std::span<const std::uint32_t> list);
  bool has(std::uint32_t index) const;

 private:
  std::span<const std::uint32_t> list_;
  std::vector<std::uint32_t> sorted_;  // of a long list
};

// The predicates of the cell walks.
bool is_obstacle_in_footprint(std::uint32_t index, const Item& it, const WorldBox& b,
                              std::optional<std::uint32_t> reference);
bool is_solid_obstacle(std::uint32_t index, const Item& it, const WorldBox& b, std::uint32_t own,
                       const PassedOver& ignore);
bool is_surface_candidate(std::uint32_t index, const Item& it, const WorldBox& b,
                          std::int32_t depth, std::optional<std::uint32_t> reference);
bool overlaps_box(std::uint32_t index, const Item& it, const WorldBox& b, std::uint32_t own);

struct Placement {
  bool blocked = false;
  bool supported = false;

  bool operator==(const Placement&) const = default;
};

// Blocked: a solid obstacle overlaps the shape's box. Supported: an
// obstacle under the footprint has its top exactly at z (actors only when
// walkable). A solid top exactly at z supports and does not block.
Placement blocked_at(const World& w, const WorldData& data, std::uint32_t shape, WorldPoint p,
                     std::optional<std::uint32_t> reference);
// As blocked_at for a new item sized as the reference record, which stays
// where it is and blocks like any other item.
Placement blocked_beside(const World& w, const WorldData& data, std::uint32_t shape, WorldPoint p,
                         std::uint32_t reference);
// The record's shape may rest at the point: not blocked, and supported.
bool can_rest_at(const World& w, const WorldData& data, std::uint32_t index, WorldPoint p);
// The first solid item met by the shape moving vertically between z2 and
// p.z (or resting at p.z), other than the own record and the ignored ones.
std::optional<std::uint32_t> blocked_span(const World& w, const WorldData& data,
                                          std::uint32_t shape, WorldPoint p, std::int32_t z2,
                                          std::uint32_t own, std::span<const std::uint32_t> ignore);

// Surface kinds of `surface_at`'s flags.
namespace surface {
constexpr std::uint8_t kWalkable = 0x01;  // admits surfaces of shape flag bit 3
constexpr std::uint8_t kBit2 = 0x02;      // admits surfaces of shape flag bit 2
constexpr std::uint8_t kDeep = 0x08;      // looks 9 units down instead of 0
}  // namespace surface

struct Surface {
  bool ok = false;
  std::int32_t drop = 0;  // how far the shape falls onto the highest support; only when ok

  bool operator==(const Surface&) const = default;
};
// Whether a surface of an admitted kind lies under the shape within the
// depth, with no surface of a forbidden kind there.
Surface surface_at(const World& w, const WorldData& data, std::uint32_t shape, WorldPoint p,
                   std::uint8_t flags, std::optional<std::uint32_t> reference);

// Whether step i of a path of n steps is blocked for the record's shape.
bool path_step_blocked(const World& w, const WorldData& data, std::uint32_t own, WorldPoint from,
                       WorldPoint to, std::int64_t n, std::int64_t i,
                       std::span<const std::uint32_t> ignore);
// Where the item ends up walking in a straight line at from.z to `to` and
// landing there; none when blocked, without a surface at the end, or when
// the path is longer than the map.
std::optional<WorldPoint> path_clear(const World& w, const WorldData& data, ItemNumber item,
                                     WorldPoint from, WorldPoint to);

// The point of the item's top face under an unscaled screen position of the
// world view, clamped into its footprint.
std::optional<WorldPoint> point_on_top(const World& w, ItemNumber item, std::int32_t sx,
                                       std::int32_t sy);

struct Spot {
  std::int32_t x = 0;
  std::int32_t y = 0;

  bool operator==(const Spot&) const = default;
};
// The first free spot of an 8 x 8 grid (25 units apart, offsets -100 to +75)
// for the fireball shape near a point.
std::optional<Spot> free_spot_near(const World& w, const WorldData& data, std::int32_t x,
                                   std::int32_t y, std::int32_t z);

// The number of steps of a straight path: the larger distance along x or
// y, at least 1.
std::int64_t path_steps(WorldPoint from, WorldPoint to);
// Paths of more steps than this cross more than the whole map.
constexpr std::int64_t kMaxPathSteps = std::int64_t{CellIndex::kSide} * 256;

}  // namespace collision
