#include "tqengine/src/items/stacks.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/items/carry.hpp"
#include "tqengine/src/items/move_steps.hpp"
#include "tqengine/src/items/reach.hpp"
#include "tqengine/src/items/take.hpp"
#include "tqengine/src/items/throw.hpp"
#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/measures.hpp"

namespace items {

namespace {

struct FrameRange {
  std::uint32_t first;
  std::uint32_t last;
};

// Two family-9 shapes whose frames stack in ranges rather than one by one.
constexpr std::array<FrameRange, 5> kRanges395{{{0, 5}, {6, 7}, {10, 12}, {14, 15}, {16, 20}}};
constexpr std::array<FrameRange, 6> kRanges398{
    {{0, 1}, {2, 5}, {6, 9}, {10, 13}, {14, 17}, {18, 20}}};

// The room of a container when its shape gives none.
constexpr std::uint32_t kDefaultRoom = 32;

std::span<const FrameRange> ranges_of(std::uint32_t shape) {
  if (shape == 395) return kRanges395;
  if (shape == 398) return kRanges398;
  return {};
}

// The position of the range holding the frame; none when no range does.
std::optional<std::size_t> range_of(std::uint32_t shape, std::uint32_t frame) {
  const auto ranges = ranges_of(shape);
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (frame >= ranges[i].first && frame <= ranges[i].last) return i;
  }
  return std::nullopt;
}

std::uint32_t ceil_div(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t q = a / b + (a % b != 0 ? 1 : 0);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(q, UINT32_MAX));
}

void set_count(Game& g, ItemNumber n, std::uint32_t count) {
  const Item* found = world::find(g.world, n);
  if (found == nullptr) return;
  StoredItem s = found->stored;
  s.quality = static_cast<std::uint16_t>(std::min<std::uint32_t>(count, UINT16_MAX));
  world::set_record_of(g.world, *g.world_data, n, s);
}

std::uint32_t count_of(const Game& g, ItemNumber n) {
  const Item* found = world::find(g.world, n);
  return found != nullptr ? found->stored.quality : 0;
}

// The container the item lies in, none when it lies in the world or is gone.
std::optional<ItemNumber> container_of(const Game& g, ItemNumber n) {
  const Item* found = world::find(g.world, n);
  if (found == nullptr || found->holder.kind != holder::kContainer) return std::nullopt;
  return found->holder.parent;
}

// How much more room m takes in its container once n has joined it.
std::uint32_t merge_growth(const Game& g, ItemNumber n, ItemNumber m) {
  const Item* stack = world::find(g.world, m);
  if (stack == nullptr || (stack->stored.flags & itemflag::kNoVolume) ||
      !g.world_data->has_info(stack->stored.shape)) {
    return 0;
  }
  const std::uint32_t old_count = stack->stored.quality;
  const std::uint32_t new_count = std::min(count_of(g, n) + old_count, kMaxStack);
  const std::uint32_t before = stack_volume(g, stack->stored.shape, old_count);
  const std::uint32_t after = stack_volume(g, stack->stored.shape, new_count);
  return after > before ? after - before : 0;
}

// The refusals of a merge into m's container: weight, then room.
Message check_merge_into(const Game& g, ItemNumber n, ItemNumber m, ItemNumber c) {
  if (auto heavy = too_heavy(g, n, c)) return heavy;
  if (world::find(g.world, m) == nullptr || world::find(g.world, n) == nullptr) return kGone;
  if (c < kFirstItemNumber || container_of(g, n) == c) return std::nullopt;
  const std::uint64_t used = contents::contents_volume(*g.world_data, g.world, c);
  if (used + merge_growth(g, n, m) > container_room(g, c)) return kNoRoom;
  return std::nullopt;
}

