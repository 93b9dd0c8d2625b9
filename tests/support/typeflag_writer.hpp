#pragma once
// Packs ShapeInfo records into the 8-byte records of TYPEFLAG.DAT.

#include <cstdint>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/shapeinfo.hpp"

namespace support {

// Type-word bits that ShapeInfo does not carry: bits 5 and 7 of byte 5.
constexpr std::uint8_t kTypeBit45 = 0x20;  // the scripts' explosive test
constexpr std::uint8_t kTypeBit47 = 0x80;

struct TypeFlagRecord {
  ShapeInfo info;
  std::uint8_t extra_byte5_bits = 0;  // kTypeBit45 and kTypeBit47
};

// The record whose unpacking gives `record.info` back (flag bits 14 and 15
// cannot be stored and are dropped).
Bytes pack_typeflag(const TypeFlagRecord& record);
Bytes typeflag_file(const std::vector<TypeFlagRecord>& records);

}  // namespace support
