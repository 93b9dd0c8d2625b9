/*
 * Unpacks the 8-byte records of the type flag table in two forms, named fields and whole 64-bit
 * words, with the shape number as the index into either list.
 */
#include "tqdata/src/shapeinfo.hpp"

namespace gamedata {

ShapeInfo unpack_typeflag(const std::uint8_t* b) {
  ShapeInfo info;
  // Bits 4 and 6 of byte 5 move up to flag bits 12 and 13: a byte 5 of 0x50 adds 0x1000 and
  // 0x2000.
  info.flags = static_cast<std::uint16_t>(b[0] | ((b[1] & 0x0F) << 8) | ((b[5] & 0x10) << 8) |
                                          ((b[5] & 0x40) << 7));
  info.family = static_cast<std::uint8_t>(b[1] >> 4);
  info.body_slot = static_cast<std::uint8_t>(b[2] & 0x0F);
  info.x_size = static_cast<std::uint8_t>(b[2] >> 4);
  info.y_size = static_cast<std::uint8_t>(b[3] & 0x0F);
  info.z_size = static_cast<std::uint8_t>(b[3] >> 4);
  info.anim_kind = static_cast<std::uint8_t>(b[4] & 0x0F);
  info.anim_param = static_cast<std::uint8_t>(b[4] >> 4);
  info.anim_period = static_cast<std::uint8_t>(b[5] & 0x0F);
  info.weight = b[6];
  info.volume = b[7];
  return info;
}

std::vector<ShapeInfo> unpack_typeflags(ByteView bytes) {
  std::vector<ShapeInfo> infos;
  infos.reserve(bytes.size() / kTypeFlagRecordSize);
  // The bound tests for a whole record, since unpack_typeflag reads eight bytes unchecked: 20
  // input bytes give two entries.
  for (std::size_t at = 0; at + kTypeFlagRecordSize <= bytes.size(); at += kTypeFlagRecordSize) {
    infos.push_back(unpack_typeflag(bytes.data() + at));
  }
  return infos;
}

std::vector<std::uint64_t> type_words(ByteView bytes) {
  std::vector<std::uint64_t> words;
  words.reserve(bytes.size() / kTypeFlagRecordSize);
  for (std::size_t at = 0; at + kTypeFlagRecordSize <= bytes.size(); at += kTypeFlagRecordSize) {
    const std::uint8_t* p = bytes.data() + at;
    words.push_back(bytes::load_u32(p) |
                    (static_cast<std::uint64_t>(bytes::load_u32(p + 4)) << 32));
  }
  return words;
}

}  // namespace gamedata
