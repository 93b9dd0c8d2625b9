#include "tests/support/objcache_writer.hpp"

#include "tests/support/flex_writer.hpp"

namespace support {

namespace {

void put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b.at(at) = static_cast<std::uint8_t>(v);
  b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

ObjectCacheWriter::ObjectCacheWriter() : cache_(0x24000, 0), index_(16406, 0) {}

ObjectCacheWriter& ObjectCacheWriter::slot(std::size_t n, const RecordSpec& s) {
  put16(cache_, 0x00000 + 2 * n, s.first);
  put16(cache_, 0x04800 + 2 * n, s.second);
  cache_.at(0x09000 + n) = s.z;
  put16(cache_, 0x0B400 + 2 * n, s.shape);
  cache_.at(0x0FC00 + n) = s.frame;
  put16(cache_, 0x12000 + 2 * n, s.flags);
  put16(cache_, 0x16800 + 2 * n, s.quality);
  cache_.at(0x1B000 + n) = s.npc_array;
  cache_.at(0x1D400 + n) = s.map_array;
  put16(cache_, 0x1F800 + 2 * n, s.link);
  return *this;
}

ObjectCacheWriter& ObjectCacheWriter::world(std::size_t n, std::uint16_t x, std::uint16_t y,
                                            std::uint8_t z, std::uint16_t shape, std::uint8_t frame,
                                            std::uint16_t flags) {
  RecordSpec s;
  s.first = x;
  s.second = y;
  s.z = z;
  s.shape = shape;
  s.frame = frame;
  s.flags = flags;
  return slot(n, s);
}

ObjectCacheWriter& ObjectCacheWriter::contained(std::size_t n, std::uint16_t parent, std::uint8_t x,
                                                std::uint8_t y, std::uint16_t shape,
                                                std::uint16_t flags) {
  RecordSpec s;
  s.first = parent;
  s.second = static_cast<std::uint16_t>(x | (y << 8));
  s.shape = shape;
  s.flags = flags;
  return slot(n, s);
}

ObjectCacheWriter& ObjectCacheWriter::link(std::size_t n, std::uint16_t next) {
  put16(cache_, 0x1F800 + 2 * n, next);
  return *this;
}

ObjectCacheWriter& ObjectCacheWriter::push_block(std::size_t bx, std::size_t by, std::size_t n) {
  const std::size_t h = bx * 64 + by;
  const std::uint16_t old =
      static_cast<std::uint16_t>(index_.at(10 + 2 * h) | (index_.at(11 + 2 * h) << 8));
  link(n, old);
  put16(index_, 10 + 2 * h, static_cast<std::uint16_t>(n));
  put16(index_, 8202 + 2 * h, 1);
  return *this;
}

ObjectCacheWriter& ObjectCacheWriter::index_word(std::size_t offset, std::uint16_t value) {
  put16(index_, offset, value);
  return *this;
}

Bytes ObjectCacheWriter::archive() const {
  FlexWriter flex;
  flex.add(cache_);
  flex.add(index_);
  return flex.build();
}

NpcDataWriter& NpcDataWriter::npc(std::size_t n, const NpcSpec& s) {
  const std::size_t r = n * 49;
  table_.at(r + 0) = s.strength;
  table_.at(r + 1) = s.dexterity;
  table_.at(r + 2) = s.intelligence;
  table_.at(r + 3) = s.hit_points;
  table_.at(r + 4) = s.facing;
  put16(table_, r + 5, s.last_anim);
  table_.at(r + 7) = s.frame_high;
  table_.at(r + 11) = s.alignments;
  table_.at(r + 27) = s.flags_a;
  for (std::size_t i = 0; i < 7; ++i) put16(table_, r + 29 + 2 * i, s.equipment[i]);
  put16(table_, r + 45, s.mana);
  table_.at(r + 47) = s.flags_b;
  table_.at(r + 48) = s.flags_c;
  return *this;
}

Bytes NpcDataWriter::archive() const {
  FlexWriter flex;
  flex.add(table_);
  return flex.build();
}

}  // namespace support
