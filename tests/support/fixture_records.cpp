#include "tests/support/fixture_records.hpp"

#include "tests/support/anim_writer.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/map_writer.hpp"
#include "tests/support/objcache_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqengine/src/world/item.hpp"

namespace support {

namespace fs = std::filesystem;
namespace s = fixture_shape;

namespace {

// Past the field's tiles (304 to 319).
constexpr std::size_t kBackpackSlot = 320;

constexpr std::uint16_t u16(std::uint32_t v) { return static_cast<std::uint16_t>(v); }

Bytes fixed_map0() {
  MapEntryWriter w;
  for (std::uint16_t x = 128; x <= 384; x += 128) w.item(x, 128, 0, u16(s::kFloor));
  w.item(400, 64, 0, u16(s::kWall)).item(400, 192, 0, u16(s::kWall), 1);
  w.item(256, 256, 0, u16(s::kChest)).inside(1, 4, 4, u16(s::kCoins), 1, 25);
  w.inside(1, 8, 8, u16(s::kBag)).inside(2, 2, 2, u16(s::kKey), 0, 7);
  w.item(1000, 300, 0, u16(s::kGlobEgg), 0, 0);
  w.item(320, 320, 8, u16(s::kTorch))
      .item(200, 360, 0, u16(s::kFountain))
      .item(420, 300, 0, u16(s::kDoor));
  w.item(700, 700, 0, u16(s::kChest)).inside(1, 6, 6, u16(s::kKey));
  return w.bytes();
}

Bytes fixed_map1() {
  MapEntryWriter w;
  w.item(300, 300, 0, u16(s::kBarrel)).inside(1, 3, 3, u16(s::kArrows), 0, 12);
  w.item(1600, 900, 4, u16(s::kGlobEgg), 0, 1);
  return w.bytes();
}

// A room: three by three floor tiles, walls along its two far sides, its
// furniture and its eggs.
Bytes fixed_map3() {
  MapEntryWriter w;
  w.item(256, 256, 0, u16(s::kTable)).item(300, 200, 0, u16(s::kSignpost));
  for (std::uint16_t y = 128; y <= 384; y += 128) {
    for (std::uint16_t x = 128; x <= 384; x += 128) w.item(x, y, 0, u16(s::kFloor), 2);
  }
  for (std::uint16_t along = 128; along <= 384; along += 128) {
    w.item(32, along, 0, u16(s::kWall));
    w.record({along, 32, 0, u16(s::kWall), 0, itemflag::kMirrored, 0, 0, 0, 0});
  }
  w.item(96, 340, 0, u16(s::kBarrel)).item(340, 96, 0, u16(s::kChest));
  w.item(360, 360, 0, u16(s::kFountain)).item(180, 120, 0, u16(s::kTorch));
  w.item(200, 200, 0, u16(s::kMonsterEgg), 0, 0x0123);
  w.record({300, 330, 0, u16(s::kTeleportEgg), 0, 0, 1, 0x12, 3, 0});
  w.record({150, 200, 0, u16(s::kTeleportEgg), 1, 0, 1, 0, 0, 0});
  w.record({120, 380, 0, u16(s::kTeleportEgg), 0, 0, 9, 0x34, 1, 0});
  return w.bytes();
}

Bytes nonfixed_map0() {
  MapEntryWriter w;
  // The sword lies on the field, up and to the right of the Avatar's start,
  // where a new game sees it and a click reads its book; behind the door it
  // would be hidden from every view.
  w.item(500, 480, 0, u16(s::kSword)).item(310, 210, 0, u16(s::kArmour));
  w.item(330, 230, 0, u16(s::kCoins), 2, 60);
  w.item(350, 250, 0, u16(s::kBag)).inside(1, 1, 1, u16(s::kArrows), 1, 20);
  w.item(1200, 1200, 0, u16(fixture_map::kFirstEggShape), 0, fixture_map::kFirstEggQuality);
  return w.bytes();
}

}  // namespace

Bytes fixture_fixed() {
  FlexWriter flex;
  flex.add(fixed_map0());
  flex.add(fixed_map1());
  flex.add_absent();
  flex.add(fixed_map3());
  return flex.build();
}

Bytes fixture_globs() {
  FlexWriter flex;
  flex.add(glob_entry({{0, 0, 0, u16(s::kFloor), 0},
                       {64, 0, 0, u16(s::kFloor), 0},
                       {0, 64, 0, u16(s::kFloor), 0},
                       {32, 32, 2, u16(s::kMarker), 0}}));
  flex.add(glob_entry({{10, 10, 0, u16(s::kCobweb), 0}, {20, 12, 8, u16(s::kCobweb), 1}}));
  return flex.build();
}

Bytes fixture_nonfixed() {
  FlexWriter flex;
  flex.add(nonfixed_map0());
  flex.add(MapEntryWriter().item(520, 400, 0, u16(s::kKey)).bytes());
  return flex.build();
}

Bytes fixture_itemcache() {
  using namespace fixture_map;
  ObjectCacheWriter w;
  RecordSpec avatar{kAvatarX, kAvatarY, 0, u16(s::kAvatar), 4, 0, 0, 0, 0, 0};
  w.slot(1, avatar);
  w.slot(2, {360, 360, 0, u16(s::kNpc), 2, 0, 0, 0, 0, 0});
  w.slot(3, {400, 420, 0, u16(s::kNpc), 0, 0, 0, 0, 1, 0});
  w.world(300, 700, 700, 0, u16(s::kChest)).world(301, 710, 650, 0, u16(s::kKey), 0, 0x2000);
  // A purse of 25 coins in the chest, for a drag to split; the Avatar's
  // backpack, worn, for the paperdoll to show and the backpack key to open.
  w.slot(302, {300, 5 | (5 << 8), 0, u16(s::kCoins), 0, 0x0008, 25, 0, 0, 0});
  w.contained(kBackpackSlot, 1, 0, 0, u16(s::kBag), 0x0008 | 0x0200);
  // The field the Avatar starts on, so that a new game can walk at once;
  // its tiles head the cached block's chain, so the numbers of the map's
  // other items stay as they were.
  std::size_t n = 304;
  for (std::uint16_t y = 512; y <= 896; y += 128) {
    for (std::uint16_t x = 512; x <= 896; x += 128, ++n) {
      w.world(n, x, y, 0, u16(s::kFloor)).push_block(1, 1, n);
    }
  }
  w.push_block(1, 1, 300).push_block(1, 1, 1).push_block(1, 1, 301);
  w.world(303, 0, 0, 0, u16(s::kMarker), 0, 0x0880);
  w.index_word(0, 0);
  w.index_word(16394, 1).index_word(16398, 303).index_word(16402, 303);
  w.index_word(16396, 1).index_word(16400, 255).index_word(16404, 255);
  return w.archive();
}

Bytes fixture_npcdata() {
  NpcDataWriter w(4);
  NpcSpec avatar;
  avatar.strength = 20;
  avatar.dexterity = 18;
  avatar.intelligence = 16;
  avatar.hit_points = 40;
  avatar.facing = 3;
  avatar.mana = 12;
  avatar.equipment[0] = 0;
  w.npc(1, avatar);
  NpcSpec villager;
  villager.strength = 10;
  villager.dexterity = 10;
  villager.intelligence = 8;
  villager.hit_points = 15;
  villager.alignments = 0x21;
  villager.frame_high = 0;
  w.npc(2, villager);
  villager.flags_b = 0x10;  // dead
  villager.flags_c = 0x10;  // feigning
  w.npc(3, villager);
  return w.archive();
}

Bytes fixture_anim() {
  AnimWriter w;
  // Direction d starts at frame base + d, so every frame lies within the
  // 16 frames of the actor shapes.
  for (std::uint32_t shape : {s::kAvatar, s::kNpc}) {
    w.action(shape, 0, simple_action(1, 0, 0, 0, 1));
    w.action(shape, 1, simple_action(4, 0, 0x0001, 1, 1));
    w.action(shape, 2, simple_action(3, 4, 0x0008, 2, 1));
  }
  for (std::uint32_t a = 0; a < 3; ++a) w.alias(1, a, s::kAvatar, a);
  return w.build();
}

Bytes fixture_overlays() {
  FlexWriter flex;
  const std::size_t frames[] = {1, 4, 3};
  for (std::size_t a = 0; a < 3; ++a) {
    std::vector<OverlaySpec> records;
    for (std::size_t i = 0; i < 2 * 8 * frames[a]; ++i) {
      records.push_back(
          {static_cast<std::int8_t>(i % 7 - 3), static_cast<std::int8_t>(-4), u16(i % 5)});
    }
    flex.add(overlay_entry(records));
  }
  return flex.build();
}

Bytes fixture_exe() {
  return weapon_exe(
      301, {250},
      {{u16(s::kSword), 1, 4, 2, 1, 0, 0, 1, 0}, {u16(s::kArmour), 0, 0, 0, 0, 2, 3, 2, 0}});
}

void write_fixture_records(const fs::path& folder) {
  const fs::path statics = folder / "Static";
  write_file(statics / "Glob.Flx", fixture_globs());
  write_file(statics / "FIXED.DAT", fixture_fixed());
  write_file(statics / "Anim.Dat", fixture_anim());
  write_file(statics / "WPNOVLAY.DAT", fixture_overlays());
  const fs::path gamedat = folder / "GAMEDAT";
  write_file(gamedat / "NONFIXED.DAT", fixture_nonfixed());
  write_file(gamedat / "ItemCach.dat", fixture_itemcache());
  write_file(gamedat / "npcdata.dat", fixture_npcdata());
  write_file(folder / "Tq.Exe", fixture_exe());
}

}  // namespace support
