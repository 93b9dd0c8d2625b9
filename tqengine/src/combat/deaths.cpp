/*
 * Ends an actor's life and, as a separate step, takes it out of play. die stops what the actor was
 * doing, starts the death animation and, for anyone but the Avatar, uses its creature row to roll
 * drops and a revival and to throw pieces. Drops are made off the map and then put into the body.
 * Draws come from the World's one random generator, so adding, removing or reordering a draw
 * changes the results that follow. actor_down later also cancels a revival that die listed.
 */
#include "tqengine/src/combat/deaths.hpp"

#include <array>

#include "tqdata/src/shape.hpp"
#include "tqengine/src/game/combat_records.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/game/timers.hpp"
#include "tqengine/src/path/followers.hpp"
#include "tqengine/src/path/wander.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/creatures.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/npc_stats.hpp"
#include "tqengine/src/world/trees.hpp"

namespace combat {

namespace {

constexpr std::uint64_t kFallAction = 4;
// A blow of this type leaves a creature dead for good.
constexpr std::uint16_t kStaysDead = 0x0008;
// Creatures made for a while (by an egg or a spell) take their belongings
// with them.
constexpr std::uint16_t kTemporaryCreature = 0x0080;
constexpr std::uint16_t kPieceFlags = 0x0080;
constexpr std::uint32_t kCombineEvent = 12;
constexpr std::uint32_t kRevivalBase = 150;
constexpr std::uint32_t kRevivalSpread = 751;
constexpr int kPieceCount = 5;
constexpr std::int32_t kPieceGravity = 4;

struct WeaponChance {
  std::uint32_t shape;
  std::uint32_t chance;  // in 100
};
constexpr std::array<WeaponChance, 7> kWeapons{
    {{417, 9}, {418, 15}, {419, 1}, {420, 2}, {540, 7}, {541, 5}, {542, 3}}};

constexpr std::uint32_t kSpellShape = 397;
// first_chance decides whether the row gives an item, second_chance whether that is frame_a with a
// drawn quality or frame_b with quality 0. Row 0 gives frame 0 in 32 of 100 deaths and frame 15 in
// 48.
struct SpellRow {
  std::uint32_t frame_a;
  std::uint32_t frame_b;
  std::uint16_t low_first;
  std::uint16_t low_last;
  std::uint32_t first_chance;   // in 10
  std::uint32_t second_chance;  // in 10
  std::uint16_t high_first;
  std::uint16_t high_last;
};
constexpr std::array<SpellRow, 4> kSpellRows{{
    {0, 15, 3, 6, 8, 4, 1, 4},
    {3, 16, 3, 6, 6, 2, 1, 7},
    {12, 19, 1, 1, 5, 5, 1, 11},
    {9, 18, 1, 2, 2, 2, 10, 11},
}};

std::uint32_t next_random(Game& g) { return g.world.rng.next(); }

// first + r mod (last - first + 1) in 16 bits: a range that wraps all the
// way round (last one below first) covers every value.
std::uint16_t draw_in(Game& g, std::uint16_t first, std::uint16_t last) {
  // The result is cut to 16 bits, so 0 to 0xFFFF gives a span of 0, which must not reach the
  // modulo below. For 3 to 6 the span is 4, and a draw of 10 gives 3 + 2 = 5.
  const auto span = static_cast<std::uint16_t>(last - first + 1);
  const std::uint32_t r = next_random(g);
  const std::uint32_t offset = span == 0 ? (r & 0xFFFF) : r % span;
  return static_cast<std::uint16_t>(first + offset);
}

// Every frame of the entries exists in the shape and is wider than a pixel.
bool frames_wide(const Game& g, std::uint32_t shape, const std::vector<AnimFrame>& entries) {
  const auto sizes = shape::frame_sizes(g.data->shapes, shape);
  for (const AnimFrame& e : entries) {
    if (e.frame >= sizes.size() || sizes[e.frame].width <= 1) return false;
  }
  return true;
}

// Shapes without a death action of their own fall over in place.
void start_death_animation(Game& g, ItemNumber t, std::uint64_t d) {
  const actors::AnimData data{*g.world_data, g.data->anim};
  const auto record = world::stored_record(g.world, t);
  if (record) {
    const AnimAction* death = anim::action(g.data->anim, record->shape, kDeathAction);
    // No entries for this direction counts as having no death action. A fall that does not qualify
    // leads to the plain start at the end. d indexes the table unchecked, so the caller must keep
    // it within 0 to 7.
    if (death == nullptr || death->directions[d].empty()) {
      const AnimAction* fall = anim::action(g.data->anim, record->shape, kFallAction);
      if (fall != nullptr && fall->directions[d].size() >= 2 &&
          frames_wide(g, record->shape, fall->directions[d])) {
        actors::start_in_place(g.world, data, t, kFallAction, d, kDeathAction);
        return;
      }
    }
  }
  actors::start_animation(g.world, data, t, kDeathAction, d);
}

// A one-way test: the dead actor's enemy mask must hold a bit of the Avatar's alignment. It asks
// for the Avatar's combat state, so die may already have taken the dead actor out of combat.
bool enemy_of_fighting_avatar(const Game& g, ItemNumber t) {
  const NpcStats* avatar = world::stats_of(g.npc_stats, kAvatar);
  const NpcStats* dead = world::stats_of(g.npc_stats, t);
  return avatar != nullptr && dead != nullptr && (avatar->alignment & dead->enemy_alignment) != 0 &&
         in_combat(g.world, kAvatar);
}

std::optional<ItemNumber> add_off_map(Game& g, std::uint32_t shape, std::uint32_t frame,
                                      std::uint16_t quality) {
  StoredItem s;
  s.shape = shape;
  s.frame = frame;
  s.flags = itemflag::kTemporary;
  s.quality = quality;
  return world::add_item(g.world, *g.world_data, s, false);
}

void put_in(Game& g, ItemNumber item, ItemNumber t) {
  // Drawn in statements of their own because C++ leaves the evaluation order of call arguments
  // open.
  const std::uint32_t r1 = next_random(g);
  const std::uint32_t r2 = next_random(g);
  contents::put_into(g.world, *g.world_data, item, t, static_cast<std::int32_t>(r1 % 60),
                     static_cast<std::int32_t>(r2 % 40));
}

// A quantity is one item with the count in its quality, not q separate items. The event comes
// after put_in, when the item has been put into the body.
void drop_quantity(Game& g, ItemNumber t, const DropEntry& e, std::uint16_t q) {
  const auto n = add_off_map(g, e.shape, 0, q);
  if (!n) return;
  put_in(g, *n, t);
  if (g.scripts) game::call_event(g, *n, kCombineEvent);
}

void drop_items(Game& g, ItemNumber t, const DropEntry& e) {
  // Map 0 stands for any map. An entry for another map leaves before the first draw and uses up no
  // random number.
  if (e.map != 0 && e.map != g.world.map()) return;
  if (next_random(g) % 1000 >= e.chance) return;
  const std::uint16_t q = draw_in(g, e.quantity_low, e.quantity_high);
  if (g.world_data->info(e.shape).family == family::kQuantity) {
    drop_quantity(g, t, e, q);
    return;
  }
  for (std::uint32_t i = 0; i < q; ++i) {
    const std::uint32_t frame =
        e.frames.empty() ? 0
                         : e.frames[next_random(g) % static_cast<std::uint32_t>(e.frames.size())];
    const auto n = add_off_map(g, e.shape, frame, 0);
    if (!n) return;  // every number is taken
    put_in(g, *n, t);
    if (e.map == 0) continue;
    // An item only this map gives is kept when the map is saved.
    auto s = world::stored_record(g.world, *n);
    if (!s) continue;
    s->flags = static_cast<std::uint16_t>(s->flags & ~itemflag::kTemporary);
    world::set_record_of(g.world, *g.world_data, *n, *s);
  }
}

void drop_weapon(Game& g, ItemNumber t) {
  for (const WeaponChance& w : kWeapons) {
    if (next_random(g) % 100 >= w.chance) continue;
    if (const auto n = add_off_map(g, w.shape, 0, 1)) put_in(g, *n, t);
    return;
  }
}

void drop_spells(Game& g, ItemNumber t) {
  for (const SpellRow& row : kSpellRows) {
    if (next_random(g) % 10 >= row.first_chance) continue;
    std::uint32_t frame = row.frame_b;
    std::uint16_t quality = 0;
    if (next_random(g) % 10 < row.second_chance) {
      frame = row.frame_a;
      // The quality packs the high draw into the upper byte and the low one into the lower: 2 and
      // 5 give 0x0205. In the row with frame_a 12 the low part is 1, unless the high part is below
      // 4.
      const std::uint16_t h = draw_in(g, row.high_first, row.high_last);
      const bool weak = row.frame_a == 12 && h < 4;
      const std::uint16_t l = weak ? draw_in(g, 3, 6) : draw_in(g, row.low_first, row.low_last);
      quality = static_cast<std::uint16_t>((h << 8) | (l & 0xFF));
    }
    if (const auto n = add_off_map(g, kSpellShape, frame, quality)) put_in(g, *n, t);
  }
}

void drop(Game& g, ItemNumber t, const DropEntry& e) {
  switch (e.kind) {
    case DropEntry::kItem: drop_items(g, t, e); return;
    case DropEntry::kRandomWeapon: drop_weapon(g, t); return;
    case DropEntry::kSpellSet: drop_spells(g, t); return;
  }
}

// Gives shift to shift + n - 1: 51 and -25 yield -25 to 25, 11 and 10 yield 10 to 20.
std::int32_t signed_draw(Game& g, std::uint32_t n, std::int32_t shift) {
  return static_cast<std::int32_t>(next_random(g) % n) + shift;
}

// The pieces land around the body, up to four cells away, and fly apart.
void burst(Game& g, const StoredItem& body, std::uint32_t shape) {
  const std::uint32_t frames = g.world_data->frame_count(shape);
  for (int i = 0; i < kPieceCount; ++i) {
    StoredItem s;
    // A draw of 0 to 8 becomes -128 to 128 in steps of 32.
    s.x = world::wrapping_add(body.x, 32 * static_cast<std::int32_t>(next_random(g) % 9) - 128);
    s.y = world::wrapping_add(body.y, 32 * static_cast<std::int32_t>(next_random(g) % 9) - 128);
    s.z = world::wrapping_add(body.z, static_cast<std::int32_t>(next_random(g) & 7));
    s.shape = shape;
    s.frame = frames != 0 ? next_random(g) % frames : 0;
    s.flags = kPieceFlags;
    const auto n = world::add_item(g.world, *g.world_data, s, true);
    // Braces evaluate from left to right, so the three draws keep this order. They are taken even
    // when the piece could not be added.
    const game::Velocity v{signed_draw(g, 51, -25), signed_draw(g, 51, -25),
                           signed_draw(g, 11, 10)};
    if (n) game::push_item(g, *n, v, kPieceGravity, std::nullopt);
  }
}

// What a creature's row makes of its death: belongings, drops, revival.
void creature_death(Game& g, ItemNumber t, const StoredItem& body, const CreatureType& row,
                    std::uint16_t type) {
  // Done before the drops are rolled, so that the drops are not taken away with the belongings.
  if ((body.flags & kTemporaryCreature) != 0) (void)world::take_item_tree(g.world, t);
  for (const DropEntry& e : row.drops) drop(g, t, e);
  if ((type & kStaysDead) == 0 && row.revives != 0) {
    // Gives a countdown of 150 to 900.
    const std::uint32_t countdown = next_random(g) % kRevivalSpread + kRevivalBase;
    game::timers::add_revival(g.timers, {t, countdown});
  }
}

}  // namespace

void die(Game& g, ItemNumber t, std::uint64_t direction, std::uint16_t type) {
  if (t < g.npc_stats.size()) {
    g.npc_stats[t].dead = true;
    g.npc_stats[t].hit_points = 0;
  }
  if (g.scripts) procs::terminate_matching(g.scripts->machine, t, procs::kAnyType, 0);
  // The direction points at the actor; flipping the bit worth 4 turns it half round, so the actor
  // falls facing the blow: 1 becomes 5, 6 becomes 2. The mask keeps d within 0 to 7.
  const std::uint64_t d = (direction & 7) ^ 4;
  path::cancel_for(g, t);
  set_in_combat(g.world, t, false);
  actors::set_overlay(g.world, t, ActorOverlay{});
  start_death_animation(g, t, d);
  if (t == kAvatar) {
    g.flags.avatar_dead = 1;
    return;
  }
  if (enemy_of_fighting_avatar(g, t)) game::post_event(g, {GameEvent::EnemyDefeated{}});
  const auto body = world::stored_record(g.world, t);
  const CreatureType* row = body ? creature_type(body->shape) : nullptr;
  if (row != nullptr) creature_death(g, t, *body, *row, type);
  // Must follow creature_death, which lists the revival: an actor that is due to revive must not
  // get this flag.
  if (t < g.npc_stats.size() && !game::timers::revival_listed(g.timers, t)) {
    g.npc_stats[t].refuses_anims = true;
  }
  if (row != nullptr && row->pieces) burst(g, *body, *row->pieces);
}

void actor_down(Game& g, ItemNumber n) {
  if (world::find(g.world, n) == nullptr) return;
  if (g.scripts) procs::terminate_matching(g.scripts->machine, n, procs::kAnyType, 0);
  if (auto s = world::stored_record(g.world, n)) {
    s->flags = static_cast<std::uint16_t>(s->flags | itemflag::kOffMapNpc);
    world::set_record_of(g.world, *g.world_data, n, *s);
  }
  world::set_off_map(g.world, n, true);
  set_in_combat(g.world, n, false);
  game::combat_records::forget(g.combat_records, n);
  world::cancel_waits_on(g, n);
  // Otherwise a countdown listed by creature_death would outlast the actor's time in play.
  game::timers::drop_revivals(g.timers, n);
  path::cancel_for(g, n);
}

}  // namespace combat
