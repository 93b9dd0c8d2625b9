/*
 * Reads and edits an object cache stored as parallel arrays, where slot n's fields are spread over
 * ten arrays, together with an index that holds the head of a linked chain for each map block. Low
 * slots belong to NPCs and the rest to items; a shape of 0 marks a slot as empty. Items lying on
 * the map are found by following the chains, contained ones by scanning all item slots for a flag.
 * The first two words of a slot mean x and y for the former, but parent and packed position for
 * the latter. The buffers belong to the caller, and the writers check slot and size before storing
 * anything.
 */
#include "tqdata/src/objcache.hpp"

#include <algorithm>
#include <cstdlib>

bool CachedItems::block_cached(std::int32_t x, std::int32_t y) const {
  // A position outside the grid has no block and counts as not cached.
  const auto block = map::block_of(x, y);
  return block && cached_blocks.test(*block);
}

namespace map {

std::optional<std::uint16_t> block_of(std::int32_t x, std::int32_t y) {
  // A block is 512 units wide. The shift keeps the sign, so negative coordinates give a negative
  // block and are rejected below. For x = 1024 and y = 512 the block is 2 * kGridSide + 1.
  const std::int32_t bx = x >> 9;
  const std::int32_t by = y >> 9;
  if (bx < 0 || bx >= kGridSide || by < 0 || by >= kGridSide) return std::nullopt;
  return static_cast<std::uint16_t>(bx * kGridSide + by);
}

bool in_fast_bounds(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
  // The area is a rectangle along the diagonals, measured by the sum and difference of the
  // coordinates. From (0, 0), (5, 2) is inside with sum 7 and difference 3, while (4, 4) is
  // outside with sum 8. The 64-bit arithmetic keeps extreme inputs from overflowing.
  const std::int64_t sum = std::int64_t{bx} + by - (std::int64_t{ax} + ay);
  const std::int64_t diff = std::int64_t{bx} - by - (std::int64_t{ax} - ay);
  return std::abs(sum) <= 7 && std::abs(diff) <= 3;
}

namespace {

// The arrays in layout order with their element widths.
struct Array {
  std::size_t offset;
  std::size_t width;
};
// zero_slot relies on this table being complete: an array left out would keep its old value in a
// cleared slot.
constexpr Array kArrays[] = {{kFirstWordArray, 2}, {kSecondWordArray, 2}, {kZArray, 1},
                             {kShapeArray, 2},     {kFrameArray, 1},      {kFlagsArray, 2},
                             {kQualityArray, 2},   {kNpcArrayArray, 1},   {kMapArrayArray, 1},
                             {kLinkArray, 2}};

std::uint16_t word(ByteView v, std::size_t array, std::size_t n) {
  return bytes::load_u16(v.data() + array + 2 * n);
}
std::uint8_t byte(ByteView v, std::size_t array, std::size_t n) { return v[array + n]; }
void put_word(MutableByteView v, std::size_t array, std::size_t n, std::uint16_t value) {
  bytes::store_u16(v.data() + array + 2 * n, value);
}
void put_byte(MutableByteView v, std::size_t array, std::size_t n, std::uint8_t value) {
  v[array + n] = value;
}

std::uint8_t clamp_byte(std::int64_t v) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}
std::uint16_t clamp_word(std::int64_t v) {
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 0, 65535));
}

// Whether every element of slot n up to and including its link lies inside.
bool link_inside(ByteView cache, std::size_t n) {
  // The slot test comes first, which also keeps 2 * n from overflowing. A cache cut off within the
  // link array still passes for the slots whose link is present.
  return n < kCacheSlots && kLinkArray + 2 * n + 2 <= cache.size();
}

// The fields the arrays share in both forms: z, shape, frame, flags,
// quality and the two extra bytes.
StoredItem read_common(ByteView cache, std::size_t n) {
  // x, y and link are left for the caller to fill, because the first two words depend on the kind
  // of slot.
  StoredItem item;
  item.z = byte(cache, kZArray, n);
  item.shape = word(cache, kShapeArray, n);
  item.frame = byte(cache, kFrameArray, n);
  item.flags = word(cache, kFlagsArray, n);
  item.quality = word(cache, kQualityArray, n);
  item.npc_array = byte(cache, kNpcArrayArray, n);
  item.map_array = byte(cache, kMapArrayArray, n);
  return item;
}

