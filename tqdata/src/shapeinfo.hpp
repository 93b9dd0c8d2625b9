#pragma once
// Shape information: the per-shape properties packed 8 bytes a shape in
// STATIC/TYPEFLAG.DAT.
//
//   byte | bits 0-3              | bits 4-7
//   0    | flag bits 0-3         | flag bits 4-7
//   1    | flag bits 8-11        | family
//   2    | body slot             | x size (32 units)
//   3    | y size (32 units)     | z size (8 units)
//   4    | animation kind        | animation parameter
//   5    | animation period      | bit 4: flag 12; bit 6: flag 13 (5, 7 unpacked)
//   6    | weight
//   7    | volume
//
// The record read as a little-endian 64-bit number is the shape's type word,
// through which scripts test single bits.

#include <cstdint>
#include <vector>

#include "tqdata/src/bytes.hpp"

struct ShapeInfo {
  std::uint16_t flags = 0;
  std::uint8_t family = 0;
  std::uint8_t x_size = 0;
  std::uint8_t y_size = 0;
  std::uint8_t z_size = 0;
  std::uint8_t weight = 0;
  std::uint8_t volume = 0;
  std::uint8_t body_slot = 0;
  std::uint8_t anim_kind = 0;
  std::uint8_t anim_param = 0;
  std::uint8_t anim_period = 0;

  bool operator==(const ShapeInfo&) const = default;
};

// Flag bits of ShapeInfo::flags.
namespace shapeflag {
constexpr std::uint16_t kRoofMap = 1u << 0;
constexpr std::uint16_t kSolid = 1u << 1;
constexpr std::uint16_t kSurfaceA = 1u << 2;
constexpr std::uint16_t kSurfaceB = 1u << 3;
constexpr std::uint16_t kBit4 = 1u << 4;
constexpr std::uint16_t kBit8 = 1u << 8;
constexpr std::uint16_t kRoof = 1u << 10;
constexpr std::uint16_t kTranslucent = 1u << 11;
constexpr std::uint16_t kIgnoredUnlessSolid = 1u << 12;
constexpr std::uint16_t kBit13 = 1u << 13;
}  // namespace shapeflag

// Families of ShapeInfo::family.
namespace family {
constexpr std::uint8_t kQuantity = 2;
constexpr std::uint8_t kGlobEgg = 3;
constexpr std::uint8_t kContainer = 6;
constexpr std::uint8_t kQuantityB = 9;
// Families 3, 4, 7 and 8 are eggs.
constexpr bool is_egg(std::uint8_t f) { return f == 3 || f == 4 || f == 7 || f == 8; }
constexpr bool is_quantity(std::uint8_t f) { return f == kQuantity || f == kQuantityB; }
}  // namespace family

namespace gamedata {

constexpr std::size_t kTypeFlagRecordSize = 8;

// One ShapeInfo per whole 8-byte record; a shorter last piece is ignored.
std::vector<ShapeInfo> unpack_typeflags(ByteView bytes);
// The records as 64-bit type words, one per whole record.
std::vector<std::uint64_t> type_words(ByteView bytes);
ShapeInfo unpack_typeflag(const std::uint8_t* record);

// The shape's record, or all zeros past the end of the list.
inline ShapeInfo shape_info_or_zero(const std::vector<ShapeInfo>& infos, std::uint32_t shape) {
  return shape < infos.size() ? infos[shape] : ShapeInfo{};
}

}  // namespace gamedata
