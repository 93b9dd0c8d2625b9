/*
 * Decides whether a move is allowed by running cheap structural tests first and the measuring
 * walks last. A move passes the holder chain test, then the body slot test if the target is the
 * Avatar, then room, then the Avatar's load; the first refusal is the one returned. Without the
 * full check, the room and load tests are skipped. Nothing here changes an item's place.
 */
#include "tqengine/src/world/moves.hpp"

#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/measures.hpp"

namespace contents {

namespace {

constexpr std::uint32_t kAnySlotShape = 529;  // worn in any slot, one at a time
constexpr std::uint32_t kDefaultCapacity = 32;
constexpr std::uint32_t kBackpackCapacity = 500;

bool lies_directly_in(const World& w, ItemNumber item, ItemNumber container) {
  const Item* found = world::find(w, item);
  return found && found->holder == ItemHolder{holder::kContainer, container};
}

bool backpack_only_shape(std::uint32_t shape) {
  return shape == 78 || shape == 115 || shape == 117;
}

// Whether `target` lies inside `item` or is held some other way than in the
// world or in a container.
bool inside_or_held(const World& w, ItemNumber item, ItemNumber target) {
  ItemNumber at = target;
  for (int step = 0; step < world::kMaxChainSteps; ++step) {
    const Item* found = world::find(w, at);
    if (!found || found->holder.kind == holder::kWorld) return false;
    if (found->holder.kind != holder::kContainer) return true;
    at = found->holder.parent;
    if (at == item) return true;
  }
  return false;
}

}  // namespace

std::optional<ItemNumber> backpack(const World& w) {
  const auto& list = w.contents().of(kAvatar);
  w.walked += world::kContentsWork * list.size();
  for (std::uint32_t index : list) {
    if (w.item(index).family == family::kContainer) return w.numbers()[index];
  }
  return std::nullopt;
}

bool check_wear(const WorldData& data, const World& w, ItemNumber holder, ItemNumber item) {
  const Item* found = world::find(w, item);
  if (!found) return false;
  const std::uint32_t shape = found->stored.shape;
  const std::uint8_t slot = data.info(shape).body_slot;
  if (shape != kAnySlotShape && slot == 0) return false;
  for (ItemNumber c : children(w, holder)) {
    // An item the holder already has must not count as filling its own slot.
    if (c == item) continue;
    const Item* other = world::find(w, c);
    if (!other) continue;
    if (data.info(other->stored.shape).body_slot == slot) return false;
    if (other->stored.shape == kAnySlotShape && shape == kAnySlotShape) return false;
  }
  return true;
}

MoveCheck check_room(const WorldData& data, const World& w, ItemNumber item, ItemNumber container,
                     bool contents_only) {
  // Numbers below 256 are actors, which have no volume limit, so check_move can call this for the
  // Avatar too.
  if (container < kFirstItemNumber) return std::nullopt;
  if (lies_directly_in(w, item, container)) return std::nullopt;
  const Item* it = world::find(w, item);
  const Item* box = world::find(w, container);
  if (!it || !box) return kGone;

  // A stack of two or more is measured by its own volume even when only contents were asked for.
  const bool stack = it->stored.quality >= 2 && family::is_quantity(it->family);
  const std::uint32_t adding =
      contents_only && !stack ? contents_volume(data, w, item) : volume(data, w, item);
  std::uint32_t capacity = data.info(box->stored.shape).volume;
  // A shape with volume 0 still holds 32. With 30 used, an item of 2 fits exactly and one of 3 is
  // refused.
  if (capacity == 0) capacity = kDefaultCapacity;
  if (backpack_only_shape(it->stored.shape) && backpack(w) == container)
    capacity = kBackpackCapacity;
  const std::uint32_t used = contents_volume(data, w, container);
  // Compared in 64 bits so that a huge volume cannot wrap into a small one.
  if (std::uint64_t{adding} + used > capacity) return kNoRoom;
  return std::nullopt;
}

MoveCheck check_move(const WorldData& data, const World& w, ItemNumber item, ItemNumber target,
                     bool full_check, std::uint8_t strength) {
  // An item already directly in the target passes before any other test, so a full container or a
  // heavy load can't refuse it.
  if (lies_directly_in(w, item, target)) return std::nullopt;
  if (item < kFirstItemNumber || item == target) return kWontGoIn;
  if (inside_or_held(w, item, target)) return kWontGoIn;
  if (target == kAvatar) {
    if (!check_wear(data, w, kAvatar, item)) return kCantWear;
    if (!full_check) return std::nullopt;
  } else if (!full_check) {
    return std::nullopt;
  }
  if (auto refused = check_room(data, w, item, target, false)) return refused;
  // The load matters only when the item newly comes to the Avatar; shifting things the Avatar
  // already carries adds no weight.
  if (world::outermost_container(w, target) != kAvatar || world::root_holder(w, item) == kAvatar) {
    return std::nullopt;
  }
  std::uint32_t load = weight(data, w, item);
  for (ItemNumber c : children(w, kAvatar)) load += weight(data, w, c);
  // The limit itself is allowed: with strength 20, a load of 800 passes and 801 is refused.
  if (load > 40u * strength) return kTooHeavy;
  return std::nullopt;
}

}  // namespace contents
