/*
 * Carries a blow from its raw amount to its effect on the target. damage sends anything that is
 * not an actor to strike_item, which runs its script event, blasts, breaks or pushes it. For an
 * actor it fills in a missing amount and type, lets resolve_hit take off what the defences stop,
 * and has wound lower the hit points; react follows only if the target lived. An explosive item
 * hands damage itself to blast as the striking function, so one call may nest many others. All
 * chances come from the World's one generator.
 */
#include "tqengine/src/combat/damage.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "tqengine/src/combat/blast.hpp"
#include "tqengine/src/combat/deaths.hpp"
#include "tqengine/src/combat/reactions.hpp"
#include "tqengine/src/game/game_host.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/game/timers.hpp"
#include "tqengine/src/game/vitals.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/body_totals.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/creatures.hpp"
#include "tqengine/src/world/equipment.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/steps.hpp"

namespace combat {

namespace {

constexpr std::int32_t kDefaultStat = 10;
constexpr std::uint32_t kGotHit = 6;
constexpr unsigned kExplosiveBit = 45;
constexpr std::uint8_t kBreakableFamily = 5;
constexpr std::uint16_t kFixedShapeFlag = 0x0001;
constexpr std::int32_t kKnockSpeed = 16;
constexpr std::int32_t kKnockGravity = 4;
constexpr std::uint32_t kBloodShape = 620;
constexpr std::int32_t kBloodLeast = 4;
constexpr std::uint8_t kMostPractisedStat = 24;
constexpr std::uint32_t kPracticeFull = 649;

// Each call moves the World's generator on, so adding, dropping or reordering draws changes the
// later random results.
std::uint32_t draw(Game& g) { return g.world.rng.next(); }

std::optional<WeaponInfo> weapon_in_hand(const Game& g, ItemNumber holder) {
  const auto held =
      contents::equipped_in_slot(*g.world_data, g.world, holder, contents::kWeaponSlot);
  // Empty both for an empty hand and, below, for a held shape without a weapon record.
  if (!held) return std::nullopt;
  const Item* it = world::find(g.world, *held);
  if (it == nullptr) return std::nullopt;
  return contents::weapon_record(*g.world_data, it->stored.shape);
}

const NpcStats* stats(const Game& g, ItemNumber n) {
  return n < g.npc_stats.size() ? &g.npc_stats[n] : nullptr;
}

std::int32_t strength_of(const Game& g, ItemNumber n, std::int32_t fallback) {
  const NpcStats* s = stats(g, n);
  return s ? s->strength : fallback;
}

std::int32_t dexterity_of(const Game& g, ItemNumber n) {
  const NpcStats* s = stats(g, n);
  return s ? s->dexterity : kDefaultStat;
}

const CreatureType* creature_of(const Game& g, ItemNumber n) {
  const Item* it = world::find(g.world, n);
  return it ? creature_type(it->stored.shape) : nullptr;
}

// r mod n for one draw; n is never 0 here.
std::int32_t roll(Game& g, std::int64_t n) {
  // Widened before the remainder, so that a draw of 2^31 or more does not turn negative.
  return static_cast<std::int32_t>(std::int64_t{draw(g)} % n);
}

std::int32_t avatar_amount(Game& g) {
  const std::int32_t s = strength_of(g, kAvatar, kDefaultStat);
  // The kick is tested first, so a weapon in the hand adds nothing to it. With strength 20 a kick
  // does 4 to 14, or 7 to 17 in kick boots.
  if (actors::last_action(g.world, kAvatar) == kKickAction) {
    const std::int32_t base = wears_kick_boots(g, kAvatar) ? 7 : 4;
    return base + roll(g, s / 2 + 1);
  }
  // With strength 20, a range of 5 and a base of 3 this gives 7 to 12.
  if (const auto weapon = weapon_in_hand(g, kAvatar))
    return roll(g, std::int64_t{weapon->damage_range} + 1) + weapon->damage_base + s / 5;
  // Bare hands with strength 20 do 1 to 11; at strength 0 the divisor is still 1.
  return roll(g, s / 2 + 1) + 1;
}

std::int32_t work_out_amount(Game& g, ItemNumber a) {
  // An attacker that is no actor has no amount of its own, and resolve_hit turns 0 into no damage.
  if (!is_actor(g, a)) return 0;
  if (a == kAvatar) return avatar_amount(g);
  const CreatureType* row = creature_of(g, a);
  if (row == nullptr) return 1;
  const std::int32_t lo = row->damage_low;
  // Keeps the divisor below at 1 or more even if the row's high is under its low: 4 and 9 give 4
  // to 9, while 4 and 2 give 4.
  const std::int32_t hi = std::max<std::int32_t>(row->damage_high, lo);
  return lo + roll(g, hi - lo + 1);
}

std::uint16_t work_out_type(const Game& g, ItemNumber a) {
  if (is_actor(g, a)) {
    if (a == kAvatar) {
      const auto weapon = weapon_in_hand(g, kAvatar);
      return weapon ? weapon->type : 1;
    }
    const CreatureType* row = creature_of(g, a);
    return row ? row->attack_type : 1;
  }
  // A thrown or shot item strikes with its own shape's weapon type.
  const auto record = world::stored_record(g.world, a);
  // Type 0 leaves resolve_hit no bits to work with, so such a blow does nothing.
  if (!record) return 0;
  const auto weapon = contents::weapon_record(*g.world_data, record->shape);
  return weapon ? weapon->type : 0;
}

// The Avatar's stat grows by one once its counter passes full, or by an
// earlier chance that grows with the counter. A draw is taken even when the
// counter gained nothing.
void train(Game& g, std::uint32_t stat, std::uint32_t gain) {
  if (g.npc_stats.size() < 2) return;
  NpcStats& a = g.npc_stats[kAvatar];
  std::uint8_t& value = stat == game::vitals::kStrength ? a.strength : a.dexterity;
  // Practice can raise a stat to 25 and no further.
  if (value > kMostPractisedStat) return;
  std::uint32_t& counter = g.vitals.practice[stat];
  // A loaded counter may hold anything: it stops at the top.
  counter = static_cast<std::uint32_t>(std::min<std::uint64_t>(
      std::uint64_t{counter} + gain, std::numeric_limits<std::uint32_t>::max()));
  // At a counter of 600 the chance is 1 in 50, and at 649 it is certain. The first test also keeps
  // 650 from making the divisor 0.
  if (counter > kPracticeFull || draw(g) % (kPracticeFull + 1 - counter) == 0) {
    counter = 0;
    ++value;
  }
}

// A splash of blood on the Avatar, playing its frames once.
void bleed(Game& g, std::uint64_t direction, std::int32_t e) {
  const Item* avatar = world::find(g.world, kAvatar);
  if (avatar == nullptr) return;
  const bool front = direction < 3;
  const auto first = static_cast<std::uint32_t>(front ? e : 13);
  const std::uint32_t last = front ? 12 : 25;
  const std::int32_t rise = roll(g, 24);
  StoredItem s;
  s.x = avatar->stored.x;
  s.y = avatar->stored.y;
  s.z = world::wrapping_add(avatar->stored.z, rise);
  s.shape = kBloodShape;
  s.frame = first;
  s.flags = itemflag::kTemporary;
  // Asked before the item is added, so that no splash is left in the world without the timer that
  // plays its frames.
  if (!game::timers::timer_room(g.timers)) return;
  const auto n = world::add_item(g.world, *g.world_data, s, true);
  if (!n) return;
  std::uint16_t pid = 0;
  if (g.scripts) pid = procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, 0, 0);
  g.timers.item_timers.push_back(ItemTimer{first, last, first, 1, 1, 0, pid, *n});
}

// Takes the damage off the hit points; false when the actor died of it.
bool wound(Game& g, ItemNumber t, std::uint64_t direction, std::int32_t e, std::uint16_t type) {
  NpcStats& s = g.npc_stats[t];
  // True means the actor lived, not that it was hurt: a blow of 0 or a protected target also ends
  // here.
  if (e <= 0 || s.immortal || s.flag_a0) return true;
  if (e < s.hit_points) {
    s.hit_points = static_cast<std::int16_t>(s.hit_points - e);
    return true;
  }
  // Works once, since the flag is cleared: a fatal blow at strength 20 leaves 40 hit points
  // instead.
  if (s.withstand_death) {
    s.hit_points = static_cast<std::int16_t>(2 * s.strength);
    s.dead = false;
    s.immortal = false;
    s.flag_a0 = false;
    s.withstand_death = false;
    return true;
  }
  die(g, t, direction, type);
  return false;
}

// The item's gotHit event with the attacker; 0 when none started.
std::uint16_t start_got_hit(Game& g, ItemNumber t, ItemNumber a) {
  const Item* it = world::find(g.world, t);
  if (!g.scripts || it == nullptr) return 0;
  ScriptState& s = *g.scripts;
  const std::uint32_t klass = procs::event_class(
      s.archive, t, it->stored, host::type_flag_word(*g.data, it->stored.shape), kGotHit);
  // Stacks hold 16-bit class numbers.
  if (klass > 0xFFFF) return 0;
  const auto offset = usecode::event_offset(s.archive, klass, kGotHit);
  if (!offset) return 0;
  // Numbers go in low byte first: 0x1234 becomes 0x34, 0x12. The attacker is padded with two zero
  // bytes to fill four.
  const std::array<std::uint8_t, 2> self{static_cast<std::uint8_t>(t),
                                         static_cast<std::uint8_t>(t >> 8)};
  const std::array<std::uint8_t, 4> args{static_cast<std::uint8_t>(a),
                                         static_cast<std::uint8_t>(a >> 8), 0, 0};
  return procs::start(s.machine, static_cast<std::uint16_t>(klass), *offset, self, args);
}

void strike_item(Game& g, ItemNumber t, ItemNumber a, std::uint64_t direction) {
  // A script event that starts replaces all the built-in effects below.
  if (start_got_hit(g, t, a) != 0) return;
  const Item* it = world::find(g.world, t);
  if (it == nullptr) return;
  const std::uint32_t shape = it->stored.shape;
  if ((host::type_flag_word(*g.data, shape) >> kExplosiveBit) & 1) {
    // The item is destroyed by the blast, and neighbours struck through damage may be explosive
    // and blast in turn.
    blast(g, t, true, &damage);
    return;
  }
  if (!g.world_data->has_info(shape)) return;
  const ShapeInfo& info = g.world_data->info(shape);
  if (info.family == kBreakableFamily) {
    world::destroy_item(g.world, *g.world_data, t);
  } else if ((info.flags & kFixedShapeFlag) == 0 && info.weight != 0) {
    // A script may hand any 16-bit direction down: only its low three bits
    // name one of the eight.
    const auto step = collision::direction_step(direction & 7);
    // The item flies 16 along each axis of the direction and 16 upward, so a step of 1, -1 gives
    // 16, -16, 16.
    game::push_item(g, t, {kKnockSpeed * step->dx, kKnockSpeed * step->dy, kKnockSpeed},
                    kKnockGravity, std::nullopt);
  }
}

}  // namespace

