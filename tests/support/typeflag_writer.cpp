/*
 * Lays out a shape's fields in eight bytes, mostly two 4-bit fields to a byte with the first in
 * the low half, and joins such records end to end in the order given.
 */
#include "tests/support/typeflag_writer.hpp"

namespace support {

Bytes pack_typeflag(const TypeFlagRecord& record) {
  const ShapeInfo& s = record.info;
  const auto nibbles = [](unsigned low, unsigned high) {
    return static_cast<std::uint8_t>((low & 0x0F) | ((high & 0x0F) << 4));
  };
  Bytes out(8, 0);
  out[0] = static_cast<std::uint8_t>(s.flags & 0xFF);
  out[1] = nibbles(s.flags >> 8, s.family);
  out[2] = nibbles(s.body_slot, s.x_size);
  out[3] = nibbles(s.y_size, s.z_size);
  out[4] = nibbles(s.anim_kind, s.anim_param);
  // Flag bit 12 lands in bit 4 and flag bit 13 in bit 6 (13 - 7 = 6).
  out[5] = static_cast<std::uint8_t>((s.anim_period & 0x0F) | ((s.flags >> 8) & 0x10) |
                                     ((s.flags >> 7) & 0x40) | (record.extra_byte5_bits & 0xA0));
  out[6] = s.weight;
  out[7] = s.volume;
  return out;
}

Bytes typeflag_file(const std::vector<TypeFlagRecord>& records) {
  Bytes out;
  for (const auto& r : records) {
    const Bytes packed = pack_typeflag(r);
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

}  // namespace support