// Asks a check of the part that splitting `count` off n would make, before
// it exists: n stands in for it, holding the part's count and flags and
// hidden from the map as the new item would be, and gets its own record
// back afterwards. The part's weight and volume thus follow the quantity
// rule, and a refusal uses up no item number (a number once given is never
// given again, so a long game would run out of them).
template <class Check>
Message ask_of_part(Game& g, ItemNumber n, std::uint16_t count, Check&& check) {
  const auto index = world::index_of(g.world, n);
  if (!index) return kGone;
  const Item saved = g.world.item(*index);
  StoredItem part = saved.stored;
  part.flags = static_cast<std::uint16_t>(saved.stored.flags & kSplitFlags);
  if (saved.holder.kind == holder::kContainer) part.flags |= itemflag::kContained;
  part.quality = count;
  part.npc = 0;
  part.link = 0;
  part.npc_array = 0;
  part.map_array = 0;
  world::replace_record(g.world, *g.world_data, *index, part);
  world::set_off_map_byte(g.world, *index, true);
  const Message answer = check();
  world::replace_record(g.world, *g.world_data, *index, saved.stored);
  world::set_off_map_byte(g.world, *index, saved.off_map != 0);
  return answer;
}

// Where n was, for the bookkeeping of a part dropped from it: a position in
// the world only when n lay there.
MoveSnapshot part_snapshot(const Game& g, ItemNumber n) {
  MoveSnapshot before;
  const Item* found = world::find(g.world, n);
  if (found != nullptr && found->holder.kind != holder::kContainer) {
    before.was_in_world = true;
    before.old_position = {found->stored.x, found->stored.y, found->stored.z};
  }
  return before;
}

// Sets the new part down, throws it or puts it in; false when it was thrown.
bool place_part(Game& g, ItemNumber p, const DropTarget& target) {
  if (target.kind != drop_kind::kWorld) {
    contents::put_into(g.world, *g.world_data, p, target.container, target.x, target.y);
    return true;
  }
  const WorldPoint at{target.x, target.y, target.z};
  if (!near_avatar(g, at)) {
    throw_item(g, p, at, MoveSnapshot{});
    return false;
  }
  world::place_in_world(g.world, *g.world_data, p, at.x, at.y, at.z);
  face_target(g, p);
  return true;
}

}  // namespace

bool can_stack(const Game& g, ItemNumber a, ItemNumber b) {
  const Item* x = world::find(g.world, a);
  const Item* y = world::find(g.world, b);
  if (x == nullptr || y == nullptr || a == b) return false;
  const std::uint32_t shape = x->stored.shape;
  if (y->stored.shape != shape || !g.world_data->has_info(shape)) return false;
  switch (g.world_data->info(shape).family) {
    case family::kQuantity: return true;
    case family::kQuantityB: {
      if (x->stored.frame == y->stored.frame) return true;
      const auto range = range_of(shape, x->stored.frame);
      return range.has_value() && range == range_of(shape, y->stored.frame);
    }
    default: return false;
  }
}

bool can_split(const Game& g, ItemNumber n) {
  const Item* found = world::find(g.world, n);
  if (found == nullptr || !g.world_data->has_info(found->stored.shape)) return false;
  return family::is_quantity(g.world_data->info(found->stored.shape).family) &&
         found->stored.quality >= 2;
}

std::uint32_t stack_volume(const Game& g, std::uint32_t shape, std::uint32_t count) {
  if (!g.world_data->has_info(shape)) return 0;
  const ShapeInfo& info = g.world_data->info(shape);
  const std::uint64_t v = info.volume;
  switch (info.family) {
    case family::kQuantityB: return ceil_div(count * v, 10);
    case family::kContainer: return std::max<std::uint32_t>(info.volume, 1);
    case family::kQuantity: return ceil_div(count * v, 100);
    default: return info.volume;
  }
}

std::uint32_t container_room(const Game& g, ItemNumber c) {
  const Item* found = world::find(g.world, c);
  if (found == nullptr) return 0;
  const std::uint32_t room = g.world_data->info(found->stored.shape).volume;
  return room == 0 ? kDefaultRoom : room;
}

Message merge_stack(Game& g, ItemNumber n, ItemNumber m) {
  if (!can_stack(g, n, m)) return kDontGoTogether;
  if (!can_reach(g, m)) return kCantReach;
  if (const auto c = container_of(g, m)) {
    if (auto refused = check_merge_into(g, n, m, *c)) return refused;
  }
  const MoveSnapshot before = before_move(g, n);
  if (world::find(g.world, n) == nullptr || world::find(g.world, m) == nullptr) return kGone;

  // Counts come from files: summed in 32 bits, so that two large stacks
  // cannot wrap into a small one.
  const std::uint32_t sum = count_of(g, n) + count_of(g, m);
  set_count(g, m, std::min(sum, kMaxStack));
  if (sum > kMaxStack) {
    set_count(g, n, sum - kMaxStack);
    game::call_event(g, n, kCombineEvent);
  } else {
    world::remove_item(g.world, n);
    for (ItemNumber t : before.touching) game::call_event(g, t, kReleaseEvent);
    let_resting_fall(g, before);
  }
  after_stack(g, m);
  return std::nullopt;
}

