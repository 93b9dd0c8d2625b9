/*
 * Steps each live fireball once per tick and carries out what its flight runs into. step_fireballs
 * takes the records out of the Game and step_all runs step on them in order: fade if dying, wait
 * if paused, pull the trail along, act by kind, then fly, whose Flight decides whether hit_actor
 * or hit_item follows. Speed, pause and flags live in the record, but place and kind live in the
 * head's item, so they are read from the World on each step.
 */
#include "tqengine/src/fireball/fireballs.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "tqengine/src/combat/damage.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/builders.hpp"
#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/steps.hpp"
#include "tqengine/src/world/sweep.hpp"

namespace fireball {

namespace {

constexpr std::uint16_t kItemFlags = 0x82;
constexpr std::int32_t kHomingLift = 35;
constexpr std::int32_t kMaxSpeed = 25;
constexpr std::int32_t kCeiling = 240;
constexpr std::uint32_t kSplitPause = 90;
constexpr std::uint16_t kFadeEnd = 7;

bool is_hunting(std::uint32_t kind) { return kind == kHunting || kind == kHuntingShort; }

std::optional<WorldPoint> position(const World& w, ItemNumber n) {
  const Item* it = world::find(w, n);
  if (!it) return std::nullopt;
  return WorldPoint{it->stored.x, it->stored.y, it->stored.z};
}

void place(Game& g, ItemNumber n, WorldPoint p) {
  auto record = world::stored_record(g.world, n);
  if (!record) return;
  record->x = p.x;
  record->y = p.y;
  record->z = p.z;
  world::set_record_of(g.world, *g.world_data, n, *record);
}

// When the head shape is not solid, every place counts as free and no collision is looked up.
bool place_free(const Game& g, WorldPoint p) {
  const WorldData& data = *g.world_data;
  const bool solid =
      data.has_info(kHeadShape) && (data.info(kHeadShape).flags & shapeflag::kSolid) != 0;
  return !solid || !collision::blocked_at(g.world, data, kHeadShape, p, std::nullopt).blocked;
}

std::optional<WorldPoint> free_place(const Game& g, WorldPoint p) {
  if (place_free(g, p)) return p;
  const auto spot = collision::free_spot_near(g.world, *g.world_data, p.x, p.y, p.z);
  if (!spot) return std::nullopt;
  // Only x and y come from the search; the height asked for is kept.
  return WorldPoint{spot->x, spot->y, p.z};
}

std::optional<ItemNumber> add_fire_item(Game& g, std::uint32_t kind, WorldPoint p) {
  StoredItem s;
  s.x = p.x;
  s.y = p.y;
  s.z = p.z;
  s.shape = kHeadShape;
  s.frame = kind;
  s.flags = kItemFlags;
  return world::add_item(g.world, *g.world_data, s, true);
}

// During a pass the records taken out still count through stepping: with 63 being stepped, one
// spawn makes 64 and the next is refused.
std::size_t live_count(const Game& g) { return g.fireballs.list.size() + g.fireballs.stepping; }

// The way toward the target, as eight compass directions with 0 north.
std::uint64_t steer(std::int64_t dx, std::int64_t dy) {
  const std::int64_t ax = std::llabs(dx);
  const std::int64_t ay = std::llabs(dy);
  // One axis wins when it outweighs the other about two to one: dx 10, dy 3 has 3 < 5 and gives 2;
  // dx 3, dy 10 has 10 > 6 and gives 4. Anything between is a diagonal.
  if (ay < ax / 2 || ay > 2 * ax) {
    if (ay < 2 * ax) return dx <= 0 ? 6 : 2;
    return dy > 0 ? 4 : 0;
  }
  if (dx > 0) return dy > 0 ? 3 : 1;
  if (dx < 0) {
    if (dy < 0) return 7;
    return dy > 0 ? 5 : 1;
  }
  // Reached only when dx and dy are both 0.
  return 1;
}

void bounce(Fireball& f) {
  f.vx = -f.vx;
  f.vy = -f.vy;
}

// Each trail item takes the place of the one in front of it; the first
// takes the head's.
void follow(Game& g, const Fireball& f, WorldPoint head) {
  // Runs from the back so that each item reads the place in front before that one moves; from the
  // front, the whole trail would land on the head.
  for (std::size_t i = f.trail.size(); i-- > 0;) {
    if (!world::find(g.world, f.trail[i])) continue;
    const auto front = i == 0 ? std::optional<WorldPoint>(head) : position(g.world, f.trail[i - 1]);
    if (front) place(g, f.trail[i], *front);
  }
}

// Kinds 0 and 3 act before the move: a waiting one starts hunting now and
// then, a splitting one makes another and waits once it could.
void act(Game& g, Fireball& f, std::uint32_t kind, WorldPoint head) {
  if (kind == kWaiting) {
    if (g.world.rng.next() % 600 == 0) set_kind(g, f.head, kHunting);
  } else if (kind == kSplitting) {
    const std::uint32_t r = g.world.rng.next();
    // The low bit of the draw makes the new one kind 2 or 1. It joins the Game's list, not the one
    // being stepped, so f stays valid.
    if (spawn(g, kSplitOnContact - (r & 1), f.flags, kAvatar, head)) set_kind(g, f.head, kWaiting);
  }
}

void hit_actor(Game& g, Fireball& f, std::uint32_t kind) {
  if (is_hunting(kind)) {
    // The draw leaves 0 to 5, so the amount is 5 to 10.
    const std::int32_t amount = static_cast<std::int32_t>(g.world.rng.next() % 6) + 5;
    const auto facing = actors::facing(g.world, g.data->anim, f.target);
    // The direction is the opposite of the target's facing (2 becomes 6), or 4 when there is none.
    combat::damage(g, f.target, f.head, facing ? (*facing ^ 4u) : 4u, amount, 8);
    burst(g, f);
  } else if (kind == kSplitOnContact) {
    set_kind(g, f.head, kSplitting);
    // step returns early while the pause counts down, so the first split is tried only after 90
    // waiting steps.
    f.pause = kSplitPause;
    f.vx = 0;
    f.vy = 0;
  } else {
    bounce(f);
  }
}

void hit_item(Game& g, Fireball& f, std::uint32_t kind, ItemNumber b,
              std::vector<ItemNumber>& met) {
  const Item* other = world::find(g.world, b);
  if (other && other->stored.shape == kHeadShape) {
    if (is_hunting(kind) || is_hunting(other->stored.frame)) {
      // The other's record is out of reach here, so its number is left for step_fireballs to look
      // up after the pass.
      met.push_back(b);
      burst(g, f);
    } else {
      bounce(f);
    }
    return;
  }
  if (g.world.rng.next() % 20 == 0)
    burst(g, f);
  else
    bounce(f);
}

bool is_actor_item(const World& w, ItemNumber n) {
  const Item* it = world::find(w, n);
  return it && it->stored.npc != 0;
}

}  // namespace

bool spawn(Game& g, std::uint32_t kind, std::uint16_t flags, ItemNumber target, WorldPoint p) {
  if (live_count(g) >= kMaxFireballs) return false;
  if (flags & kHoming) p.z = world::wrapping_add(p.z, kHomingLift);
  const auto at = free_place(g, p);
  if (!at) return false;
  const auto head = add_fire_item(g, kind, *at);
  if (!head) return false;
  Fireball f;
  f.head = *head;
  f.target = target;
  f.flags = flags;
  if (flags & kTrail) {
    // At the head's place and in its look, not as a script's run lays one out.
    const std::int64_t count = kind == kHuntingShort ? 3 : 5;
    StoredItem fields;
    fields.flags = kItemFlags;
    f.trail = world::add_item_run(g.world, *g.world_data, 0, count, kind, *at, fields,
                                  {kHeadShape, 0, false});
  }
  g.fireballs.list.push_back(std::move(f));
  return true;
}

bool step(Fireball& f, Game& g, std::vector<ItemNumber>& met) {
  const Item* h = world::find(g.world, f.head);
  if (!h) return false;
  // Kind and place are copied before fading or act can change the item; a kind that act sets is
  // therefore used from the next tick on.
  const std::uint32_t kind = h->stored.frame;
  const WorldPoint head{h->stored.x, h->stored.y, h->stored.z};
  if (f.dying) {
    // Fading comes before the pause check, so one burst while paused still fades. The trail fades
    // before the head is checked, so it gets its last fade before the record is dropped.
    fade_item(g, f.head);
    for (const ItemNumber n : f.trail) fade_item(g, n);
    if (!world::find(g.world, f.head)) return false;
  }
  if (f.pause > 0) {
    --f.pause;
    return true;
  }
  follow(g, f, head);
  if (f.dying) {
    fly(g, f);
    return true;
  }
  act(g, f, kind, head);
  const Flight flight = fly(g, f);
  if (!flight.blocked) return true;
  if (is_actor_item(g.world, flight.blocker))
    hit_actor(g, f, kind);
  else
    hit_item(g, f, kind, flight.blocker, met);
  return true;
}

void step_all(std::vector<Fireball>& list, Game& g, std::vector<ItemNumber>& met) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (step(list[i], g, met)) {
      // Survivors close up in order; the test avoids moving a record onto itself.
      if (kept != i) list[kept] = std::move(list[i]);
      ++kept;
    }
  list.resize(kept);
}

