#include "tests/support/map_writer.hpp"

namespace support {

Bytes record_bytes(const RecordSpec& s) {
  bytes::Writer w;
  w.u16(s.first).u16(s.second).u8(s.z).u16(s.shape).u8(s.frame).u16(s.flags).u16(s.quality);
  w.u8(s.npc_array).u8(s.map_array).u16(s.link);
  return w.take();
}

MapEntryWriter& MapEntryWriter::record(const RecordSpec& spec) {
  const Bytes r = record_bytes(spec);
  out_.insert(out_.end(), r.begin(), r.end());
  return *this;
}

MapEntryWriter& MapEntryWriter::item(std::uint16_t x, std::uint16_t y, std::uint8_t z,
                                     std::uint16_t shape, std::uint8_t frame,
                                     std::uint16_t quality) {
  RecordSpec spec;
  spec.first = x;
  spec.second = y;
  spec.z = z;
  spec.shape = shape;
  spec.frame = frame;
  spec.quality = quality;
  return record(spec);
}

MapEntryWriter& MapEntryWriter::inside(std::uint16_t depth, std::uint8_t x, std::uint8_t y,
                                       std::uint16_t shape, std::uint8_t frame,
                                       std::uint16_t quality) {
  RecordSpec spec;
  spec.first = depth;
  spec.second = static_cast<std::uint16_t>(x | (y << 8));
  spec.shape = shape;
  spec.frame = frame;
  spec.quality = quality;
  return record(spec);
}

MapEntryWriter& MapEntryWriter::raw(ByteView bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  return *this;
}

Bytes glob_entry(const std::vector<GlobSpec>& members, std::optional<std::uint16_t> count) {
  bytes::Writer w;
  w.u16(count.value_or(static_cast<std::uint16_t>(members.size())));
  for (const GlobSpec& m : members) w.u8(m.x).u8(m.y).u8(m.z).u16(m.shape).u8(m.frame);
  return w.take();
}

}  // namespace support