// Leaves the first two words, the map byte and the link to the caller. The frame keeps only its
// low 8 bits here, so 0x105 is stored as 0x05.
void write_common(MutableByteView cache, std::size_t n, const StoredItem& item) {
  put_byte(cache, kZArray, n, clamp_byte(item.z));
  put_word(cache, kShapeArray, n, static_cast<std::uint16_t>(item.shape));
  put_byte(cache, kFrameArray, n, static_cast<std::uint8_t>(item.frame));
  put_word(cache, kFlagsArray, n, item.flags);
  put_word(cache, kQualityArray, n, item.quality);
  put_byte(cache, kNpcArrayArray, n, item.npc_array);
}

DataResult<Unit> check_item_slot(std::size_t n) {
  if (n < kNpcSlots || n > kLastItemSlot) return fail(DataError::bad("item slot out of range"));
  return Unit{};
}

DataResult<Unit> cache_too_short() { return fail(DataError::bad("object cache too short")); }

void zero_slot(MutableByteView cache, std::size_t n) {
  for (const Array& a : kArrays) {
    // The element index is scaled by the width: for slot 10 this clears bytes 20 and 21 of a word
    // array, but byte 10 of a byte array.
    std::fill_n(cache.begin() + static_cast<std::ptrdiff_t>(a.offset + a.width * n), a.width, 0);
  }
}

}  // namespace

std::optional<NpcRecord> npc_entry(ByteView cache, std::size_t n) {
  // For an NPC the map byte is the map it stands on, and the item's npc field takes the slot
  // number.
  if (n >= kNpcSlots || !link_inside(cache, n)) return std::nullopt;
  if (word(cache, kShapeArray, n) == 0) return std::nullopt;
  NpcRecord record;
  record.map = byte(cache, kMapArrayArray, n);
  record.item = read_common(cache, n);
  record.item.x = word(cache, kFirstWordArray, n);
  record.item.y = word(cache, kSecondWordArray, n);
  record.item.npc = static_cast<std::uint16_t>(n);
  record.item.link = word(cache, kLinkArray, n);
  return record;
}

std::optional<NpcRecord> npc_record(ByteView cache, ByteView npcs, std::size_t n) {
  auto record = npc_entry(cache, n);
  // An NPC at (0, 0) is treated as absent, although npc_entry still returns it.
  if (!record || (record->item.x == 0 && record->item.y == 0)) return std::nullopt;
  // The cache holds the low frame byte and the NPC table the high one: 0x05 and 0x01 combine to
  // 0x105. If the table is too short, the low byte stands alone.
  if (const auto high = npc_frame_high(npcs, n))
    record->item.frame |= static_cast<std::uint32_t>(*high) << 8;
  return record;
}

std::optional<NpcRecord> avatar_record(ByteView cache, ByteView npcs) {
  return npc_record(cache, npcs, 1);
}

bool slot_is_free(ByteView cache, std::size_t n) {
  // Only arrays before the links are read, so the cache need not reach past kLinkArray.
  if (n < kNpcSlots || n >= kLastItemSlot || cache.size() < kLinkArray) return false;
  return word(cache, kShapeArray, n) == 0;
}

std::optional<ContainedItem> contained_slot(ByteView cache, std::size_t n) {
  if (!link_inside(cache, n)) return std::nullopt;
  if (word(cache, kShapeArray, n) == 0 || (word(cache, kFlagsArray, n) & kContainedFlag) == 0)
    return std::nullopt;
  ContainedItem out;
  out.item = read_common(cache, n);
  // The second word packs the position inside the container, y above x: 0x3412 gives x = 0x12 and
  // y = 0x34.
  const std::uint16_t packed = word(cache, kSecondWordArray, n);
  out.item.x = packed & 0xFF;
  out.item.y = packed >> 8;
  // Here link carries the item's own slot number, not the value from the link array.
  out.item.link = static_cast<std::uint16_t>(n);
  out.slot = static_cast<std::uint16_t>(n);
  out.parent = word(cache, kFirstWordArray, n);
  return out;
}

