// The host's operations on actors, combat, NPC stats, the ethereal stack and
// container moves.

#include "tqengine/src/game/game_host.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/creatures.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/moves.hpp"
#include "tqengine/src/world/scenery.hpp"
#include "tqengine/src/world/sweep.hpp"
#include "tqengine/src/world/touching.hpp"

namespace {

constexpr std::uint8_t kDefaultCapacity = 15;
constexpr std::uint16_t kNewActorFlags = 0x0040;

// Paper-doll positions of worn items by body slot; slot 0 and slots past 6
// use the first row.
struct DollSpot {
  std::int32_t x;
  std::int32_t y;
};
constexpr DollSpot kDollSpots[7] = {{40, 63}, {24, 60}, {36, 50}, {40, 26},
                                    {40, 63}, {40, 92}, {16, 18}};

// low + r mod (high - low + 1), or low when the range is empty.
std::uint32_t draw_in(std::uint32_t r, std::uint32_t low, std::uint32_t high) {
  if (high < low) return low;
  // With low 10, high 14 and r 23, 23 mod 5 is 3 and the result is 13.
  return low + r % (high - low + 1);
}

}  // namespace

std::uint8_t GameHost::capacity() const {
  // The Avatar's record is at index 1, so the table must hold at least two records before it is
  // read.
  if (p_.npc_stats.size() >= 2) return p_.npc_stats[kAvatar].strength;
  return kDefaultCapacity;
}

bool GameHost::of_family(std::uint16_t item, std::uint8_t family) const {
  const Item* it = world::find(p_.world, item);
  return it != nullptr && p_.view.info(it->stored.shape).family == family;
}

std::uint16_t GameHost::actor_dir(std::uint16_t actor) {
  return static_cast<std::uint16_t>(actors::facing(p_.world, p_.data.anim, actor).value_or(4));
}

std::optional<HostAnimFrame> GameHost::anim_frame(std::uint32_t shape, std::uint32_t action,
                                                  std::uint32_t direction, std::uint32_t step) {
  const auto entry = world::anim_entry(p_.data.anim, shape, action, direction, step);
  if (!entry) return std::nullopt;
  const AnimFrame& f = entry->frame;
  // The entry's bytes as the table stores them: frame low byte; frame bits
  // 8 to 10 with the high flag bits; z offset; sound; then the advance.
  const std::uint32_t byte1 = ((f.frame >> 8) & 0x07) | ((f.frame_flags >> 8) & 0xF8);
  HostAnimFrame out;
  // The z offset passes through uint8_t so that a negative one, such as -1, fills only its own
  // byte as 0xFF; sign-extended, it would spill into the sound byte.
  out.word = (f.frame & 0xFF) | (byte1 << 8) |
             (std::uint32_t{static_cast<std::uint8_t>(f.z_offset)} << 16) |
             (std::uint32_t{f.sound} << 24);
  out.flag = (static_cast<std::uint8_t>(f.advance) & 0x20) != 0;
  out.count = static_cast<std::uint32_t>(entry->count);
  return out;
}

bool GameHost::in_combat(std::uint16_t actor) { return combat::in_combat(p_.world, actor); }

// Scripts name any number: only an item of the World joins its combat map,
// which thus holds no more entries than the World has items (and no line
// in the side file that a load would drop).
void GameHost::set_in_combat(std::uint16_t actor, bool on) {
  // Only switching on needs the item to exist. Switching off goes through for a number that has
  // left the World.
  if (on && !world::index_of(p_.world, actor)) return;
  combat::set_in_combat(p_.world, actor, on);
}

// A target known to be dead reads as 0. The stored target is not cleared, and one without NPC
// stats, for which npc_dead gives 2, is returned as it stands.
std::uint16_t GameHost::target_of(std::uint16_t actor) {
  const ItemNumber target = combat::targets(p_.world, actor).current;
  return npc_dead(target) == 1 ? 0 : target;
}

