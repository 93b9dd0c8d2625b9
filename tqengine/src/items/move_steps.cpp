/*
 * Does the work around an item's move: before_move records its place, what it touches and what
 * rests on it, and after_move uses that snapshot to send touches, let the resting items fall and
 * call the item's event. The snapshot must be taken while the item is still in its old place. The
 * facing functions turn an idle Avatar toward a point or an item.
 */
#include "tqengine/src/items/move_steps.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "tqengine/src/avatar/acts/poses.hpp"
#include "tqengine/src/avatar/state.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/game/touches.hpp"
#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/folds.hpp"
#include "tqengine/src/world/search.hpp"
#include "tqengine/src/world/touching.hpp"

namespace items {

namespace {

// The items on the world item's top, found around it.
std::vector<ItemNumber> resting_on(const World& w, ItemNumber n) {
  // An item without a box in the world has nothing resting on it, so the answer is empty.
  const auto box = world::box_in_world(w, n);
  if (!box) return {};
  return world::resting_on(w, search::items_in_square(w, box->x1, box->y1, kRestingRadius), n,
                           *box);
}

bool may_fall(const Game& g, const Item& it) {
  // The shape must have info before info() is asked for it below.
  if (!g.world_data->has_info(it.stored.shape) || (it.stored.flags & kNeverFalls) != 0) {
    return false;
  }
  const ShapeInfo& info = g.world_data->info(it.stored.shape);
  return (info.flags & shapeflag::kRoofMap) == 0 && info.weight > 0;
}

void clear_sequence_flags(Game& g, ItemNumber n) {
  const Item* it = world::find(g.world, n);
  if (it == nullptr) return;
  // The record is edited as a copy and written back through set_record_of, as the item found here
  // is const.
  StoredItem s = it->stored;
  s.flags = static_cast<std::uint16_t>(s.flags & ~kSequenceFlags);
  world::set_record_of(g.world, *g.world_data, n, s);
}

// Rounds down where plain division would round toward zero: -5 gives -2, not -1, and -4 gives -1.
std::int64_t floor_quarter(std::int64_t v) { return v >= 0 ? v / 4 : -((-v + 3) / 4); }

// The force of the touches a move makes: from the distance it went within
// the world, none for a move into or out of a container. Saturated, since
// positions come from files and scripts.
std::uint16_t moved_distance(const Game& g, ItemNumber n, const MoveSnapshot& before) {
  const Item* it = world::find(g.world, n);
  if (it == nullptr || it->holder.kind != holder::kWorld || !before.was_in_world) return 0;
  const WorldPoint& o = before.old_position;
  const std::int64_t ax = std::abs(floor_quarter(std::int64_t{it->stored.x} - o.x));
  const std::int64_t ay = std::abs(floor_quarter(std::int64_t{it->stored.y} - o.y));
  const std::int64_t az = std::abs(std::int64_t{it->stored.z} - o.z);
  // Half of the sum plus the largest part, with x and y in quarters: a move of 40, -10 and 8 gives
  // 10, 3 and 8, so (21 + 10) / 2 = 15.
  const std::int64_t d = (ax + ay + az + std::max({ax, ay, az})) / 2;
  return static_cast<std::uint16_t>(std::min<std::int64_t>(d, 0xFFFF));
}

struct Centre {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

Centre centre_of(const Item& it) {
  // Halfway between the box's two edges, summed in 64 bits so that extreme positions cannot
  // overflow.
  return {(std::int64_t{it.stored.x} + it.x0) / 2, (std::int64_t{it.stored.y} + it.y0) / 2};
}

void face(Game& g, Centre target) {
  const Item* avatar = world::find(g.world, kAvatar);
  if (avatar == nullptr || !g.avatar) return;
  const Centre c = centre_of(*avatar);
  // Equal centres give no direction, so the facing stays as it is.
  if (target.x == c.x && target.y == c.y) return;
  const std::uint64_t dir = facing_toward(target.x - c.x, target.y - c.y);
  AvatarState& s = *g.avatar;
  // An Avatar that is busy, blocking or hanging is not turned, and one already facing that way
  // keeps its pose.
  if (!acts::is_idle(s) || s.blocking != 0 || s.hanging != 0 || s.facing == dir) return;
  s.facing = dir;
  const acts::ActsData d{*g.data, *g.world_data};
  acts::stand_pose(s, d, g.world);
  acts::weapon_overlay(s, d, g.world);
}

}  // namespace

MoveSnapshot before_move(const Game& g, ItemNumber item) {
  const Item* it = world::find(g.world, item);
  if (it == nullptr) return {};
  MoveSnapshot s;
  s.old_position = {it->stored.x, it->stored.y, it->stored.z};
  s.was_in_world = it->holder.kind == holder::kWorld;
  s.touching = collision::touching_items(g.world, item);
  // Touching items are listed for any item found, resting ones only for an item lying in the
  // world.
  if (s.was_in_world) s.resting = resting_on(g.world, item);
  return s;
}

void let_resting_fall(Game& g, const MoveSnapshot& before) {
  for (const ItemNumber r : before.resting) {
    // Looked up afresh, because the touches sent earlier in after_move can run before this and an
    // item from the snapshot may be gone.
    const Item* it = world::find(g.world, r);
    if (it != nullptr && may_fall(g, *it)) {
      game::push_item(g, r, {}, kMoveGravity, std::nullopt);
    }
  }
}

void after_move(Game& g, ItemNumber item, const MoveSnapshot& before) {
  clear_sequence_flags(g, item);
  game::touch_pass(g, item, before.touching, moved_distance(g, item, before));
  let_resting_fall(g, before);
  game::call_event(g, item, kJustMovedEvent);
  // The event may have removed the item, so it is looked for again before its outermost container
  // is asked for. Only a tree that ends up with the Avatar is marked.
  if (world::find(g.world, item) != nullptr &&
      world::outermost_container(g.world, item) == kAvatar) {
    contents::mark_tree(g.world, *g.world_data, item);
  }
}

std::uint64_t facing_toward(std::int64_t dx, std::int64_t dy) {
  const std::int64_t ax = dx < 0 ? -dx : dx;
  const std::int64_t ay = dy < 0 ? -dy : dy;
  // One axis more than about twice the other counts as straight: 0 is toward -y, 2 is +x, 4 is +y
  // and 6 is -x. So (100, 10) gives 2 and (10, -50) gives 0.
  if (ax / 2 > ay || ay > 2 * ax) {
    if (2 * ax > ay) return dx > 0 ? 2 : 6;
    return dy > 0 ? 4 : 0;
  }
  // The rest are diagonals: (30, 30) gives 3, (30, -30) gives 1, (-30, -30) gives 7 and (-30, 30)
  // gives 5. A zero offset ends as 1, which face avoids by returning early.
  if (dx > 0) return dy > 0 ? 3 : 1;
  if (dy < 0) return 7;
  return dy > 0 ? 5 : 1;
}

void face_target(Game& g, WorldPoint target) { face(g, {target.x, target.y}); }

void face_target(Game& g, ItemNumber item) {
  const Item* it = world::find(g.world, item);
  // An item that is no longer found leaves the Avatar's facing unchanged.
  if (it != nullptr) face(g, centre_of(*it));
}

}  // namespace items
