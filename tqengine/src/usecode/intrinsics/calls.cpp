/*
 * Turns the raw argument bytes of a call into numbers, points and item ids, and edits item records
 * on behalf of the intrinsics. The by-value readers all rest on one bounds-checked little-endian
 * loader; the item and point readers first load a script pointer with it and then read the bytes
 * behind that pointer. The record helpers fetch a record from the host, change it and store it
 * back, doing nothing when there is none.
 */
#include "tqengine/src/usecode/intrinsics/calls.hpp"

#include <array>

#include "tqengine/src/usecode/host.hpp"

namespace intrinsics {

namespace {

std::uint32_t arg_bytes(const IntrinsicCall& call, std::size_t at, std::size_t n) {
  // The first test keeps the subtraction from wrapping below zero. A value that only partly fits
  // reads as 0, not as its available bytes: four bytes at offset 4 of a six-byte block give 0.
  if (at > call.arguments.size() || call.arguments.size() - at < n) return 0;
  std::uint32_t v = 0;
  // The lowest byte comes first, so 0x34 followed by 0x12 gives 0x1234.
  for (std::size_t i = 0; i < n; ++i) v |= std::uint32_t{call.arguments[at + i]} << (8 * i);
  return v;
}

}  // namespace

std::uint8_t arg_byte(const IntrinsicCall& call, std::size_t at) {
  return static_cast<std::uint8_t>(arg_bytes(call, at, 1));
}

std::uint16_t arg_word(const IntrinsicCall& call, std::size_t at) {
  return static_cast<std::uint16_t>(arg_bytes(call, at, 2));
}

std::int16_t arg_sword(const IntrinsicCall& call, std::size_t at) {
  return static_cast<std::int16_t>(arg_word(call, at));
}

std::uint32_t arg_dword(const IntrinsicCall& call, std::size_t at) {
  return arg_bytes(call, at, 4);
}

std::uint16_t arg_item(IntrinsicCall& call) {
  // Starts as zero, so bytes the read leaves untouched give item number 0.
  std::array<std::uint8_t, 2> id{};
  read_arg_bytes(call.machine, call.pid, call.stack, arg_dword(call, 0), id);
  return bytes::load_u16(id.data());
}

WorldPoint arg_point(IntrinsicCall& call, std::size_t at) {
  std::array<std::uint8_t, 5> b{};
  read_arg_bytes(call.machine, call.pid, call.stack, arg_dword(call, at), b);
  return {bytes::load_u16(b.data()), bytes::load_u16(b.data() + 2), b[4]};
}

void write_arg_bytes(IntrinsicCall& call, UsecodePointer p, ByteView bytes) {
  write_arg_bytes(call.machine, call.pid, call.stack, p, bytes);
}

std::optional<StoredItem> item_world_position(IntrinsicCall& call, std::uint16_t item) {
  return call.host.item_record(call.host.outermost_container(item).value_or(item));
}

void apply_change(StoredItem& r, RecordChange change, std::uint32_t value) {
  // The two egg ranges share one byte, and this mask keeps a larger value from spilling into the
  // other half.
  const auto low4 = static_cast<std::uint8_t>(value & 0x0F);
  const auto word = static_cast<std::uint16_t>(value);
  switch (change) {
    case RecordChange::EggXRange:
      // Keeps the low half: 0x23 with the value 5 becomes 0x53.
      r.npc_array = static_cast<std::uint8_t>((r.npc_array & 0x0F) | (low4 << 4));
      break;
    case RecordChange::EggYRange:
      r.npc_array = static_cast<std::uint8_t>((r.npc_array & 0xF0) | low4);
      break;
    case RecordChange::SecondExtra: r.map_array = static_cast<std::uint8_t>(value); break;
    // The value is the mask of bits to keep, not of bits to clear.
    case RecordChange::AndFlags: r.flags &= word; break;
    case RecordChange::ClearWindowOpen:
      r.flags &= static_cast<std::uint16_t>(~itemflag::kWindowOpen);
      break;
    case RecordChange::SetWindowOpen: r.flags |= itemflag::kWindowOpen; break;
    case RecordChange::OrFlags: r.flags |= word; break;
    case RecordChange::Quality: r.quality = word; break;
    // Frame and shape take the full 32-bit value, while flags and quality use its low 16 bits.
    case RecordChange::Frame: r.frame = value; break;
    case RecordChange::Shape: r.shape = value; break;
  }
}

void change_item_record(IntrinsicCall& call, RecordChange change, std::uint32_t value) {
  const std::uint16_t item = arg_item(call);
  auto record = call.host.item_record(item);
  if (!record) return;
  apply_change(*record, change, value);
  call.host.set_item_record(item, *record);
}

void change_item_position(IntrinsicCall& call, std::int32_t x, std::int32_t y, std::int32_t z,
                          std::uint8_t map) {
  const std::uint16_t item = arg_item(call);
  auto record = call.host.item_record(item);
  if (!record) return;
  record->x = x;
  record->y = y;
  record->z = z;
  record->map_array = map;
  call.host.set_item_record(item, *record);
}

}  // namespace intrinsics
