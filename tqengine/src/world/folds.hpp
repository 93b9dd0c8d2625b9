#pragma once
// One answer from a list of item numbers: a count, a first match, a filtered
// list. Lists are walked in their own order; numbers that do not resolve in
// the World are passed over unless an operation says otherwise.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/fastarea.hpp"
#include "tqengine/src/world/npc_stats.hpp"
#include "tqengine/src/world/world.hpp"

namespace world {

// Items of the shape on the map within `range` of the point on each of the
// three axes and not dead (numbers without stats count as alive).
std::uint32_t count_near(const World& w, NpcStatsTable stats, std::span<const ItemNumber> list,
                         std::uint32_t shape, WorldPoint p, std::int64_t range);

// A copy of each listed number's byte list, empty when it has none.
std::vector<Bytes> byte_lists_of(std::span<const ItemNumber> list,
                                 const std::map<ItemNumber, Bytes>& lists);

struct ActorSplit {
  std::vector<ItemNumber> actors;  // resolving, NPC word not 0, not excluded
  std::vector<ItemNumber> others;  // everything else, the excluded number included

  bool operator==(const ActorSplit&) const = default;
};
ActorSplit split_actors(const World& w, std::span<const ItemNumber> list, ItemNumber excluded);

// Numbers from 256 up, other than `excluded`, whose item stands on the box's
// top with footprints overlapping strictly.
std::vector<ItemNumber> resting_on(const World& w, std::vector<ItemNumber> list,
                                   ItemNumber excluded, const WorldBox& box);
// Items inside the fast-area diamond that a view of this size would have
// around the centre.
std::vector<ItemNumber> in_view_area(const World& w, std::vector<ItemNumber> list,
                                     WorldPoint centre, ViewSize view);
std::vector<ItemNumber> without(std::vector<ItemNumber> list, std::span<const ItemNumber> other);

// The game's rule for whether a script event between two items may run.
using ItemEventCheck = std::function<bool(ItemNumber, ItemNumber)>;
struct EventTarget {
  ItemNumber number = 0;
  std::int64_t distance = 0;  // the larger of the x and y distances to the point

  bool operator==(const EventTarget&) const = default;
};
// The first listed number that passes the event check with `a`, whose
// alignment shares a bit with the mask, and that resolves.
std::optional<EventTarget> first_event_target(const World& w, NpcStatsTable stats,
                                              const ItemEventCheck& check,
                                              std::span<const ItemNumber> list, ItemNumber a,
                                              std::uint32_t mask, WorldPoint p);

// Whether a listed item or anything inside one of them, down to `levels`
// levels below the listed ones (64 unless a caller counts its own), has the
// shape and frame.
bool holds_shape_frame(const World& w, std::span<const ItemNumber> list, std::uint32_t shape,
                       std::uint32_t frame, int levels = kMaxChainSteps);
std::optional<ItemNumber> first_of_shape_289(const World& w, std::span<const ItemNumber> list);

}  // namespace world