void GameHost::set_target(std::uint16_t actor, std::uint16_t target) {
  if (!world::index_of(p_.world, actor)) return;
  combat::set_target(p_.world, actor, target);
}

// Counts any other item in combat that has a stats record and is neither dead nor feigning death;
// alignment is not compared. Distance is the greater of the x and y differences, with height left
// out: 300 by 500 is within a distance of 500.
bool GameHost::enemies_near(std::uint16_t actor, std::int32_t distance) {
  const Item* self = world::find(p_.world, actor);
  if (self == nullptr) return false;
  // Only numbers the stats table holds count: the walk ends there, however
  // many items fight.
  const auto& actors = p_.world.actors;
  // The map is ordered by number, so stopping at the first number past the table keeps
  // npc_stats[other] in range. The size is tested first because the cast would wrap: a table of
  // 65536 records would become 0 and end the walk before it began.
  const auto past = p_.npc_stats.size() > std::numeric_limits<ItemNumber>::max()
                        ? actors.end()
                        : actors.lower_bound(static_cast<ItemNumber>(p_.npc_stats.size()));
  for (auto at = actors.begin(); at != past; ++at) {
    const ItemNumber other = at->first;
    if (other == actor || !at->second.combat) continue;
    const NpcStats& s = p_.npc_stats[other];
    if (s.feign_death != 0 || s.dead) continue;
    const Item* it = world::find(p_.world, other);
    if (it == nullptr) continue;
    // Widened to 64 bits so that the difference of two extreme coordinates cannot overflow.
    const std::int64_t dx = std::int64_t{it->stored.x} - self->stored.x;
    const std::int64_t dy = std::int64_t{it->stored.y} - self->stored.y;
    if (std::max(std::abs(dx), std::abs(dy)) <= distance) return true;
  }
  return false;
}

bool GameHost::actor_busy(std::uint16_t actor) { return actors::is_animating(p_.world, actor); }

std::uint16_t GameHost::anim_of(std::uint16_t actor) {
  return static_cast<std::uint16_t>(actors::last_action(p_.world, actor));
}

// A table entry alone is not enough: the number must also be in the current World and its record
// must name an NPC. set_npc_stats asks only for the table entry.
std::optional<NpcStats> GameHost::npc_stats(std::uint16_t n) {
  if (n >= p_.npc_stats.size()) return std::nullopt;
  const Item* it = world::find(p_.world, n);
  if (it == nullptr || it->stored.npc == 0) return std::nullopt;
  return p_.npc_stats[n];
}

void GameHost::set_npc_stats(std::uint16_t n, const NpcStats& stats) {
  if (n < p_.npc_stats.size()) p_.npc_stats[n] = stats;
}

// Answers 1 for dead, 0 for alive and 2 for a number that is no NPC's or lies past the table.
// Callers must compare with 1, since 2 would also pass as true.
std::uint8_t GameHost::npc_dead(std::uint16_t n) {
  if (n >= kFirstItemNumber || n >= p_.npc_stats.size()) return 2;
  return p_.npc_stats[n].dead ? 1 : 0;
}

void GameHost::reset_item(std::uint16_t actor) {
  actors::stop_animation(p_.world, {p_.view, p_.data.anim}, actor);
}

AnimOutcome GameHost::actor_anim_start(std::uint16_t actor, std::uint32_t action,
                                       std::uint32_t direction) {
  // An NPC that refuses animations is reported as started with a length of 0 ticks, and the World
  // is left untouched.
  if (actor < p_.npc_stats.size() && p_.npc_stats[actor].refuses_anims) return {true, 0};
  const actors::AnimStart s =
      actors::start_animation(p_.world, {p_.view, p_.data.anim}, actor, action, direction);
  return {s.started, s.ticks};
}

void GameHost::set_anim_pid(std::uint16_t actor, std::uint16_t pid) {
  actors::set_waiting_pid(p_.world, actor, pid);
}

