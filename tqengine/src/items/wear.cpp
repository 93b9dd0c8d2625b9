/*
 * Moves items onto the Avatar's body or into its backpack, answering with a refusal message or
 * with nothing on success. A paperdoll drop runs through wear, which checks the take, the slot and
 * the weight, clears the slot into the backpack and hands over to equip. The backpack route ends
 * in a container drop, or in equip when a bag has to become the backpack. Checks come before the
 * moves they guard, so a refusal here leaves both the item and whatever is worn where they were.
 */
#include "tqengine/src/items/wear.hpp"

#include <algorithm>

#include "tqengine/src/items/carry.hpp"
#include "tqengine/src/items/drop.hpp"
#include "tqengine/src/items/move_steps.hpp"
#include "tqengine/src/items/stacks.hpp"
#include "tqengine/src/items/take.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/equipment.hpp"
#include "tqengine/src/world/measures.hpp"
#include "tqengine/src/world/moves.hpp"

namespace items {

namespace {

// Body slots count from 1, so 0 means no slot. This test must pass before kSlotPlaces is indexed
// with the slot less one.
bool wearable(std::uint8_t slot) { return slot >= 1 && slot <= kSlotPlaces.size(); }

std::uint8_t slot_of(const Game& g, const Item& item) {
  return g.world_data->info(item.stored.shape).body_slot;
}

// Wearing an item taken out of the backpack frees its room for the one
// that comes off, so only a backpack whose contents grow can refuse.
Message check_swap_room(const Game& g, ItemNumber n, ItemNumber worn, ItemNumber pack) {
  const WorldData& data = *g.world_data;
  const Item* item = world::find(g.world, n);
  if (item != nullptr && item->holder == ItemHolder{holder::kContainer, pack}) {
    // The limit is never below what the pack already holds, so an overfull pack still takes an
    // even swap. With 50 used and room for 40 the limit is 50: 8 out and 8 in passes, 8 out and 9
    // in gives 51 and is refused.
    const std::int64_t used = contents::contents_volume(data, g.world, pack);
    const std::int64_t room = std::max<std::int64_t>(container_room(g, pack), used);
    const std::int64_t after =
        used - contents::volume(data, g.world, n) + contents::volume(data, g.world, worn);
    return after > room ? Message{kNoRoom} : std::nullopt;
  }
  return contents::check_room(data, g.world, worn, pack, false);
}

// Whatever the Avatar wears in the slot goes into the backpack.
Message take_off_for(Game& g, ItemNumber n, std::uint8_t slot) {
  const auto worn = contents::equipped_in_slot(*g.world_data, g.world, kAvatar, slot);
  // An empty slot, or one that already holds this very item, needs no clearing.
  if (!worn || *worn == n) return std::nullopt;
  const auto pack = avatar_has_backpack(g);
  // A backpack worn in the slot cannot go into itself.
  if (!pack || *pack == *worn) return kTakeOffFirst;
  if (auto refused = check_swap_room(g, n, *worn, *pack)) return refused;
  contents::put_into(g.world, *g.world_data, *worn, *pack, kBackpackX, kBackpackY);
  return std::nullopt;
}

}  // namespace

Message wear(Game& g, ItemNumber n) {
  if (auto refused = check_take(g, n)) return refused;
  note_taken(g, n);
  const Item* item = world::find(g.world, n);
  if (item == nullptr) return kGone;
  const std::uint8_t slot = slot_of(g, *item);
  if (!g.world_data->has_info(item->stored.shape) || !wearable(slot)) return kCantWear;
  if (n != kAvatar) {
    // Weighed before the slot is cleared, although equip weighs again: a refusal there would come
    // after the old item had gone into the backpack.
    if (auto heavy = too_heavy(g, n, kAvatar)) return heavy;
  }
  if (auto refused = take_off_for(g, n, slot)) return refused;
  const PaperdollPlace place = kSlotPlaces[slot - 1];
  return equip(g, n, place.x, place.y);
}

Message equip(Game& g, ItemNumber n, std::int32_t x, std::int32_t y) {
  // The Avatar inside itself would make a holder loop.
  if (n == kAvatar) return kCantWear;
  if (world::find(g.world, n) == nullptr) return kGone;
  if (auto heavy = too_heavy(g, n, kAvatar)) return heavy;
  // The snapshot has to be taken before put_into changes the item's place, since after_move works
  // from it.
  const MoveSnapshot before = before_move(g, n);
  contents::put_into(g.world, *g.world_data, n, kAvatar, x, y);
  if (const Item* item = world::find(g.world, n)) {
    StoredItem s = item->stored;
    const std::uint8_t slot = slot_of(g, *item);
    s.flags = static_cast<std::uint16_t>(s.flags | itemflag::kWorn);
    // Slot 3 is stored as z 2. An item without a slot gets 6, just past the 0 to 5 of the real
    // slots.
    s.z = wearable(slot) ? slot - 1 : kNoSlotZ;
    world::set_record_of(g.world, *g.world_data, n, s);
  }
  after_move(g, n, before);
  return std::nullopt;
}

Message put_in_backpack(Game& g, ItemNumber n) {
  if (const auto pack = avatar_has_backpack(g)) {
    // The backpack dropped on itself counts as done, and nothing moves.
    if (n == *pack) return std::nullopt;
    if (auto refused = check_take(g, n)) return refused;
    note_taken(g, n);
    return drop_to(g, n, DropTarget{drop_kind::kContainer, *pack, kBackpackX, kBackpackY, 0});
  }
  // A bag put on becomes the backpack.
  const Item* item = world::find(g.world, n);
  if (item == nullptr || item->family != family::kContainer) return kNoBackpack;
  if (auto refused = check_take(g, n)) return refused;
  note_taken(g, n);
  return equip(g, n, kBagX, kBagY);
}

std::optional<ItemNumber> avatar_has_backpack(const Game& g) { return contents::backpack(g.world); }

}  // namespace items
