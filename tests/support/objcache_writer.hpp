#pragma once
// Builds object caches (ITEMCACH.DAT entry 0), cache indexes (entry 1) and
// NPC tables (NPCDATA.DAT entry 0) byte by byte, independently of the
// engine's own writers.

#include <cstdint>

#include "tests/support/map_writer.hpp"
#include "tqdata/src/bytes.hpp"

namespace support {

class ObjectCacheWriter {
 public:
  // A full-size cache and index, all zero.
  ObjectCacheWriter();

  // Slot n's ten elements: `first` and `second` are its two words, the
  // world position or the parent and packed position.
  ObjectCacheWriter& slot(std::size_t n, const RecordSpec& spec);
  ObjectCacheWriter& world(std::size_t n, std::uint16_t x, std::uint16_t y, std::uint8_t z,
                           std::uint16_t shape, std::uint8_t frame = 0, std::uint16_t flags = 0);
  ObjectCacheWriter& contained(std::size_t n, std::uint16_t parent, std::uint8_t x, std::uint8_t y,
                               std::uint16_t shape, std::uint16_t flags = 0x0008);
  ObjectCacheWriter& link(std::size_t n, std::uint16_t next);
  // Puts slot n at the head of block (bx, by)'s chain, linking it to the old
  // head, and marks the block.
  ObjectCacheWriter& push_block(std::size_t bx, std::size_t by, std::size_t n);
  ObjectCacheWriter& index_word(std::size_t offset, std::uint16_t value);

  Bytes& cache() { return cache_; }
  Bytes& index() { return index_; }
  // ITEMCACH.DAT: the cache and the index as entries 0 and 1.
  Bytes archive() const;

 private:
  Bytes cache_;
  Bytes index_;
};

struct NpcSpec {
  std::uint8_t strength = 0;
  std::uint8_t dexterity = 0;
  std::uint8_t intelligence = 0;
  std::uint8_t hit_points = 0;
  std::uint8_t facing = 0;
  std::uint16_t last_anim = 2;
  std::uint8_t frame_high = 0;
  std::uint8_t alignments = 0;
  std::uint8_t flags_a = 0;
  std::uint16_t equipment[7] = {};
  std::uint16_t mana = 0;
  std::uint8_t flags_b = 0;
  std::uint8_t flags_c = 0;
};

class NpcDataWriter {
 public:
  explicit NpcDataWriter(std::size_t records) : table_(records * 49, 0) {}
  NpcDataWriter& npc(std::size_t n, const NpcSpec& spec);
  Bytes& table() { return table_; }
  // NPCDATA.DAT: the table as entry 0.
  Bytes archive() const;

 private:
  Bytes table_;
};

}  // namespace support