void GameHost::push_ethereal(std::uint16_t item) {
  if (!item_on_map(item)) return;
  world::set_off_map(p_.world, item, true);
  p_.world.ethereal.push(item);
}

// Not a pure query: numbers whose items have left the World since they were pushed are dropped
// from the top first. item_on_map asks only whether the World still holds the number, so items
// marked off the map pass.
std::optional<std::uint16_t> GameHost::ethereal_top() {
  auto& stack = p_.world.ethereal;
  while (!stack.empty() && !item_on_map(*stack.top())) stack.pop();
  return stack.top();
}

// Kind 0 only clears the top item's off-map mark, kind 1 places it at the point, and other kinds
// aim at a container. The number is returned even when the container refuses the item and it is
// not put in.
std::optional<std::uint16_t> GameHost::pop_ethereal(const EtherealDestination& to) {
  const auto top = ethereal_top();
  if (!top) return std::nullopt;
  const ItemNumber item = *top;
  const WorldPoint& at = to.point;
  if (to.kind == 0) {
    world::set_off_map(p_.world, item, false);
  } else if (to.kind == 1) {
    world::place_in_world(p_.world, p_.view, item, at.x, at.y, at.z);
  } else if (const Item* c = world::find(p_.world, to.container); c == nullptr) {
    // Its container has gone: only the item itself goes with it.
    world::remove_item(p_.world, item);
  } else if (to.container >= kFirstItemNumber &&
             p_.view.info(c->stored.shape).family != family::kContainer) {
    // The target is an item that cannot hold others, so the popped item goes to its x and y at the
    // requested height. Both are copied first because the pointer leads into the World that the
    // next call changes.
    const std::int32_t x = c->stored.x;
    const std::int32_t y = c->stored.y;
    world::place_in_world(p_.world, p_.view, item, x, y, at.z);
  } else if (!contents::check_move(p_.view, p_.world, item, to.container, false, capacity())) {
    contents::put_into_random(p_.world, p_.view, item, to.container);
  }
  return item;
}

// Does more than test: when it answers true, the item is already in the container. Numbers below
// kFirstItemNumber need not be of the container family. A true answer from check_move means
// refusal.
bool GameHost::fits_in_container(std::uint16_t item, std::uint16_t container, bool flag) {
  if (container >= kFirstItemNumber && !of_family(container, family::kContainer)) return false;
  if (contents::check_move(p_.view, p_.world, item, container, flag, capacity())) return false;
  contents::put_into_random(p_.world, p_.view, item, container);
  return true;
}

// All the checks come before the first change, so a refusal leaves the item where it was. After
// the move its record gets the paper-doll position and the worn flag.
bool GameHost::equip(std::uint16_t holder, std::uint16_t item) {
  if (!item_on_map(item) || !contents::check_wear(p_.view, p_.world, holder, item)) return false;
  if (holder >= kFirstItemNumber && !of_family(holder, family::kContainer)) return false;
  if (contents::check_move(p_.view, p_.world, item, holder, false, capacity())) return false;
  contents::put_into_random(p_.world, p_.view, item, holder);
  // Looked up after the move, as an index from before it might no longer fit. If the number is
  // gone there is no record to mark, but the move still counts as done.
  const auto index = world::index_of(p_.world, item);
  if (!index) return true;
  StoredItem s = p_.world.item(*index).stored;
  const std::uint8_t slot = p_.view.info(s.shape).body_slot;
  // Slot 3 gives x 40, y 26 and z 2; slot 0 or 9 gives the first row, 40 and 63, with z 6.
  const DollSpot spot = slot <= 6 ? kDollSpots[slot] : kDollSpots[0];
  s.x = spot.x;
  s.y = spot.y;
  s.z = slot >= 1 && slot <= 6 ? slot - 1 : 6;
  s.flags |= itemflag::kWorn;
  world::replace_record(p_.world, p_.view, *index, s);
  return true;
}

