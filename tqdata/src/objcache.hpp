#pragma once
// The object cache: GAMEDAT/ITEMCACH.DAT entry 0, 9,216 slots (0-255 NPCs,
// 256-9,215 items) held as ten parallel little-endian arrays:
//
//   0x00000 u16  first word   world: x      contained: parent object
//   0x04800 u16  second word  world: y      contained: low byte x, high byte y
//   0x09000 u8   z
//   0x0B400 u16  shape (0 = free slot)
//   0x0FC00 u8   frame, low 8 bits
//   0x12000 u16  flags (0x0008 = contained form)
//   0x16800 u16  quality
//   0x1B000 u8   npc_array
//   0x1D400 u8   map_array (an NPC slot: the map it is on)
//   0x1F800 u16  link: next slot of a block chain or free list, 0 ends it
//
// The cache index, entry 1 (16,406 bytes, u16 throughout):
//
//   0      map            2  fast_bounds[4]
//   10     block_heads[4096], block (x >> 9) * 64 + (y >> 9)
//   8202   block_marks[4096]
//   16394  item and NPC free counts, heads and tails
//
// Every accessor works on the bytes in place and checks each element it
// touches against the length it is given.

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/error.hpp"
#include "tqdata/src/map.hpp"
#include "tqdata/src/npc.hpp"

// ITEMCACH.DAT entry 0 and entry 1, read and written in place.
using ObjectCache = Bytes;
using CacheIndex = Bytes;

// An NPC slot as a StoredItem, with the map it is on.
struct NpcRecord {
  std::uint8_t map = 0;
  StoredItem item;

  bool operator==(const NpcRecord&) const = default;
};

struct CachedItems {
  std::vector<CachedItem> items;    // in chain visiting order
  std::bitset<4096> cached_blocks;  // block (x >> 9) * 64 + (y >> 9)
  std::uint16_t map = 0;

  bool block_cached(std::int32_t x, std::int32_t y) const;
};

namespace map {

constexpr std::size_t kCacheSlots = 9216;
constexpr std::size_t kNpcSlots = 256;
constexpr std::size_t kLastItemSlot = 9215;
constexpr std::size_t kCacheSize = 0x24000;

constexpr std::size_t kFirstWordArray = 0x00000;
constexpr std::size_t kSecondWordArray = 0x04800;
constexpr std::size_t kZArray = 0x09000;
constexpr std::size_t kShapeArray = 0x0B400;
constexpr std::size_t kFrameArray = 0x0FC00;
constexpr std::size_t kFlagsArray = 0x12000;
constexpr std::size_t kQualityArray = 0x16800;
constexpr std::size_t kNpcArrayArray = 0x1B000;
constexpr std::size_t kMapArrayArray = 0x1D400;
constexpr std::size_t kLinkArray = 0x1F800;

constexpr std::uint16_t kContainedFlag = 0x0008;
constexpr std::uint16_t kReusableFlags = 0x0880;
constexpr std::uint16_t kFastAreaFlag = 0x2000;

constexpr std::size_t kIndexSize = 16406;
constexpr std::size_t kIndexHeads = 10;
constexpr std::size_t kIndexMarks = 8202;
constexpr std::size_t kIndexGridEnd = 16394;
constexpr std::size_t kBlocks = 4096;
constexpr std::int32_t kGridSide = 64;  // blocks of 512 units along each axis

// The grid index of the 512-unit block that holds the point (bx * 64 + by),
// none outside the grid.
std::optional<std::uint16_t> block_of(std::int32_t x, std::int32_t y);
// Whether block (bx, by) lies in the fast area that the grid records around
// the Avatar's block (ax, ay): within 7 along x + y and 3 along x - y.
bool in_fast_bounds(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by);
constexpr std::size_t kItemFreeCount = 16394;
constexpr std::size_t kNpcFreeCount = 16396;
constexpr std::size_t kItemFreeHead = 16398;
constexpr std::size_t kNpcFreeHead = 16400;
constexpr std::size_t kItemFreeTail = 16402;
constexpr std::size_t kNpcFreeTail = 16404;

// Readers: nothing when the slot is out of range, free or not all there.
std::optional<NpcRecord> npc_record(ByteView cache, ByteView npcs, std::size_t n);
std::optional<NpcRecord> avatar_record(ByteView cache, ByteView npcs);
std::optional<NpcRecord> npc_entry(ByteView cache, std::size_t n);
bool slot_is_free(ByteView cache, std::size_t n);
std::optional<ContainedItem> contained_slot(ByteView cache, std::size_t n);

// Writers fail, leaving the cache unchanged, when the slot is out of their
// range or the cache too short for what they write.
DataResult<Unit> store_npc(MutableByteView cache, std::size_t n, const StoredItem& item,
                           std::uint8_t map);
DataResult<Unit> store_item(MutableByteView cache, std::size_t n, const StoredItem& item,
                            std::uint16_t link);
DataResult<Unit> store_contained_item(MutableByteView cache, std::size_t n, std::uint16_t parent,
                                      const StoredItem& item);
DataResult<Unit> free_item(MutableByteView cache, std::size_t n);
DataResult<Unit> clear_slot(MutableByteView cache, std::size_t n);
DataResult<Unit> set_link(MutableByteView cache, std::size_t n, std::uint16_t value);

// Walks over the block chains and slots. Every chain ends at 0, at a link
// past the last slot, or at a slot any chain visited before.
std::optional<CachedItems> cached_items(ByteView cache, ByteView index);
std::vector<std::uint16_t> collect_links(ByteView cache, ByteView index);
std::vector<ContainedItem> contained_items(ByteView cache);
DataResult<Unit> purge_free_items(MutableByteView cache, ByteView index);
// Writes the map, the fast-area bounds around block (bx, by), the heads
// and their marks.
DataResult<Unit> init_grid(MutableByteView index, std::uint16_t map, std::int32_t bx,
                           std::int32_t by, std::span<const std::uint16_t> heads);

}  // namespace map
