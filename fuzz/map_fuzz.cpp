// Feeds arbitrary bytes to the map record readers, the contents serialiser
// and the object-cache walks.
#include <cstddef>
#include <cstdint>

#include "tqdata/src/map.hpp"
#include "tqdata/src/npc.hpp"
#include "tqdata/src/objcache.hpp"

namespace {

// The family follows the shape number modulo 8: 0, 8 and so on up to 56 are containers, 1, 9 and
// so on up to 57 are glob eggs, and the rest keep the default. The 64 entries match the modulus
// that contents() applies to its shapes.
std::vector<ShapeInfo> infos() {
  std::vector<ShapeInfo> list(64);
  for (std::size_t s = 0; s < list.size(); ++s) {
    if (s % 8 == 0) list[s].family = family::kContainer;
    if (s % 8 == 1) list[s].family = family::kGlobEgg;
  }
  return list;
}

// The same bytes serve as the item records and as both globs, glob 0 read from the whole input and
// glob 1 from its second half. Each expanded item has its contents parsed and repacked before its
// own record is packed.
void records(ByteView data) {
  static const std::vector<ShapeInfo> shapes = infos();
  const std::vector<Glob> globs = {map::parse_glob(data),
                                   map::parse_glob(data.subspan(data.size() / 2))};
  const auto items = map::expand_globs(data, globs, shapes);
  if (!items) return;
  for (const MapItem& item : *items) {
    for (const NestedItem& n : map::parse_contained(item.contents)) {
      (void)map::pack_contained_record(n.item, n.depth);
    }
    (void)map::pack_item_record(item.item);
  }
}

void contents(ByteView data) {
  std::vector<ContainedItem> items;
  // Six bytes make one item, two each for slot, parent and shape, and a shorter tail is ignored.
  // Slots and parents share the range 0 to 63, so duplicate slots, items that are their own parent
  // and loops can all occur.
  for (std::size_t at = 0; at + 6 <= data.size(); at += 6) {
    ContainedItem c;
    c.slot = static_cast<std::uint16_t>(bytes::load_u16(data.data() + at) % 64);
    c.parent = static_cast<std::uint16_t>(bytes::load_u16(data.data() + at + 2) % 64);
    c.item.shape = bytes::load_u16(data.data() + at + 4) % 64;
    items.push_back(c);
  }
  const Bytes out = map::serialise_contents(items, data.empty() ? 0 : data[0] % 64);
  (void)map::group_records(out, infos());
}

// Scatters the input into a full-size cache and index as (place, value)
// pairs, then walks them.
void cache(ByteView data) {
  // Both buffers outlive the call, so they must be zeroed before use; otherwise a result would
  // depend on the inputs run earlier.
  static Bytes cache_bytes(map::kCacheSize);
  static Bytes index_bytes(map::kIndexSize);
  std::fill(cache_bytes.begin(), cache_bytes.end(), 0);
  std::fill(index_bytes.begin(), index_bytes.end(), 0);
  for (std::size_t at = 0; at + 5 <= data.size(); at += 5) {
    // The place has 17 bits, with bit 0 of the third byte on top. Bit 1 of that byte selects the
    // index and bits 2 and 3 the cache array, so 0x04 writes to the shape array.
    const std::uint32_t place = bytes::load_u16(data.data() + at) | (data[at + 2] & 1u) << 16;
    const std::uint16_t value = bytes::load_u16(data.data() + at + 3);
    if (data[at + 2] & 2) {
      // Only the low byte of the value is stored, and the modulus keeps the last index byte at
      // zero.
      index_bytes[place % (map::kIndexSize - 1)] = static_cast<std::uint8_t>(value);
    } else {
      const std::size_t slot = place % map::kCacheSlots;
      const std::size_t arrays[] = {map::kLinkArray + 2 * slot, map::kShapeArray + 2 * slot,
                                    map::kFlagsArray + 2 * slot, map::kFirstWordArray + 2 * slot};
      const std::size_t where = arrays[(data[at + 2] >> 2) % 4];
      cache_bytes[where] = static_cast<std::uint8_t>(value);
      cache_bytes[where + 1] = static_cast<std::uint8_t>(value >> 8);
    }
  }
  (void)map::cached_items(cache_bytes, index_bytes);
  (void)map::collect_links(cache_bytes, index_bytes);
  (void)map::contained_items(cache_bytes);
  (void)map::npc_record(cache_bytes, data, data.empty() ? 1 : data[0]);
  (void)map::load_npc_stats(data);
  (void)map::purge_free_items(cache_bytes, index_bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The selector byte has to exist before it is read. What follows it may be empty, so contents()
  // and cache() check before they read data[0].
  if (size == 0) return 0;
  const ByteView rest(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: records(rest); break;
    case 1: contents(rest); break;
    default: cache(rest); break;
  }
  return 0;
}