DataResult<Unit> store_npc(MutableByteView cache, std::size_t n, const StoredItem& item,
                           std::uint8_t map) {
  if (n >= kNpcSlots) return fail(DataError::bad("npc slot out of range"));
  // The link is not written, so a cache that ends where the link array begins is enough, and the
  // NPC's place in a block chain stays as it was.
  if (cache.size() < kLinkArray) return cache_too_short();
  put_word(cache, kFirstWordArray, n, clamp_word(item.x));
  put_word(cache, kSecondWordArray, n, clamp_word(item.y));
  write_common(cache, n, item);
  put_byte(cache, kMapArrayArray, n, map);
  return Unit{};
}

DataResult<Unit> store_item(MutableByteView cache, std::size_t n, const StoredItem& item,
                            std::uint16_t link) {
  if (auto range = check_item_slot(n); !range) return range;
  if (cache.size() < kCacheSize) return cache_too_short();
  // Keeps the low 16 bits of each coordinate, whereas store_npc clamps.
  put_word(cache, kFirstWordArray, n, static_cast<std::uint16_t>(item.x));
  put_word(cache, kSecondWordArray, n, static_cast<std::uint16_t>(item.y));
  write_common(cache, n, item);
  put_byte(cache, kMapArrayArray, n, item.map_array);
  put_word(cache, kLinkArray, n, link);
  return Unit{};
}

DataResult<Unit> store_contained_item(MutableByteView cache, std::size_t n, std::uint16_t parent,
                                      const StoredItem& item) {
  if (auto range = check_item_slot(n); !range) return range;
  if (!link_inside(cache, n)) return cache_too_short();
  // The contained flag is not set here. item.flags must already carry it, or contained_slot will
  // not recognise the result. The slot's link is left alone.
  put_word(cache, kFirstWordArray, n, parent);
  put_word(cache, kSecondWordArray, n,
           static_cast<std::uint16_t>(clamp_byte(item.y) << 8 | clamp_byte(item.x)));
  write_common(cache, n, item);
  put_byte(cache, kMapArrayArray, n, item.map_array);
  return Unit{};
}

DataResult<Unit> free_item(MutableByteView cache, std::size_t n) {
  if (auto range = check_item_slot(n); !range) return range;
  if (!link_inside(cache, n)) return cache_too_short();
  // The link survives, so a chain that runs through this slot can still be followed to its end.
  put_word(cache, kShapeArray, n, 0);
  put_word(cache, kFlagsArray, n, 0);
  return Unit{};
}

DataResult<Unit> clear_slot(MutableByteView cache, std::size_t n) {
  if (auto range = check_item_slot(n); !range) return range;
  if (cache.size() < kCacheSize) return cache_too_short();
  // This also zeroes the link, which ends any chain at this slot; items behind it are then no
  // longer reached through it.
  zero_slot(cache, n);
  return Unit{};
}

DataResult<Unit> set_link(MutableByteView cache, std::size_t n, std::uint16_t value) {
  // NPC slots are accepted too, unlike in the item writers, because block chains may run through
  // them.
  if (n >= kCacheSlots) return fail(DataError::bad("cache slot out of range"));
  if (cache.size() < kCacheSize) return cache_too_short();
  put_word(cache, kLinkArray, n, value);
  return Unit{};
}

namespace {

// Follows every block chain from the heads at index byte 10, in block order,
// calling visit(slot) once per slot. The caller has checked that the cache
// is whole and the heads are inside the index.
template <class Visit>
void walk_chains(ByteView cache, ByteView index, Visit visit) {
  // Shared by all chains, so a loop ends the walk of its chain, and a slot reachable from two
  // blocks is visited only for the first. A link of 0 or one above kLastItemSlot also ends a
  // chain.
  std::bitset<kCacheSlots> seen;
  for (std::size_t h = 0; h < kBlocks; ++h) {
    std::size_t slot = bytes::load_u16(index.data() + kIndexHeads + 2 * h);
    while (slot != 0 && slot <= kLastItemSlot && !seen.test(slot)) {
      seen.set(slot);
      visit(slot);
      slot = word(cache, kLinkArray, slot);
    }
  }
}

}  // namespace

