/*
 * Runs the moving items' part of a tick on the Game and its scratch record. settle must run before
 * step_moving, because it records places that the move then changes.
 */
#include "tqengine/src/gravity/tick_steps.hpp"

#include <utility>
#include <vector>

#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/gravity/gravity.hpp"
#include "tqengine/src/world/touching.hpp"

namespace gravity {

namespace {

constexpr std::int32_t kEdgeGravity = 2;

}  // namespace

bool settle(Game& g, game::TickScratch& scratch) {
  scratch.settled = collision::settle_list(g.world, game::moving_items::numbers(g.moving_items));
  return true;
}

bool step_moving(Game& g, game::TickScratch& scratch) {
  return step_moving_within(g, scratch, kTickWork);
}

bool step_moving_within(Game& g, game::TickScratch& scratch, std::uint64_t work) {
  // The list is taken out while it is stepped, so a flight started meanwhile lands in the emptied
  // member and cannot disturb the loop.
  std::vector<MovingItem> list = std::exchange(g.moving_items.list, {});
  step_within(list, g, {scratch.landings, scratch.contacts}, work);
  std::vector<MovingItem> added = std::exchange(g.moving_items.list, std::move(list));
  for (MovingItem& r : added) g.moving_items.list.push_back(std::move(r));
  // Stepping removes and reorders records, so the index is rebuilt last.
  game::moving_items::reindex(g.moving_items);
  return true;
}

bool drop_unsupported(Game& g, game::TickScratch& scratch) {
  // Emptying the scratch list here makes each entry push its actor once.
  for (const Unsupported& u : std::exchange(scratch.unsupported, {})) {
    game::push_item(g, u.actor, {u.dx, u.dy, u.dz}, kEdgeGravity, std::nullopt);
  }
  return true;
}

}  // namespace gravity
