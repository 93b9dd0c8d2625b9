#pragma once
// The record a World keeps for each of its items: its holder, its stored
// fields, its box and a few bytes copied from its shape's information so that
// collision tests, searches and the painter need not look the shape up again.

#include <cstdint>

#include "tqdata/src/map.hpp"

class WorldData;

// 1 to 255 are NPC slots (1 is the Avatar), the same in every map; numbers
// from 256 up are given per World.
using ItemNumber = std::uint16_t;

constexpr ItemNumber kAvatar = 1;
constexpr ItemNumber kFirstNpc = 2;
constexpr ItemNumber kLastNpc = 255;
constexpr ItemNumber kFirstItemNumber = 256;

// Holder kinds: the item lies in the world, lies inside the container
// `parent`, or (any other value) is held by `parent` in another way.
namespace holder {
constexpr std::uint16_t kWorld = 0;
constexpr std::uint16_t kContainer = 1;
}  // namespace holder

struct ItemHolder {
  std::uint16_t kind = holder::kWorld;
  ItemNumber parent = 0;  // meaningful only when kind is not 0

  bool operator==(const ItemHolder&) const = default;
};

// A box in world units; both corners belong to it as each test decides.
struct WorldBox {
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t z0 = 0;
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;
  std::int32_t z1 = 0;

  bool operator==(const WorldBox&) const = default;
};

// Stored flag bits the world model reads or writes.
namespace itemflag {
constexpr std::uint16_t kTemporary = 0x0002;  // a lying item left out of the save
constexpr std::uint16_t kOwned = 0x0004;      // came into the Avatar's possession
constexpr std::uint16_t kContained = 0x0008;
constexpr std::uint16_t kNoVolume = 0x0010;
constexpr std::uint16_t kMirrored = 0x0020;
constexpr std::uint16_t kWindowOpen = 0x0100;  // an item window shows it
constexpr std::uint16_t kWorn = 0x0200;
constexpr std::uint16_t kOffMapNpc = 0x0800;

// The flags with no item window open: a game starts, and a map is entered
// or left, with none open.
constexpr std::uint16_t without_window(std::uint16_t flags) {
  return static_cast<std::uint16_t>(flags & ~kWindowOpen);
}
}  // namespace itemflag

// Holder classes: which save list an item belongs to.
namespace holderclass {
constexpr std::uint8_t kFixed = 0;
constexpr std::uint8_t kNonFixed = 1;
constexpr std::uint8_t kNpc = 2;
}  // namespace holderclass

// The box spans x0..stored.x, y0..stored.y and stored.z..z1: the stored
// position is the corner of greatest x and y and of lowest z.
struct Item {
  ItemHolder holder;
  StoredItem stored;
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t z1 = 0;
  std::int32_t sequence = 0;  // tie-break of the draw and search order
  std::uint8_t flat = 0;
  std::uint8_t walkable = 0;
  std::uint8_t roof = 0;
  std::uint8_t cut_visible = 0;
  std::uint8_t solid = 0;
  std::uint8_t covers = 0;
  std::uint8_t translucent = 0;
  std::uint8_t animated = 0;
  std::uint8_t big = 0;
  std::uint8_t order_flag = 0;
  std::uint8_t solid_only = 0;
  std::uint8_t actor = 0;
  std::uint8_t egg = 0;
  std::uint8_t drawable = 0;
  std::uint8_t family = 0;
  std::uint8_t removed = 0;  // a tombstone: never cleared once set
  std::uint8_t off_map = 0;
  std::uint8_t hatched = 0;
  std::uint8_t fast_area = 0;
  std::uint8_t from_glob = 0;
  std::uint8_t event_mark = 0;  // set by scripts through the host
  std::uint8_t holder_class = holderclass::kNonFixed;

  WorldBox box() const { return {x0, y0, stored.z, stored.x, stored.y, z1}; }
};

namespace world {

// Positions come from scripts and files: box corners and positions derived
// from them wrap rather than overflow.
inline std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The record of a stored item with everything derived from its shape; the
// state bytes keep their starting values for the World to set.
Item make_item(const WorldData& data, const StoredItem& stored);

}  // namespace world

// Every tick walks these records; keep them within a cache line and a bit.
static_assert(sizeof(Item) <= 80, "Item records must stay compact");