void damage(Game& g, ItemNumber t, ItemNumber a, std::uint64_t direction, std::int32_t amount,
            std::uint16_t type) {
  // An actor without a stats entry is treated as an item, which keeps the indexing of npc_stats
  // below within range.
  if (t >= g.npc_stats.size() || !is_actor(g, t)) {
    strike_item(g, t, a, direction);
    return;
  }
  // This also spares a changeling lying down, as it is marked dead while it hides.
  if (g.npc_stats[t].dead) return;
  Blow blow{.target = t, .attacker = a, .direction = direction};
  blow.busy = actors::is_animating(g.world, t);
  blow.kick = is_actor(g, a) && actors::last_action(g.world, a) == kKickAction;
  // An amount or type of 0 asks for the attacker's own, so a caller cannot use 0 to mean a
  // harmless blow.
  if (amount == 0) amount = work_out_amount(g, a);
  if (type == 0) type = work_out_type(g, a);
  blow.type = type;
  if (a == kAvatar) {
    // Strength is trained by the amount before any defence, even if the blow then misses: 22 gains
    // 5. Blows on items have returned above and train nothing.
    train(g, game::vitals::kStrength, static_cast<std::uint32_t>(std::max(amount, 0) / 4));
    blow.done = resolve_hit(g, t, kAvatar, amount, type);
    blow.avatar_attacked = true;
  } else {
    blow.done = resolve_hit(g, t, a, amount, type);
  }
  // Blasts strike with attacker 0 and a type that includes a weapon class bit, so it is the test
  // of the attacker that keeps them from drawing blood.
  if (a != 0 && t == kAvatar && blow.done >= kBloodLeast && (type & blow::kWeaponClasses))
    bleed(g, direction, blow.done);
  if (!wound(g, t, direction, blow.done, type)) return;
  react(g, blow);
}

