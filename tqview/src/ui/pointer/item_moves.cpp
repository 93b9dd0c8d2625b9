/*
 * Passes a dragged item's moves from the interface to the engine. engine_target turns a MoveTarget
 * into the engine's DropTarget, and the answer comes back as a message, a bool or an Outcome; an
 * empty message means no refusal. The calls that move part of a stack run check_take before the
 * engine's move, and the backpack one gets there through move_part_to with a target it builds.
 * Nothing is kept here between calls.
 */
#include "tqview/src/ui/pointer/item_moves.hpp"

#include <algorithm>

#include "tqengine/src/items/drop.hpp"
#include "tqengine/src/items/onto_item.hpp"
#include "tqengine/src/items/reach.hpp"
#include "tqengine/src/items/stacks.hpp"
#include "tqengine/src/items/take.hpp"
#include "tqengine/src/items/wear.hpp"
#include "tqengine/src/world/world.hpp"

namespace item_moves {

namespace {

// The slider's numbers are 16-bit signed.
constexpr std::int32_t kMostOnSlider = 32767;

DropTarget engine_target(const MoveTarget& t) {
  const std::uint16_t kind =
      t.kind == MoveKind::OntoSurface ? drop_kind::kWorld : drop_kind::kContainer;
  return DropTarget{kind, t.item, t.x, t.y, t.z};
}

}  // namespace

items::Message may_take(const Game& g, ItemNumber item) { return items::check_take(g, item); }

void note_taken(Game& g, ItemNumber item) { items::note_taken(g, item); }

Outcome check(const Game& g, ItemNumber item, const MoveTarget& target) {
  switch (items::drop_checked(g, item, engine_target(target))) {
    case DropOutcome::kPut: return Outcome::Put;
    case DropOutcome::kThrown: return Outcome::Thrown;
    case DropOutcome::kRefused: break;
  }
  // Reached by kRefused and by any value the switch does not list, so an unexpected answer counts
  // as a refusal.
  return Outcome::Refused;
}

items::Message move_to(Game& g, ItemNumber item, const MoveTarget& target) {
  return items::move_to(g, item, engine_target(target));
}

items::Message put_into(Game& g, ItemNumber item, ItemNumber onto) {
  return items::put_into(g, item, onto);
}

items::Message put_in_backpack(Game& g, ItemNumber item) { return items::put_in_backpack(g, item); }

items::Message wear(Game& g, ItemNumber item) { return items::wear(g, item); }

items::Message move_part_to(Game& g, ItemNumber item, std::uint16_t count,
                            const MoveTarget& target) {
  // A refusal returns before drop_part runs, so the stack is left unsplit.
  if (auto refused = items::check_take(g, item)) return refused;
  return items::drop_part(g, item, count, engine_target(target));
}

items::Message move_part_onto(Game& g, ItemNumber item, std::uint16_t count, ItemNumber onto) {
  if (auto refused = items::check_take(g, item)) return refused;
  return items::move_onto_item(g, item, count, onto);
}

items::Message move_part_to_backpack(Game& g, ItemNumber item, std::uint16_t count) {
  const auto pack = items::avatar_has_backpack(g);
  // Tested before the take check inside move_part_to, so without a backpack this sentence wins
  // over a refusal to take the item.
  if (!pack) return items::kNoBackpack;
  const MoveTarget inside{MoveKind::IntoContainer, *pack, items::kBackpackX, items::kBackpackY, 0};
  return move_part_to(g, item, count, inside);
}

bool can_split(const Game& g, ItemNumber item) { return items::can_split(g, item); }

bool takes_onto(const Game& g, ItemNumber dragged, ItemNumber onto) {
  return items::can_stack(g, dragged, onto) && items::can_reach(g, onto);
}

bool wearable(const Game& g, ItemNumber item) {
  const Item* found = world::find(g.world, item);
  // Null is tested first because the shape is read through found; has_info then guards the info
  // lookup below.
  if (found == nullptr || !g.world_data->has_info(found->stored.shape)) return false;
  const std::uint8_t slot = g.world_data->info(found->stored.shape).body_slot;
  // Slot 0 fails, as does a number above the size of kSlotPlaces.
  return slot >= 1 && slot <= items::kSlotPlaces.size();
}

std::int32_t stack_count(const Game& g, ItemNumber item) {
  const Item* found = world::find(g.world, item);
  if (found == nullptr) return 0;
  // A quality of 40000 gives 32767, while 12 stays 12.
  return std::min<std::int32_t>(found->stored.quality, kMostOnSlider);
}

}  // namespace item_moves
