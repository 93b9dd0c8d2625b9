/*
 * Lets scripts read and change fields of an NPC's record, which the host owns. A getter passes the
 * wanted member to one template, and a setter prepares its value from the argument bytes and hands
 * a small edit to a shared fetch, edit and store routine. The dead flag takes its own path,
 * because its change may have to wait in the machine's request list behind earlier ones. Feigning
 * death also starts an animation, and the outcome of that start decides the stored count.
 */
#include "tqengine/src/usecode/intrinsics/actor_stats.hpp"

#include <algorithm>
#include <variant>

#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/intrinsics/calls.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"
#include "tqengine/src/usecode/intrinsics/queues.hpp"
#include "tqengine/src/usecode/requests.hpp"

namespace intrinsics {

namespace {

// Strength, dexterity and intelligence are kept in one byte, so a script's word is cut to this
// before it is narrowed.
constexpr std::uint16_t kMaxStat = 255;
constexpr std::uint32_t kFeignAction = 14;
// The base of the feint count, stored alone when the animation does not start and otherwise added
// to its capped length.
constexpr std::uint32_t kFeignTicks = 900;
constexpr std::uint32_t kLongFeignAnim = 1000;
// Bytes needed before the air-walk flag at byte 4 is read.
constexpr std::size_t kAirWalkBlock = 6;

// One field of the named NPC's record; 0 without a record.
template <auto Field>
std::int32_t get(IntrinsicCall& call) {
  // The cast turns a flag field into 0 or 1, so the same template serves numbers and flags. A
  // result of 0 can therefore mean either a zero field or no record.
  const auto s = call.host.npc_stats(arg_item(call));
  return s ? static_cast<std::int32_t>((*s).*Field) : 0;
}

// The named NPC's record read, changed and stored; nothing without one.
template <class Change>
std::int32_t change(IntrinsicCall& call, Change&& f) {
  const std::uint16_t n = arg_item(call);
  auto s = call.host.npc_stats(n);
  if (!s) return 0;
  f(*s);
  // The edit reaches the game through this store, so a new setter must go through here or make the
  // same call itself.
  call.host.set_npc_stats(n, *s);
  return 0;
}

// The word is unsigned, so a negative number from a script ends at the top of the range: -1
// arrives as 65535 and becomes 255, while 300 also becomes 255 and 40 stays 40.
std::uint8_t clamped(std::uint16_t v) { return static_cast<std::uint8_t>(std::min(v, kMaxStat)); }

// An animation of 40 ticks gives 940, and one of 5000 is cut to 1000 and gives 1900. The cap keeps
// the sum well inside a signed 16-bit count.
std::int16_t feign_count(const AnimOutcome& anim) {
  if (!anim.started) return kFeignTicks;
  const std::uint32_t t = anim.ticks < kLongFeignAnim ? anim.ticks : kLongFeignAnim;
  return static_cast<std::int16_t>(t + kFeignTicks);
}

}  // namespace

void set_dead_flag(IntrinsicCall& call, std::uint16_t npc, std::uint8_t value) {
  const ScriptRequestList& list = call.machine.requests;
  // Checking for a waiting dead flag as well as a hit keeps changes in script order. If a set is
  // queued and a clear follows, the clear queues too; written directly, it would be overtaken by
  // the older set.
  if (list.hit_pending(npc) || list.dead_flag_pending(npc)) {
    queue_request(call, ScriptRequest::SetDead{value, npc});
    return;
  }
  auto s = call.host.npc_stats(npc);
  if (!s) return;
  s->dead = value != 0;
  call.host.set_npc_stats(npc, *s);
}

namespace actor_stats {

std::int32_t get_hp(IntrinsicCall& call) { return get<&NpcStats::hit_points>(call); }
std::int32_t get_mana(IntrinsicCall& call) { return get<&NpcStats::mana>(call); }
std::int32_t get_str(IntrinsicCall& call) { return get<&NpcStats::strength>(call); }
std::int32_t get_dex(IntrinsicCall& call) { return get<&NpcStats::dexterity>(call); }
std::int32_t get_int(IntrinsicCall& call) { return get<&NpcStats::intelligence>(call); }
std::int32_t get_alignment(IntrinsicCall& call) { return get<&NpcStats::alignment>(call); }
std::int32_t get_enemy_alignment(IntrinsicCall& call) {
  return get<&NpcStats::enemy_alignment>(call);
}
std::int32_t is_immortal(IntrinsicCall& call) { return get<&NpcStats::immortal>(call); }
std::int32_t is_withstand_death(IntrinsicCall& call) {
  return get<&NpcStats::withstand_death>(call);
}
std::int32_t get_air_walk(IntrinsicCall& call) { return get<&NpcStats::air_walk>(call); }

std::int32_t set_hp(IntrinsicCall& call) {
  // Taken as a signed word and not clamped, unlike the byte-sized statistics: 65535 is stored as
  // -1.
  const std::int16_t v = arg_sword(call, 4);
  return change(call, [&](NpcStats& s) { s.hit_points = v; });
}
std::int32_t set_mana(IntrinsicCall& call) {
  const std::int16_t v = arg_sword(call, 4);
  return change(call, [&](NpcStats& s) { s.mana = v; });
}
std::int32_t set_str(IntrinsicCall& call) {
  const std::uint8_t v = clamped(arg_word(call, 4));
  return change(call, [&](NpcStats& s) { s.strength = v; });
}
std::int32_t set_dex(IntrinsicCall& call) {
  const std::uint8_t v = clamped(arg_word(call, 4));
  return change(call, [&](NpcStats& s) { s.dexterity = v; });
}
std::int32_t set_int(IntrinsicCall& call) {
  const std::uint8_t v = clamped(arg_word(call, 4));
  return change(call, [&](NpcStats& s) { s.intelligence = v; });
}
std::int32_t set_alignment(IntrinsicCall& call) {
  // Both script forms end up as the same nibble: 3 stays 3, and 0x40 becomes 4.
  const std::uint8_t v = alignment_nibble(arg_word(call, 4));
  return change(call, [&](NpcStats& s) { s.alignment = v; });
}
std::int32_t set_enemy_alignment(IntrinsicCall& call) {
  const std::uint8_t v = alignment_nibble(arg_word(call, 4));
  return change(call, [&](NpcStats& s) { s.enemy_alignment = v; });
}

std::int32_t is_enemy(IntrinsicCall& call) {
  const auto self = call.host.npc_stats(arg_item(call));
  // The second NPC's number is passed by value in bytes 4 and 5, not through a pointer like the
  // first.
  const auto other = call.host.npc_stats(arg_word(call, 4));
  if (!self || !other) return 0;
  // The test runs one way: the first NPC's hostile bits against the second's own alignment.
  // Hostile bits 6 and alignment 2 share bit 1 and give 1, but swapping the two NPCs may give
  // another answer.
  return (self->enemy_alignment & other->alignment) != 0 ? 1 : 0;
}

std::int32_t set_immortal(IntrinsicCall& call) {
  return change(call, [](NpcStats& s) { s.immortal = true; });
}
std::int32_t clr_immortal(IntrinsicCall& call) {
  return change(call, [](NpcStats& s) { s.immortal = false; });
}
std::int32_t set_withstand_death(IntrinsicCall& call) {
  return change(call, [](NpcStats& s) { s.withstand_death = true; });
}
std::int32_t clr_withstand_death(IntrinsicCall& call) {
  return change(call, [](NpcStats& s) { s.withstand_death = false; });
}
std::int32_t set_air_walk(IntrinsicCall& call) {
  // A block of exactly five bytes does contain byte 4, yet it still switches the flag off, because
  // six bytes are required.
  const bool on = call.arguments.size() >= kAirWalkBlock && arg_byte(call, 4) != 0;
  return change(call, [&](NpcStats& s) { s.air_walk = on; });
}

std::int32_t is_feign_death(IntrinsicCall& call) {
  const auto s = call.host.npc_stats(arg_item(call));
  // The field is a count, so it is reduced to 0 or 1 for the script.
  return s && s->feign_death != 0 ? 1 : 0;
}

std::int32_t set_feign_death(IntrinsicCall& call) {
  const std::uint16_t n = arg_item(call);
  // Leaving before the animation call means a repeated request neither restarts the movement nor
  // refreshes the count.
  if (const auto s = call.host.npc_stats(n); s && s->feign_death != 0) return 0;
  const AnimOutcome anim = call.host.actor_anim_start(n, kFeignAction, call.host.actor_dir(n));
  // Read again: starting the animation may have changed the record.
  auto s = call.host.npc_stats(n);
  if (!s) return 0;
  // An animation that fails to start does not cancel the feint; the actor then gets the plain 900.
  s->feign_death = feign_count(anim);
  call.host.set_npc_stats(n, *s);
  return 0;
}

std::int32_t clr_feign_death(IntrinsicCall& call) {
  return change(call, [](NpcStats& s) { s.feign_death = 0; });
}

std::int32_t is_dead(IntrinsicCall& call) {
  const std::uint8_t dead = call.host.npc_dead(arg_item(call));
  // Asks the host directly instead of using the record getter, whose 0 for a missing record would
  // read as alive. Both 1 and 2 count as dead.
  return dead == 1 || dead == 2 ? 1 : 0;
}

std::int32_t set_dead(IntrinsicCall& call) {
  set_dead_flag(call, arg_item(call), 1);
  return 0;
}

std::int32_t clr_dead(IntrinsicCall& call) {
  set_dead_flag(call, arg_item(call), 0);
  return 0;
}

}  // namespace actor_stats
}  // namespace intrinsics