std::optional<MoveReport> GameHost::move_item(std::uint16_t item, WorldPoint to, bool undo) {
  auto index = world::index_of(p_.world, item);
  if (!index) return std::nullopt;
  StoredItem saved = p_.world.item(*index).stored;
  const Item& it = p_.world.item(*index);
  // An item in a container or off the map has no place in the world to start from, so it is first
  // set at the destination. The saved record is then taken again, so an undo returns to that
  // placement and not to the container.
  if (it.holder.kind != holder::kWorld || it.off_map) {
    world::place_in_world(p_.world, p_.view, item, to.x, to.y, to.z);
    saved = p_.world.item(*index).stored;
  }
  MoveReport report;
  report.before = collision::touching_items(p_.world, item);
  const collision::MoveAlong moved = collision::move_along(p_.world, p_.view, item, to);
  // None can thus mean an undone move as well as an unknown item. Without undo, a hit leaves the
  // item where the move ended, and the report says so through placed.
  if (undo && moved.hit) {
    world::replace_record(p_.world, p_.view, *index, saved);
    return std::nullopt;
  }
  report.after = collision::touching_items(p_.world, item);
  report.placed = !moved.hit;
  return report;
}

// Creates an actor under a number the caller chooses, leaves it on the ethereal stack to be placed
// later, and draws its stats from its shape's creature row. The answer is empty if there is no
// Avatar, the number is in use, or it was removed and cannot be revived.
CreatedActor GameHost::create_actor(std::uint16_t npc, std::uint32_t shape, std::uint32_t frame) {
  const Item* avatar = world::find(p_.world, kAvatar);
  if (avatar == nullptr) return {};
  // Copied out now, since the pointer leads into the World's items, which the steps below change.
  const std::uint8_t map_byte = avatar->stored.map_array;
  const auto existing = world::index_of(p_.world, npc);
  if (existing) {
    const Item& it = p_.world.item(*existing);
    // An existing item gives up its number only if it has the kOffMapNpc flag and is also off the
    // map.
    if ((it.stored.flags & itemflag::kOffMapNpc) == 0 || !it.off_map) return {};
  }
  StoredItem s;
  s.shape = shape;
  s.frame = frame;
  s.flags = kNewActorFlags;
  s.npc = npc;
  s.npc_array = static_cast<std::uint8_t>(npc & 0xFF);
  s.map_array = map_byte;
  if (existing) {
    world::replace_record(p_.world, p_.view, *existing, s);
  } else if (!world::revive_npc(p_.world, p_.view, npc, s)) {
    // Numbers from 256 up are never resolved again once removed.
    if (p_.world.number_map().contains(npc)) return {};
    world::insert_item(p_.world, p_.view, s, npc, true);
  }
  // Must follow the steps above, because push_ethereal ignores a number the World does not hold.
  push_ethereal(npc);

  const combat::CreatureType* row = combat::creature_type(shape);
  // Both numbers are drawn before the row is tested, so the generator moves on by two even for a
  // shape without a row. Drawing them inside the branch would change later random results.
  const std::uint32_t r1 = p_.world.rng.next();
  const std::uint32_t r2 = p_.world.rng.next();
  NpcStats stats;
  if (row != nullptr) {
    stats.hit_points =
        static_cast<std::int16_t>(draw_in(r1, row->hit_points_low, row->hit_points_high));
    stats.dexterity =
        static_cast<std::uint8_t>(draw_in(r2, row->dexterity_low, row->dexterity_high));
    // One byte packs both sides: 0x21 gives alignment 1 and enemy_alignment 2.
    stats.alignment = row->alignments & 0x0F;
    stats.enemy_alignment = static_cast<std::uint8_t>(row->alignments >> 4);
  }
  // Written without a creature row too, so that default stats replace those of the number's
  // earlier holder.
  if (npc < p_.npc_stats.size()) p_.npc_stats[npc] = stats;
  return {true, stats.dexterity};
}
