/*
 * Turns a map's runs of 16-byte records into items and back. Reading starts with group_records,
 * which splits a run into top-level items and keeps what lies inside them as raw bytes;
 * expand_globs builds on it, and parse_contained unpacks such raw bytes. Writing goes through the
 * two record packers and serialise_contents, which turns a list of slots and parents into a run
 * marked with depths. Nothing is remembered between calls: the shape table and the globs are
 * passed in.
 */
#include "tqdata/src/map.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>
#include <optional>

namespace map {

namespace {

std::uint8_t clamp_byte(std::int64_t v) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}
// Values outside the field saturate instead of wrapping: -5 is stored as 0 and 70000 as 65535.
std::uint16_t clamp_word(std::int64_t v) {
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 0, 65535));
}

// Bytes 4 to 15, which both record forms share.
void pack_common(std::uint8_t* r, const StoredItem& item) {
  // Shape and frame keep only their low 16 and 8 bits, unlike the clamped coordinates. The item's
  // npc number has no place in a record, so it does not survive a round trip.
  bytes::store_u16(r + 5, static_cast<std::uint16_t>(item.shape));
  r[7] = static_cast<std::uint8_t>(item.frame);
  bytes::store_u16(r + 8, item.flags);
  bytes::store_u16(r + 10, item.quality);
  r[12] = item.npc_array;
  r[13] = item.map_array;
  bytes::store_u16(r + 14, item.link);
}

// A record can name any 16-bit shape, so one beyond the table reads as family 0 rather than
// indexing past the end.
std::uint8_t family_of(const std::vector<ShapeInfo>& infos, std::uint32_t shape) {
  return shape < infos.size() ? infos[shape].family : 0;
}

std::int32_t member_coordinate(std::int32_t egg, std::uint8_t offset) {
  // Clearing the low 9 bits gives the start of the egg's 512-unit block, so the egg's place within
  // the block does not matter. An egg at 1300 with offset 10 gives 1024 + 20 + 1 = 1045; the
  // largest offset, 255, adds 511 and stays in the block.
  return (egg & ~0x1FF) + 2 * offset + 1;
}

// The result points into `globs`, so it holds only while that vector is unchanged.
const Glob* glob_of(const StoredItem& egg, const std::vector<Glob>& globs,
                    const std::vector<ShapeInfo>& infos) {
  if (family_of(infos, egg.shape) != family::kGlobEgg || egg.quality >= globs.size())
    return nullptr;
  return &globs[egg.quality];
}

// The number of items after expansion; nothing past kMaxMapItems once a glob
// adds members.
std::optional<std::size_t> expanded_count(const std::vector<MapItem>& grouped,
                                          const std::vector<Glob>& globs,
                                          const std::vector<ShapeInfo>& infos) {
  std::size_t total = grouped.size();
  for (const MapItem& item : grouped) {
    const Glob* glob = glob_of(item.item, globs, infos);
    if (glob == nullptr || glob->members.empty()) continue;
    // The first test keeps the subtraction from wrapping. With a total of 65000, a glob of 280
    // members still fits and one of 281 is refused.
    if (glob->members.size() > kMaxMapItems || total > kMaxMapItems - glob->members.size())
      return std::nullopt;
    total += glob->members.size();
  }
  return total;
}

}  // namespace

Glob parse_glob(ByteView entry) {
  Glob glob;
  const auto count = bytes::u16_at(entry, 0);
  if (!count) return glob;
  // The stated count is cut to the whole members present: a 16-byte entry that claims 5 yields (16
  // - 2) / 6 = 2.
  const std::size_t members = std::min<std::size_t>(*count, (entry.size() - 2) / kGlobMemberSize);
  glob.members.reserve(members);
  for (std::size_t i = 0; i < members; ++i) {
    const std::uint8_t* m = entry.data() + 2 + i * kGlobMemberSize;
    glob.members.push_back({m[0], m[1], m[2], bytes::load_u16(m + 3), m[5]});
  }
  return glob;
}

std::vector<Glob> parse_globs(const FlexArchive& archive) {
  std::vector<Glob> globs;
  globs.reserve(archive.count());
  for (std::size_t i = 0; i < archive.count(); ++i) {
    const auto entry = flex::entry(archive, i);
    // An absent entry still takes its place, because an egg's quality is used as an index into
    // this list.
    globs.push_back(entry ? parse_glob(*entry) : Glob{});
  }
  return globs;
}

StoredItem unpack_item_record(const std::uint8_t* r) {
  StoredItem item;
  item.x = bytes::load_u16(r);
  item.y = bytes::load_u16(r + 2);
  item.z = r[4];
  item.shape = bytes::load_u16(r + 5);
  item.frame = r[7];
  item.flags = bytes::load_u16(r + 8);
  item.quality = bytes::load_u16(r + 10);
  item.npc_array = r[12];
  item.map_array = r[13];
  item.link = bytes::load_u16(r + 14);
  return item;
}

std::vector<MapItem> group_records(ByteView entry, const std::vector<ShapeInfo>& infos) {
  std::vector<MapItem> items;
  const std::size_t count = entry.size() / kRecordSize;
  items.reserve(count);
  std::uint32_t depth = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* r = entry.data() + i * kRecordSize;
    const std::uint16_t first = bytes::load_u16(r);
    // The first record can never be contained: depth is still 0.
    if (first >= 1 && first <= depth) {
      // Taking the record's own depth closes any deeper containers. After a container holding a
      // container, depth is 2; a plain record marked 1 brings it back to 1, and a following record
      // whose first word is 2 is then a top-level item with x = 2.
      depth = first;
      items.back().contents.insert(items.back().contents.end(), r, r + kRecordSize);
    } else {
      depth = 0;
      items.push_back({unpack_item_record(r), {}});
    }
    // The shape sits at the same offset in both forms, so a contained container opens a further
    // level too.
    if (family_of(infos, bytes::load_u16(r + 5)) == family::kContainer) ++depth;
  }
  return items;
}

