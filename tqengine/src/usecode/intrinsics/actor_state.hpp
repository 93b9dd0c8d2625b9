#pragma once
// Bodies of the intrinsics that ask about an actor's state or set its combat
// membership: combat mode and target, enemies near, busy, facing, last
// animation, map, worn equipment, and the Avatar's own rows (combat mode and
// name).

#include <cstdint>

struct IntrinsicCall;

namespace intrinsics::actor_state {

std::int32_t is_busy(IntrinsicCall& call);
std::int32_t are_enemies_near(IntrinsicCall& call);
std::int32_t is_in_combat(IntrinsicCall& call);
std::int32_t set_in_combat(IntrinsicCall& call);
std::int32_t clr_in_combat(IntrinsicCall& call);
std::int32_t get_target(IntrinsicCall& call);
std::int32_t set_target(IntrinsicCall& call);
std::int32_t get_dir(IntrinsicCall& call);
std::int32_t get_last_anim_set(IntrinsicCall& call);
// The map byte of an NPC's record, else the current map.
std::int32_t get_map(IntrinsicCall& call);

// The first worn item in the body slot (slot index + 1); index 6 also
// finds shape 529 wherever it is worn.
std::int32_t get_equip(IntrinsicCall& call);
std::int32_t set_equip(IntrinsicCall& call);

std::int32_t is_avatar_in_combat(IntrinsicCall& call);
std::int32_t set_avatar_in_combat(IntrinsicCall& call);
std::int32_t clr_avatar_in_combat(IntrinsicCall& call);
// A new heap string with the Avatar's name; its id.
std::int32_t get_name(IntrinsicCall& call);

}  // namespace intrinsics::actor_state
