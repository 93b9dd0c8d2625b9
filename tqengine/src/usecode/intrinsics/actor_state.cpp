/*
 * Answers script questions about an actor's state and sets its combat flag, target and equipment.
 * Nearly every function takes the actor from the first argument, passes one question or change to
 * the host and turns the answer into a script number, with 1 and 0 for yes and no. Equipment
 * lookup does more: it walks the actor's contents and compares each worn item's slot with the one
 * asked for.
 */
#include "tqengine/src/usecode/intrinsics/actor_state.hpp"

#include "tqengine/src/usecode/heap.hpp"
#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/intrinsics/calls.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"

namespace intrinsics::actor_state {

namespace {

constexpr std::int32_t kEnemySearch = 2048;
// Bytes needed before the slot index at byte 4 is read.
constexpr std::size_t kSlotBlock = 6;
constexpr std::uint8_t kAnySlotOf529 = 7;
constexpr std::uint32_t kSlotFreeShape = 529;

// The slot number sits in bits 16 to 19 of the type-flag word: 0x54000 gives 5.
std::uint8_t body_slot(std::uint64_t type_flags) {
  return static_cast<std::uint8_t>((type_flags >> 16) & 0x0F);
}

// An item that is merely carried never matches, whatever its shape. Slot 7 also accepts shape 529,
// even when that shape's own flags name another slot.
bool worn_in(IntrinsicCall& call, std::uint16_t item, std::uint8_t slot) {
  const auto r = call.host.item_record(item);
  if (!r || (r->flags & itemflag::kWorn) == 0) return false;
  if (body_slot(call.host.type_flags(r->shape)) == slot) return true;
  return slot == kAnySlotOf529 && r->shape == kSlotFreeShape;
}

}  // namespace

std::int32_t is_busy(IntrinsicCall& call) { return call.host.actor_busy(arg_item(call)) ? 1 : 0; }

std::int32_t are_enemies_near(IntrinsicCall& call) {
  return call.host.enemies_near(arg_item(call), kEnemySearch) ? 1 : 0;
}

std::int32_t is_in_combat(IntrinsicCall& call) {
  return call.host.in_combat(arg_item(call)) ? 1 : 0;
}

std::int32_t set_in_combat(IntrinsicCall& call) {
  call.host.set_in_combat(arg_item(call), true);
  return 0;
}

std::int32_t clr_in_combat(IntrinsicCall& call) {
  call.host.set_in_combat(arg_item(call), false);
  return 0;
}

std::int32_t get_target(IntrinsicCall& call) { return call.host.target_of(arg_item(call)); }

std::int32_t set_target(IntrinsicCall& call) {
  call.host.set_target(arg_item(call), arg_word(call, 4));
  return 0;
}

std::int32_t get_dir(IntrinsicCall& call) { return call.host.actor_dir(arg_item(call)); }

std::int32_t get_last_anim_set(IntrinsicCall& call) { return call.host.anim_of(arg_item(call)); }

std::int32_t get_map(IntrinsicCall& call) {
  const auto r = call.host.item_record(arg_item(call));
  if (!r) return 0;
  // The record's map counts only when it is set and the item is an NPC; everything else is
  // reported on the current map.
  if (r->map_array != 0 && r->npc != 0) return r->map_array;
  return call.host.current_map();
}

std::int32_t get_equip(IntrinsicCall& call) {
  const std::uint16_t n = arg_item(call);
  const std::uint8_t index = call.arguments.size() >= kSlotBlock ? arg_byte(call, 4) : 0;
  // Scripts count slots from 0 and the type flags from 1, so index 6 asks for slot 7. A block too
  // short for the index asks for slot 1.
  const auto slot = static_cast<std::uint8_t>(index + 1);
  // Only items directly inside the actor are seen, and the first match in record order wins.
  for (const std::uint16_t item : call.host.contents(n)) {
    if (worn_in(call, item, slot)) return item;
  }
  return 0;
}

std::int32_t set_equip(IntrinsicCall& call) {
  return call.host.equip(arg_item(call), arg_word(call, 6)) ? 1 : 0;
}

std::int32_t is_avatar_in_combat(IntrinsicCall& call) {
  return call.host.in_combat(kAvatar) ? 1 : 0;
}

std::int32_t set_avatar_in_combat(IntrinsicCall& call) {
  call.host.set_in_combat(kAvatar, true);
  return 0;
}

std::int32_t clr_avatar_in_combat(IntrinsicCall& call) {
  call.host.set_in_combat(kAvatar, false);
  return 0;
}

std::int32_t get_name(IntrinsicCall& call) {
  const std::string& name = call.machine.avatar_name;
  // Each call makes a new heap string, which lives until it is freed or the heap is cleared. A
  // refused allocation gives 0 and leaves its error in the heap.
  return heap::new_string(call.machine.heap, Bytes(name.begin(), name.end()));
}

}  // namespace intrinsics::actor_state