namespace {

struct Stance {
  bool stunned = false;
  bool blocking = false;
};

Stance stance_of(const Game& g, ItemNumber t) {
  // A stunned target does not count as blocking, whatever its last action was.
  if (const NpcStats* s = stats(g, t); s && s->further_word != 0) return {true, false};
  const ActorState* a = world::find_actor(g.world, t);
  const bool blocking = a && a->last_action && (*a->last_action == 59 || *a->last_action == 60);
  return {false, blocking};
}

std::uint16_t defence_flags(const Game& g, ItemNumber t) {
  // The Avatar's defences come from what is worn, those of others from their creature type.
  if (t != kAvatar) return creature_flags(g.world, t);
  const std::vector<ItemNumber> worn = contents::children(g.world, kAvatar);
  return static_cast<std::uint16_t>(contents::worn_flags(g.world, worn, 0));
}

std::int64_t armour_of(const Game& g, ItemNumber t) {
  if (t == kAvatar) return std::max(game::avatar_armour_total(g), 0);
  const CreatureType* row = creature_of(g, t);
  return row ? row->armour : 0;
}

// What is left of the blow after the armour's percentage, a part of a point
// rounded up by chance.
std::int32_t through_armour(Game& g, ItemNumber t, std::int32_t v, std::uint16_t e, bool stunned) {
  // Armour 10 stops 30 percent, 15 against a halving blow and 7 if the target is stunned as well;
  // from armour 34 on the cap of 100 lets nothing through.
  std::int64_t percent = 3 * armour_of(g, t);
  if (e & blow::kHalvesArmour) percent >>= 1;
  if (stunned) percent >>= 1;
  percent = std::min<std::int64_t>(percent, 100);
  const std::int64_t w = std::int64_t{v} * (100 - percent);
  std::int64_t left = w / 100;
  // A blow of 7 against 30 percent leaves 4.9, so 4 or 5. At 100 percent there is no remainder, so
  // roll is not called with 0.
  if (w % 100 != 0) {
    const std::int64_t x = roll(g, 100 - percent);
    if (x >= draw(g) % 100) ++left;
  }
  // Blocking may have taken v below zero before the call.
  return static_cast<std::int32_t>(std::max<std::int64_t>(left, 0));
}

// Whether the blow misses. Large creatures that dodged still take one blow
// in four.
bool dodged(Game& g, ItemNumber t, ItemNumber a, Stance stance) {
  const auto attack_bonus = weapon_in_hand(g, a);
  const std::int64_t attack = dexterity_of(g, a) + (attack_bonus ? attack_bonus->attack_bonus : 0);
  const std::int64_t j = dexterity_of(g, t);
  const auto defence_bonus = weapon_in_hand(g, t);
  const std::int64_t defence =
      (stance.blocking ? j + j / 5 : j) + (defence_bonus ? defence_bonus->defence_bonus : 0);
  if (!stance.stunned) {
    // With attack 20 the mark is 3 to 22, and the defence roll must reach it. A defence of 3 rolls
    // at most 2, so it cannot dodge.
    const std::int64_t o = attack != 0 ? roll(g, attack) + 3 : 3;
    if (defence != 0 && roll(g, defence) >= o) {
      const CreatureType* row = t != kAvatar ? creature_of(g, t) : nullptr;
      const bool large = row && (row->defence_flags & defence::kLarge);
      return !(large && draw(g) % 4 == 0);
    }
  }
  // Being hit is what trains dexterity, even when stunned: defence 18 against attack 15 gains 6,
  // and a weaker defence gains 2.
  if (t == kAvatar)
    train(g, game::vitals::kDexterity,
          static_cast<std::uint32_t>(2 * std::max<std::int64_t>(defence - attack, 1)));
  return false;
}

}  // namespace

