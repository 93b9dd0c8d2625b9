#pragma once
// The ground around an item already lying in the world: how high it is under
// the item, whether it goes on under the item moved a little, and which
// quarters of a footprint rest on it.

#include <cstdint>
#include <optional>

#include "tqengine/src/world/collision.hpp"

namespace collision {

// Ground reaches up to this far above an item's bottom: a step up of that
// much still counts as ground under it.
constexpr std::int32_t kStepUp = 16;

bool is_ground_under(std::uint32_t index, const Item& it, std::uint32_t queried,
                     const WorldBox& item_box);
// The same test on a box moved by an offset.
bool is_ground_at_offset(std::uint32_t index, const Item& it, std::uint32_t queried,
                         const WorldBox& moved);

// The highest standable top under the item no more than 16 above its
// bottom; ground far below counts too.
std::optional<std::int32_t> ground_height(const World& w, ItemNumber item);
// Whether ground lies under the item's box moved by (dx, dy).
bool ground_at_offset(const World& w, ItemNumber item, std::int32_t dx, std::int32_t dy);

// Quarters of a footprint: north is toward smaller y, east toward larger x.
namespace quarter {
constexpr std::uint8_t kNorthEast = 1;
constexpr std::uint8_t kSouthEast = 2;
constexpr std::uint8_t kSouthWest = 4;
constexpr std::uint8_t kNorthWest = 8;
constexpr std::uint8_t kAll = 15;
}  // namespace quarter

// The quarters of the item's footprint at p that rest on walkable solid
// tops at p.z (down to 9 below when tolerant, but only when something lies
// exactly at p.z). At or below height 0 every quarter rests.
std::uint8_t support_quarters(const World& w, const WorldData& data, ItemNumber item, WorldPoint p,
                              bool tolerant);

}  // namespace collision
