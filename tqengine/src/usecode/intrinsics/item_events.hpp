#pragma once
// Intrinsics that start usecode events on items (look, use, gotHit,
// enterFastArea, guardianBark) and open and close item windows, with the
// procedure other bodies share: starting an event on an item and running
// it at once, nested inside the calling process.

#include <cstdint>

#include "tqdata/src/bytes.hpp"

struct IntrinsicCall;

namespace intrinsics {

// Usecode event numbers started on items by the item intrinsics.
namespace item_event {
inline constexpr std::uint32_t kLook = 0;
inline constexpr std::uint32_t kUse = 1;
inline constexpr std::uint32_t kHit = 5;
inline constexpr std::uint32_t kGotHit = 6;
inline constexpr std::uint32_t kRelease = 9;
inline constexpr std::uint32_t kEnterFastArea = 15;
inline constexpr std::uint32_t kJustMoved = 18;
inline constexpr std::uint32_t kGuardianBark = 21;
}  // namespace item_event

// Starts the event on the item's class with the item as this and the
// argument bytes, and runs it now when the nesting allows (else at its
// turn). 0 when the item has no record, its class lacks the event or no
// process can start.
std::uint16_t start_event_now(IntrinsicCall& call, std::uint16_t item, std::uint32_t event,
                              ByteView args = {});
// The enterFastArea event, only for an item in the current World that is
// not a dead NPC (asking the host also marks the item).
std::uint16_t enter_fast_area_now(IntrinsicCall& call, std::uint16_t item);

namespace item_events {

std::int32_t look(IntrinsicCall& call);
// An NPC in combat that is not dead is not used.
std::int32_t use(IntrinsicCall& call);
std::int32_t got_hit(IntrinsicCall& call);
std::int32_t enter_fast_area(IntrinsicCall& call);
std::int32_t guardian_bark(IntrinsicCall& call);
std::int32_t open_gump(IntrinsicCall& call);
// Closing a container's window also uses each item inside it whose own
// window is open, which closes that window.
std::int32_t close_gump(IntrinsicCall& call);

}  // namespace item_events
}  // namespace intrinsics
