/*
 * Starts usecode events on items and keeps track of their open windows. The event bodies take the
 * item from the call's argument block and hand it to start_event_now, which finds the item's class
 * and the event's offset in the archive, starts a process there and, if the machine has a nested
 * runner, calls it before returning. The process number goes back to the script, with 0 for no
 * start. The window bodies change the item's record and push a game event instead, and do neither
 * unless room_for_event agrees first.
 */
#include "tqengine/src/usecode/intrinsics/item_events.hpp"

#include <array>

#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/intrinsics/calls.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"
#include "tqengine/src/usecode/intrinsics/queues.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/item.hpp"

namespace intrinsics {

namespace {

constexpr std::uint8_t kContainerFamily = 6;
// The statuses of `npc_dead` under which an NPC in combat is not used:
// alive, or not an NPC the table knows.
constexpr std::uint8_t kAlive = 0;
constexpr std::uint8_t kNoNpc = 2;

// Low byte first, the order in which the event arguments are laid out: 0x1234 gives {0x34, 0x12}.
std::array<std::uint8_t, 2> word_bytes(std::uint16_t w) {
  return {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)};
}

}  // namespace

std::uint16_t start_event_now(IntrinsicCall& call, std::uint16_t item, std::uint32_t event,
                              ByteView args) {
  const auto record = call.host.item_record(item);
  if (!record) return 0;
  const std::uint32_t klass =
      procs::event_class(call.archive, item, *record, call.host.type_flags(record->shape), event);
  // Stacks hold 16-bit class numbers; no archive reaches past them.
  if (klass > 0xFFFF) return 0;
  const auto offset = usecode::event_offset(call.archive, klass, event);
  if (!offset) return 0;
  const auto self = word_bytes(item);
  const std::uint16_t pid =
      procs::start(call.machine, static_cast<std::uint16_t>(klass), *offset, self, args);
  // Without a nested runner the process stays started but has not run yet, so a nonzero result
  // does not prove that the event's code is finished.
  if (pid != 0 && call.machine.run_nested != nullptr) {
    call.machine.run_nested(call.machine, pid, call.host, call.archive);
  }
  return pid;
}

// Bit 0 of the host's answer decides; the other bits are ignored here.
std::uint16_t enter_fast_area_now(IntrinsicCall& call, std::uint16_t item) {
  if ((call.host.event_item(item) & 1) == 0) return 0;
  return start_event_now(call, item, item_event::kEnterFastArea);
}

namespace item_events {

std::int32_t look(IntrinsicCall& call) {
  return start_event_now(call, arg_item(call), item_event::kLook);
}

std::int32_t use(IntrinsicCall& call) {
  const std::uint16_t item = arg_item(call);
  // The combat test covers only numbers below kFirstItemNumber, and the Avatar is exempt from it.
  if (item != kAvatar && item < kFirstItemNumber && call.host.in_combat(item)) {
    const std::uint8_t dead = call.host.npc_dead(item);
    if (dead == kAlive || dead == kNoNpc) return 0;
  }
  return start_event_now(call, item, item_event::kUse);
}

// The event receives four argument bytes, the hitter's word and then the force's.
std::int32_t got_hit(IntrinsicCall& call) {
  const auto hitter = word_bytes(arg_word(call, 4));
  const auto force = word_bytes(arg_word(call, 6));
  const std::array<std::uint8_t, 4> args = {hitter[0], hitter[1], force[0], force[1]};
  return start_event_now(call, arg_item(call), item_event::kGotHit, args);
}

std::int32_t enter_fast_area(IntrinsicCall& call) {
  return enter_fast_area_now(call, arg_item(call));
}

std::int32_t guardian_bark(IntrinsicCall& call) {
  return start_event_now(call, arg_item(call), item_event::kGuardianBark,
                         word_bytes(arg_word(call, 4)));
}

std::int32_t open_gump(IntrinsicCall& call) {
  const std::uint16_t item = arg_item(call);
  if (!call.host.item_record(item) || !room_for_event(call)) return 0;
  change_item_record(call, RecordChange::SetWindowOpen, 0);
  events::push(call.machine.events, GameEvent::OpenGump{item, arg_word(call, 4)});
  return 0;
}

std::int32_t close_gump(IntrinsicCall& call) {
  const std::uint16_t item = arg_item(call);
  const auto record = call.host.item_record(item);
  if (!record || !room_for_event(call)) return 0;
  change_item_record(call, RecordChange::ClearWindowOpen, 0);
  events::push(call.machine.events, GameEvent::CloseGump{item});
  // Reads the record fetched before the clear above, so it tells whether the window was open when
  // the call began.
  const bool was_open = (record->flags & itemflag::kWindowOpen) != 0;
  if (item == kAvatar || !was_open ||
      type_family(call.host.type_flags(record->shape)) != kContainerFamily) {
    return 0;
  }
  for (const std::uint16_t inner : call.host.contents(item)) {
    // Read afresh for each item, because the use events already run in this loop may have changed
    // or removed it.
    const auto own = call.host.item_record(inner);
    if (own && (own->flags & itemflag::kWindowOpen) != 0) {
      start_event_now(call, inner, item_event::kUse);
    }
  }
  return 0;
}

}  // namespace item_events
}  // namespace intrinsics