DataResult<std::vector<MapItem>> expand_globs(ByteView entry, const std::vector<Glob>& globs,
                                              const std::vector<ShapeInfo>& infos) {
  std::vector<MapItem> grouped = group_records(entry, infos);
  if (globs.empty()) return grouped;
  const auto total = expanded_count(grouped, globs, infos);
  if (!total) {
    return fail(DataError::bad(fmt::format("globs expand to more than {} items", kMaxMapItems)));
  }
  std::vector<MapItem> out;
  out.reserve(*total);
  for (MapItem& item : grouped) {
    // This refers into `item`, so the egg must be read before the move below. Eggs lying inside
    // containers stay raw bytes and are not expanded.
    const StoredItem& egg = item.item;
    if (const Glob* glob = glob_of(egg, globs, infos)) {
      for (const GlobMember& m : glob->members) {
        StoredItem member;
        member.x = member_coordinate(egg.x, m.x);
        member.y = member_coordinate(egg.y, m.y);
        member.z = egg.z + m.z;
        member.shape = m.shape;
        member.frame = m.frame;
        member.flags = kGlobMemberFlags;
        out.push_back({member, {}});
      }
    }
    out.push_back(std::move(item));
  }
  return out;
}

std::vector<StoredItem> strip_contents(const std::vector<MapItem>& items) {
  std::vector<StoredItem> out;
  out.reserve(items.size());
  for (const MapItem& item : items) out.push_back(item.item);
  return out;
}

DataResult<std::vector<StoredItem>> items_from_bytes(ByteView entry, const std::vector<Glob>& globs,
                                                     const std::vector<ShapeInfo>& infos) {
  auto items = expand_globs(entry, globs, infos);
  if (!items) return fail(std::move(items).error());
  return strip_contents(*items);
}

std::vector<NestedItem> parse_contained(ByteView bytes) {
  std::vector<NestedItem> out;
  const std::size_t count = bytes.size() / kRecordSize;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* r = bytes.data() + i * kRecordSize;
    NestedItem nested;
    nested.item = unpack_item_record(r);
    // The unpacker has read the first two words as x and y; here the first is the depth and the
    // second holds two one-byte positions, so both are replaced.
    nested.item.x = r[2];
    nested.item.y = r[3];
    nested.depth = std::max<std::uint16_t>(bytes::load_u16(r), 1);
    out.push_back(nested);
  }
  return out;
}

ItemRecord pack_item_record(const StoredItem& item) {
  ItemRecord r{};
  bytes::store_u16(r.data(), clamp_word(item.x));
  bytes::store_u16(r.data() + 2, clamp_word(item.y));
  r[4] = clamp_byte(item.z);
  pack_common(r.data(), item);
  return r;
}

ItemRecord pack_contained_record(const StoredItem& item, std::uint32_t depth) {
  ItemRecord r{};
  bytes::store_u16(r.data(), clamp_word(depth));
  r[2] = clamp_byte(item.x);
  r[3] = clamp_byte(item.y);
  r[4] = clamp_byte(item.z);
  pack_common(r.data(), item);
  return r;
}

Bytes serialise_contents(const std::vector<ContainedItem>& items, std::uint16_t root) {
  // Positions of the items sorted by parent, list order kept within a parent,
  // so each item's children are one contiguous run.
  std::vector<std::uint32_t> order(items.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return items[a].parent < items[b].parent;
  });
  // For a parent without children this is where its run would be, possibly the end of `order`, so
  // the caller must check both the bound and the parent.
  const auto children_of = [&](std::uint16_t parent) {
    const auto first =
        std::lower_bound(order.begin(), order.end(), parent,
                         [&](std::uint32_t at, std::uint16_t p) { return items[at].parent < p; });
    return static_cast<std::size_t>(first - order.begin());
  };

  // An explicit stack in place of recursion: the depth comes from the data.
  struct Frame {
    std::uint16_t parent;
    std::size_t next;  // position in `order` of the next child to look at
  };
  // Marking slots, the root included, keeps a loop of parents from running forever and writes a
  // repeated slot once. Items that do not hang below the root are never reached.
  std::vector<bool> visited(65536, false);
  visited[root] = true;
  std::vector<Frame> stack{{root, children_of(root)}};
  Bytes out;
  while (!stack.empty()) {
    Frame& top = stack.back();
    const std::uint16_t parent = top.parent;
    while (top.next < order.size() && items[order[top.next]].parent == parent &&
           visited[items[order[top.next]].slot]) {
      ++top.next;
    }
    if (top.next == order.size() || items[order[top.next]].parent != parent) {
      stack.pop_back();
      continue;
    }
    // `next` has to advance before the push below, which may move the stack's storage and leave
    // `top` dangling.
    const ContainedItem& child = items[order[top.next++]];
    visited[child.slot] = true;
    // The stack still ends at the child's parent here, so its size is the child's depth: 1
    // directly under the root, 2 for an item inside that one.
    const ItemRecord record =
        pack_contained_record(child.item, static_cast<std::uint32_t>(stack.size()));
    out.insert(out.end(), record.begin(), record.end());
    stack.push_back({child.slot, children_of(child.slot)});
  }
  return out;
}

}  // namespace map