std::optional<CachedItems> cached_items(ByteView cache, ByteView index) {
  if (cache.size() < kCacheSize || index.size() < kIndexMarks) return std::nullopt;
  CachedItems out;
  walk_chains(cache, index, [&](std::size_t slot) {
    // NPCs and empty slots are skipped as items, but the walk still goes on through their links.
    if (slot < kNpcSlots || word(cache, kShapeArray, slot) == 0) return;
    CachedItem cached;
    cached.slot = static_cast<std::uint16_t>(slot);
    cached.item = read_common(cache, slot);
    cached.item.x = word(cache, kFirstWordArray, slot);
    cached.item.y = word(cache, kSecondWordArray, slot);
    cached.item.flags &= static_cast<std::uint16_t>(~kFastAreaFlag);
    out.items.push_back(cached);
  });
  // Without a single item there is no result, even if some blocks are marked.
  if (out.items.empty()) return std::nullopt;
  for (std::size_t h = 0; h < kBlocks; ++h) {
    const bool head = bytes::load_u16(index.data() + kIndexHeads + 2 * h) != 0;
    // The size check covers the heads but not the marks, so a mark may be absent; the head then
    // decides alone. A mark without a head records a block that is cached but empty.
    const auto mark = bytes::u16_at(index, kIndexMarks + 2 * h);
    if (head || (mark && *mark != 0)) out.cached_blocks.set(h);
  }
  out.map = bytes::load_u16(index.data());
  return out;
}

std::vector<std::uint16_t> collect_links(ByteView cache, ByteView index) {
  std::vector<std::uint16_t> slots;
  if (cache.size() < kCacheSize || index.size() < kIndexGridEnd) return slots;
  walk_chains(cache, index, [&](std::size_t slot) {
    // Slots with shape 0 are included, unlike in cached_items.
    if (slot >= kNpcSlots) slots.push_back(static_cast<std::uint16_t>(slot));
  });
  return slots;
}

std::vector<ContainedItem> contained_items(ByteView cache) {
  std::vector<ContainedItem> out;
  if (cache.size() < kLinkArray) return out;
  // Counts the whole link entries present, so a truncated cache is scanned as far as it goes. The
  // size check above keeps the subtraction from wrapping.
  const std::size_t end = std::min((cache.size() - kLinkArray) / 2, kCacheSlots);
  for (std::size_t n = kNpcSlots; n < end; ++n) {
    if (auto item = contained_slot(cache, n)) out.push_back(*item);
  }
  return out;
}

DataResult<Unit> purge_free_items(MutableByteView cache, ByteView index) {
  if (cache.size() < kCacheSize) return cache_too_short();
  if (index.size() < kIndexSize) return fail(DataError::bad("cache index too short"));
  std::bitset<kCacheSlots> seen;
  std::size_t slot = bytes::load_u16(index.data() + kItemFreeHead);
  // The lower bound keeps a bad link from zeroing an NPC slot.
  while (slot >= kNpcSlots && slot <= kLastItemSlot && !seen.test(slot)) {
    seen.set(slot);
    // Read before zero_slot, which wipes the link along with the rest.
    const std::size_t next = word(cache, kLinkArray, slot);
    zero_slot(cache, slot);
    slot = next;
  }
  return Unit{};
}

DataResult<Unit> init_grid(MutableByteView index, std::uint16_t map, std::int32_t bx,
                           std::int32_t by, std::span<const std::uint16_t> heads) {
  if (index.size() < kIndexGridEnd) return fail(DataError::bad("cache index too short"));
  if (heads.size() != kBlocks) return fail(DataError::bad("block heads not 4096"));
  const auto bound = [](std::int64_t v) { return static_cast<std::uint16_t>(v); };  // wraps
  // The limits match in_fast_bounds: sum within 7 and difference within 3 of the centre. For bx =
  // 2 and by = 4 they are -1, 13, -5 and 1, stored as 65535, 13, 65531 and 1.
  const std::uint16_t header[5] = {
      map, bound(std::int64_t{bx} + by - 7), bound(std::int64_t{bx} + by + 7),
      bound(std::int64_t{bx} - by - 3), bound(std::int64_t{bx} - by + 3)};
  for (std::size_t i = 0; i < 5; ++i) put_word(index, 0, i, header[i]);
  for (std::size_t h = 0; h < kBlocks; ++h) {
    put_word(index, kIndexHeads, h, heads[h]);
    // Every block with a chain is marked; cached_items reads these marks together with the heads.
    put_word(index, kIndexMarks, h, heads[h] != 0 ? 1 : 0);
  }
  return Unit{};
}

}  // namespace map