std::int32_t resolve_hit(Game& g, ItemNumber t, ItemNumber a, std::int32_t amount,
                         std::uint16_t type) {
  const std::uint16_t d = defence_flags(g, t);
  const Stance stance = stance_of(g, t);
  // The target's defence bits cancel the same bits of the type, except 0x0010, 0x0020 and 0x0080,
  // which no defence removes. Type 0x000C against 0x0004 leaves 0x0008; with nothing left the blow
  // fails.
  const auto e = static_cast<std::uint16_t>(type & (~d | 0x00B0));
  if (e == 0) return 0;
  if ((d & defence::kOnlyMagic) && !(type & blow::kMagic)) return 0;
  if (amount == 0) return 0;
  std::int32_t v = amount;
  // An amount of 1 is halved to 0 here and ends below, unless the blow turns out deadly.
  if ((d & defence::kLarge) && !(e & (blow::kDirect | blow::kHalvesArmour | 0x0002)))
    v = amount / 2;
  bool deadly = false;
  if (e & blow::kDeadly) deadly = draw(g) % 10 == 0;
  // The 255 skips blocking and armour but can still be dodged.
  if (deadly) {
    v = 255;
  } else {
    // A direct blow returns before blocking, armour and dodging are looked at.
    if (v == 0 || (type & blow::kDirect)) return v;
    if (stance.blocking) v -= strength_of(g, t, 0) / 5;
    v = through_armour(g, t, v, e, stance.stunned);
  }
  const bool dodgeable = (type & blow::kWeaponClasses) && !(type & blow::kDirect);
  // Tested last, so a blow that armour stopped entirely neither draws for a dodge nor trains
  // dexterity. Blows from items cannot be dodged.
  if (dodgeable && v != 0 && is_actor(g, a) && dodged(g, t, a, stance)) return 0;
  return v;
}

}  // namespace combat