Message stack_onto(Game& g, ItemNumber n, ItemNumber m) {
  if (auto refused = check_take(g, n)) return refused;
  note_taken(g, n);
  return merge_stack(g, n, m);
}

Message move_part(Game& g, ItemNumber n, std::uint16_t count, ItemNumber m) {
  if (world::find(g.world, n) == nullptr) return kGone;
  if (auto refused = check_take(g, n)) return refused;
  if (count >= count_of(g, n)) return merge_stack(g, n, m);
  if (!can_stack(g, n, m)) return kDontGoTogether;
  if (!can_reach(g, m)) return kCantReach;
  if (world::find(g.world, m) == nullptr) return kGone;
  const std::uint32_t held = count_of(g, m);
  const std::uint32_t room = held > kMaxStack ? 0 : kMaxStack - held;
  const auto moved = static_cast<std::uint16_t>(std::min<std::uint32_t>(count, room));
  if (moved == 0) return std::nullopt;
  if (const auto c = container_of(g, m)) {
    const ItemNumber into = *c;
    if (auto heavy = ask_of_part(g, n, moved, [&] { return too_heavy(g, n, into); })) return heavy;
  }
  set_count(g, m, held + moved);
  reduce_stack(g, n, moved);
  after_stack(g, m);
  return std::nullopt;
}

Message drop_part(Game& g, ItemNumber n, std::uint16_t count, const DropTarget& target) {
  if (world::find(g.world, n) == nullptr) return kGone;
  if (auto refused = check_take(g, n)) return refused;
  if (count >= count_of(g, n)) return drop_to(g, n, target);
  if (count == 0) return std::nullopt;
  // Set down within reach, the part needs room beside the stack, which
  // still lies where it was when the part lands; put into a container or
  // thrown, the part is weighed in place of the stack.
  const bool set_down =
      target.kind == drop_kind::kWorld && near_avatar(g, {target.x, target.y, target.z});
  const Message refused = set_down
                              ? check_drop_beside(g, n, target)
                              : ask_of_part(g, n, count, [&] { return check_drop(g, n, target); });
  if (refused) return refused;
  const auto p = split_off(g, n, count);
  // Every number is taken: the World holds no more items.
  if (!p) return kNoRoom;
  reduce_stack(g, n, count);
  game::call_event(g, *p, kCombineEvent);
  const MoveSnapshot before = part_snapshot(g, n);
  if (place_part(g, *p, target)) after_move(g, *p, before);
  return std::nullopt;
}

std::optional<ItemNumber> split_off(Game& g, ItemNumber n, std::uint16_t count) {
  StoredItem s;
  const Item* found = world::find(g.world, n);
  if (found != nullptr) {
    s.shape = found->stored.shape;
    s.frame = found->stored.frame;
    s.flags = static_cast<std::uint16_t>(found->stored.flags & kSplitFlags);
  }
  s.quality = count;
  if (const auto c = container_of(g, n)) {
    return world::create_item(g.world, *g.world_data, s, *c);
  }
  return world::add_item(g.world, *g.world_data, s, false);
}

void reduce_stack(Game& g, ItemNumber n, std::uint32_t count) {
  if (world::find(g.world, n) == nullptr) return;
  const std::uint32_t have = count_of(g, n);
  set_count(g, n, have > count ? have - count : 0);
  game::call_event(g, n, kCombineEvent);
}

void after_stack(Game& g, ItemNumber m) {
  game::call_event(g, m, kCombineEvent);
  if (container_of(g, m).has_value()) {
    if (world::outermost_container(g.world, m) == kAvatar) {
      contents::mark_tree(g.world, *g.world_data, m);
    }
    return;
  }
  face_target(g, m);
}

}  // namespace items
