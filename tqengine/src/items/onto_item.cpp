#include "tqengine/src/items/onto_item.hpp"

#include "tqengine/src/items/drop.hpp"
#include "tqengine/src/items/stacks.hpp"
#include "tqengine/src/world/contents.hpp"

namespace items {

namespace {

// Where an item let go on a container lands in its window, as for the
// backpack and for a container on the map.
constexpr std::int32_t kInsideX = 20;
constexpr std::int32_t kInsideY = 20;

// Stacking wins: only a container the item does not stack with takes it in.
bool goes_inside(const Game& g, ItemNumber n, ItemNumber target) {
  return !can_stack(g, n, target) && contents::is_container(g.world, target);
}

DropTarget inside(ItemNumber container) {
  return DropTarget{drop_kind::kContainer, container, kInsideX, kInsideY, 0};
}

}  // namespace

Message put_into(Game& g, ItemNumber n, ItemNumber target) {
  if (goes_inside(g, n, target)) return move_to(g, n, inside(target));
  return stack_onto(g, n, target);
}

Message move_onto_item(Game& g, ItemNumber n, std::uint16_t count, ItemNumber target) {
  if (goes_inside(g, n, target)) return drop_part(g, n, count, inside(target));
  return move_part(g, n, count, target);
}

}  // namespace items