void burst(Game& g, Fireball& f) {
  // A second burst would take a burst frame for a kind and start the fade over.
  if (f.dying) return;
  f.dying = 1;
  auto turn = [&g](ItemNumber n) {
    auto record = world::stored_record(g.world, n);
    if (!record) return;
    static constexpr std::uint32_t kFirst[] = {5, 15, 25, 35, 15};
    record->frame = record->frame < std::size(kFirst) ? kFirst[record->frame] : 35;
    record->shape = kBurstShape;
    record->quality = 1;
    world::set_record_of(g.world, *g.world_data, n, *record);
  };
  turn(f.head);
  for (const ItemNumber n : f.trail) turn(n);
}

void fade_item(Game& g, ItemNumber item) {
  auto record = world::stored_record(g.world, item);
  if (!record) return;
  // burst sets quality 1, so six calls bring it to 7, each moving the frame on by one, and the
  // seventh reaches 8 and removes the item.
  const std::uint16_t quality = static_cast<std::uint16_t>(record->quality + 1);
  if (quality > kFadeEnd) {
    world::remove_item(g.world, item);
    return;
  }
  record->quality = quality;
  record->frame += 1;
  world::set_record_of(g.world, *g.world_data, item, *record);
}

Flight fly(Game& g, Fireball& f) {
  const auto h = position(g.world, f.head);
  const auto t = position(g.world, f.target);
  // Without a head or a target nothing moves, and this counts as not blocked.
  if (!h || !t) return {};
  const auto unit =
      collision::direction_step(steer(std::int64_t{t->x} - h->x, std::int64_t{t->y} - h->y));
  // Speed builds up from tick to tick within 25 either way, so the path curves toward the target.
  f.vx = std::clamp(f.vx + unit->dx, -kMaxSpeed, kMaxSpeed);
  f.vy = std::clamp(f.vy + unit->dy, -kMaxSpeed, kMaxSpeed);
  std::int32_t nz = h->z + f.vz;
  bool reversed = false;
  if (f.flags & kHoming) {
    f.vz += t->z > h->z ? 1 : -1;
    nz = h->z + f.vz;
    // At z 238 with vz 1 and a higher target, vz becomes 2 and nz 240: the height is held at 240
    // and vz turns to -2.
    if (nz < 0 || nz >= kCeiling) {
      nz = nz < 0 ? 0 : kCeiling;
      f.vz = -f.vz;
      reversed = true;
    }
  }
  const WorldPoint flat{world::wrapping_add(h->x, f.vx), world::wrapping_add(h->y, f.vy), h->z};
  const collision::MoveAlong first =
      collision::move_along(g.world, *g.world_data, f.head, {flat.x, flat.y, nz});
  if (!first.hit) return {};
  // Back to the start of the move, so that the second try, at the old height, begins from the same
  // place.
  place(g, f.head, *h);
  if (f.flags & kHoming) {
    if (!collision::move_along(g.world, *g.world_data, f.head, flat).hit) {
      // Only the change of height was in the way, so vz turns, unless the limit above already
      // turned it: twice would undo it.
      if (!reversed) f.vz = -f.vz;
      return {};
    }
    place(g, f.head, *h);
  }
  return {true, first.hit_item};
}

void set_kind(Game& g, ItemNumber head, std::uint32_t kind) {
  if (const auto index = world::index_of(g.world, head))
    world::set_frame(g.world, *g.world_data, *index, kind);
}

bool step_fireballs(Game& g, game::TickScratch&) {
  // Taken out because spawn appends to the Game's list during the pass, which could move the
  // records under step's reference. New fireballs wait for the next tick.
  std::vector<Fireball> list = std::exchange(g.fireballs.list, {});
  g.fireballs.stepping = list.size();
  std::vector<ItemNumber> met;
  step_all(list, g, met);
  g.fireballs.stepping = 0;
  for (Fireball& made : g.fireballs.list) list.push_back(std::move(made));
  g.fireballs.list = std::move(list);
  for (const ItemNumber head : met) {
    auto& all = g.fireballs.list;
    const auto it =
        std::find_if(all.begin(), all.end(), [head](const Fireball& f) { return f.head == head; });
    // A number that is no longer the head of a record is skipped.
    if (it != all.end()) burst(g, *it);
  }
  return true;
}

}  // namespace fireball
