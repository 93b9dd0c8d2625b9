#pragma once
// Bodies of the intrinsics that read and change an NPC's statistics and
// flags in the game's stats table: the numbers with their clamps, the
// alignment nibbles, the death, immortality and air-walk flags and feigned
// death. An NPC without a record reads 0 everywhere and ignores every change.

#include <cstdint>

struct IntrinsicCall;

namespace intrinsics {

// Sets or clears the NPC's dead flag. While a hit or another dead flag for
// the NPC waits in the request list, the change is queued behind it, so
// that it lands after the hit is carried out.
void set_dead_flag(IntrinsicCall& call, std::uint16_t npc, std::uint8_t value);

// An alignment as scripts write it: a value below 16 is the nibble itself;
// a larger one carries the nibble in bits 4 to 7 of its low byte.
constexpr std::uint8_t alignment_nibble(std::uint16_t value) {
  const std::uint32_t v = value < 16 ? value : (value & 0xFFu) >> 4;
  return static_cast<std::uint8_t>(v & 0x0F);
}

namespace actor_stats {

std::int32_t get_hp(IntrinsicCall& call);
std::int32_t set_hp(IntrinsicCall& call);
std::int32_t get_mana(IntrinsicCall& call);
std::int32_t set_mana(IntrinsicCall& call);
std::int32_t get_str(IntrinsicCall& call);
std::int32_t set_str(IntrinsicCall& call);
std::int32_t get_dex(IntrinsicCall& call);
std::int32_t set_dex(IntrinsicCall& call);
std::int32_t get_int(IntrinsicCall& call);
std::int32_t set_int(IntrinsicCall& call);
std::int32_t get_alignment(IntrinsicCall& call);
std::int32_t set_alignment(IntrinsicCall& call);
std::int32_t get_enemy_alignment(IntrinsicCall& call);
std::int32_t set_enemy_alignment(IntrinsicCall& call);
std::int32_t is_enemy(IntrinsicCall& call);

std::int32_t is_immortal(IntrinsicCall& call);
std::int32_t set_immortal(IntrinsicCall& call);
std::int32_t clr_immortal(IntrinsicCall& call);
std::int32_t is_withstand_death(IntrinsicCall& call);
std::int32_t set_withstand_death(IntrinsicCall& call);
std::int32_t clr_withstand_death(IntrinsicCall& call);
std::int32_t get_air_walk(IntrinsicCall& call);
std::int32_t set_air_walk(IntrinsicCall& call);

std::int32_t is_feign_death(IntrinsicCall& call);
// Starts the actor's action 14 and counts the feint from the animation's
// length; nothing for an actor already feigning.
std::int32_t set_feign_death(IntrinsicCall& call);
std::int32_t clr_feign_death(IntrinsicCall& call);
// Numbers that are no NPC count as dead.
std::int32_t is_dead(IntrinsicCall& call);
std::int32_t set_dead(IntrinsicCall& call);
std::int32_t clr_dead(IntrinsicCall& call);

}  // namespace actor_stats
}  // namespace intrinsics
