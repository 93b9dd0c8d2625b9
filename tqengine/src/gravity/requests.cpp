/*
 * Turns script requests into calls on the moving-items list: a launch or a fall pushes the item
 * with a velocity and gravity, and a stop ends its flight.
 */
#include "tqengine/src/gravity/requests.hpp"

#include "tqengine/src/game/moving_items.hpp"

namespace gravity {

namespace {

constexpr std::int32_t kFallGravity = 4;
// Stored flag of an item that never falls.
constexpr std::uint16_t kFixedInPlace = 0x1000;

bool can_fall(const Game& g, ItemNumber item) {
  const Item* it = world::find(g.world, item);
  // The shape comes from the stored record, so it is checked against the table before it is used
  // as an index.
  if (it == nullptr || it->stored.shape >= g.data->shape_info.size()) return false;
  const ShapeInfo& info = g.data->shape_info[it->stored.shape];
  return (info.flags & shapeflag::kRoofMap) == 0 && (it->stored.flags & kFixedInPlace) == 0 &&
         info.weight != 0;
}

}  // namespace

void carry_out(Game& g, const ScriptRequest::Launch& r) {
  game::push_item(g, r.item, {r.vx, r.vy, r.vz}, r.gravity, requests::waiting_pid(r));
}

void carry_out(Game& g, const ScriptRequest::Fall& r) {
  // Starts from zero velocity with no process waiting; an item that cannot fall is skipped
  // silently.
  if (can_fall(g, r.item)) game::push_item(g, r.item, {}, kFallGravity, std::nullopt);
}

void carry_out(Game& g, const ScriptRequest::StopFlight& r) { game::moving_items::stop(g, r.item); }

}  // namespace gravity
