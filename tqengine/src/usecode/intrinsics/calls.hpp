#pragma once
// What intrinsic bodies share: reading their arguments, writing through
// pointer arguments, an item's position in the world and the read-change-write
// of an item's record.
//
// Arguments are raw little-endian bytes at fixed offsets; one that lies
// wholly or partly past the given bytes reads 0. Most item bodies take a
// script pointer to the item number in bytes 0 to 3.

#include <cstdint>
#include <optional>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/map.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"
#include "tqengine/src/usecode/intrinsics/pointers.hpp"
#include "tqengine/src/world/point.hpp"

namespace intrinsics {

std::uint8_t arg_byte(const IntrinsicCall& call, std::size_t at);
std::uint16_t arg_word(const IntrinsicCall& call, std::size_t at);
std::int16_t arg_sword(const IntrinsicCall& call, std::size_t at);
std::uint32_t arg_dword(const IntrinsicCall& call, std::size_t at);
// The item number that the pointer in bytes 0 to 3 names.
std::uint16_t arg_item(IntrinsicCall& call);

// The five-byte point that scripts keep in their memory (x and y as
// unsigned words, z one byte), read through the pointer at byte `at`.
WorldPoint arg_point(IntrinsicCall& call, std::size_t at);

// Writes through a script pointer into the caller's stack, another
// process's stack or the globals; bytes past the target are dropped.
void write_arg_bytes(IntrinsicCall& call, UsecodePointer p, ByteView bytes);

// The record of the item's outermost container (the item's own when it is
// in none), following at most 32 containers up; none when the host has no
// record for it.
std::optional<StoredItem> item_world_position(IntrinsicCall& call, std::uint16_t item);

// One field of the record of the item named by the first argument, read,
// changed and written back through the host; nothing when it is missing.
enum class RecordChange {
  EggXRange,    // high four bits of the first extra byte
  EggYRange,    // low four bits of the first extra byte
  SecondExtra,  // the second extra byte
  AndFlags,
  ClearWindowOpen,  // flags bit 8
  SetWindowOpen,
  OrFlags,
  Quality,
  Frame,
  Shape,
};
void change_item_record(IntrinsicCall& call, RecordChange change, std::uint32_t value);
// x, y and z, and the second extra byte as the map number.
void change_item_position(IntrinsicCall& call, std::int32_t x, std::int32_t y, std::int32_t z,
                          std::uint8_t map);
// The change applied to a record, for callers that hold the record already.
void apply_change(StoredItem& record, RecordChange change, std::uint32_t value);

}  // namespace intrinsics
