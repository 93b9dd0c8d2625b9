#pragma once
// Map item records and globs.
//
// STATIC/FIXED.DAT and GAMEDAT/NONFIXED.DAT are Flex archives with one entry
// per map; an entry is a run of 16-byte records, the contents of a container
// following the container:
//
//   off  top-level form       contained form
//   0    u16 x                u16 depth inside the container before it (1 = directly)
//   2    u16 y                u8 x, u8 y inside the container
//   4    u8 z                 (bytes 4-15 are the same in both forms)
//   5    u16 shape
//   7    u8 frame
//   8    u16 flags
//   10   u16 quality          (a glob egg's glob number)
//   12   u8 npc_array
//   13   u8 map_array
//   14   u16 link
//
// The form is decided by position alone: a record whose first word is
// between 1 and the depth the containers before it opened is contained.
//
// STATIC/GLOB.FLX entry: u16 member count, then 6-byte members
//   u8 x offset (2 units), u8 y offset (2 units), u8 z offset, u16 shape, u8 frame

#include <array>
#include <cstdint>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/error.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/shapeinfo.hpp"

// The form in which an item passes between the data formats and the world.
struct StoredItem {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  std::uint32_t shape = 0;
  std::uint32_t frame = 0;
  std::uint16_t flags = 0;
  std::uint16_t quality = 0;
  std::uint16_t npc = 0;   // an NPC's slot number (1-255), else 0
  std::uint16_t link = 0;  // kept and written back unchanged
  std::uint8_t npc_array = 0;
  std::uint8_t map_array = 0;

  bool operator==(const StoredItem&) const = default;
};

// A top-level item and the contained-form records of everything inside it,
// nested to any depth, in file order; unpacked when the world is built.
struct MapItem {
  StoredItem item;
  Bytes contents;

  bool operator==(const MapItem&) const = default;
};

struct GlobMember {
  std::uint8_t x = 0;  // steps of 2 world units inside the egg's 512-unit block
  std::uint8_t y = 0;
  std::uint8_t z = 0;  // added to the egg's z
  std::uint16_t shape = 0;
  std::uint8_t frame = 0;

  bool operator==(const GlobMember&) const = default;
};

struct Glob {
  std::vector<GlobMember> members;

  bool operator==(const Glob&) const = default;
};

// A contained record read back: its depth (0 read as 1) and the item.
struct NestedItem {
  std::uint16_t depth = 1;
  StoredItem item;

  bool operator==(const NestedItem&) const = default;
};

// An object-cache item slot read as an item lying in the world.
struct CachedItem {
  std::uint16_t slot = 0;
  StoredItem item;

  bool operator==(const CachedItem&) const = default;
};

// An object-cache item slot in the contained form: x and y are its two
// position bytes, `parent` the object that holds it.
struct ContainedItem {
  StoredItem item;
  std::uint16_t slot = 0;
  std::uint16_t parent = 0;

  bool operator==(const ContainedItem&) const = default;
};

using ItemRecord = std::array<std::uint8_t, 16>;

namespace map {

constexpr std::size_t kRecordSize = 16;
constexpr std::size_t kGlobMemberSize = 6;
// Flags of the items a glob egg stands for.
constexpr std::uint16_t kGlobMemberFlags = 0x0082;
// The most items one map can hold: its item numbers run from 256 to 65535.
// Glob expansion grows with eggs times members, so a few kilobytes could
// otherwise ask for a hundred million items.
constexpr std::size_t kMaxMapItems = 65536 - 256;

// One glob per archive entry in entry order; an absent entry is empty.
std::vector<Glob> parse_globs(const FlexArchive& archive);
Glob parse_glob(ByteView entry);

// Groups one map entry's records into top-level items with their contents.
std::vector<MapItem> group_records(ByteView entry, const std::vector<ShapeInfo>& infos);
// group_records, then every top-level glob egg preceded by its members.
// Fails with "globs expand to more than 65280 items" when the members and the
// records together would pass kMaxMapItems; checked before anything is made.
DataResult<std::vector<MapItem>> expand_globs(ByteView entry, const std::vector<Glob>& globs,
                                              const std::vector<ShapeInfo>& infos);
std::vector<StoredItem> strip_contents(const std::vector<MapItem>& items);
DataResult<std::vector<StoredItem>> items_from_bytes(ByteView entry, const std::vector<Glob>& globs,
                                                     const std::vector<ShapeInfo>& infos);

StoredItem unpack_item_record(const std::uint8_t* record);
// One per whole 16-byte contained-form record.
std::vector<NestedItem> parse_contained(ByteView bytes);

ItemRecord pack_item_record(const StoredItem& item);
ItemRecord pack_contained_record(const StoredItem& item, std::uint32_t depth);

// The contents of `root` as contained-form records, depth first, each item
// once: the form group_records and the world load read back.
Bytes serialise_contents(const std::vector<ContainedItem>& items, std::uint16_t root);

}  // namespace map
