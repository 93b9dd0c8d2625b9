/*
 * Builds the fixture's record files in memory and reads them back through the game's own parsers,
 * so that a writer and its reader are checked against each other. The first test instead compares
 * the files of a written game folder with the builders' bytes. The expected counts come from the
 * layouts in the fixture builders, so a change to a map, the cache or the NPC table there has to
 * be followed here.
 */
#include "tests/support/fixture_records.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/typeflag_writer.hpp"
#include "tqdata/src/anim.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/map.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqdata/src/overlay.hpp"
#include "tqdata/src/shapeinfo.hpp"
#include "tqdata/src/weapons.hpp"

namespace {

namespace fs = std::filesystem;
namespace s = support::fixture_shape;

// The type flag records are indexed by shape number, and copying them in order keeps that, so
// infos[n] describes shape n.
std::vector<ShapeInfo> fixture_infos() {
  std::vector<ShapeInfo> infos;
  for (const auto& r : support::fixture_typeflags()) infos.push_back(r.info);
  return infos;
}

// A failed parse is recorded but does not stop the test; the caller gets an empty archive. Tests
// that dereference an entry of it rely on the parse having worked.
FlexArchive parsed(Bytes bytes) {
  auto archive = flex::parse(std::move(bytes));
  EXPECT_TRUE(archive);
  return archive ? std::move(*archive) : FlexArchive{};
}

// The tests ask for upper-case names while the writer uses mixed case, such as Static/Glob.Flx, so
// this also exercises find_file's matching of names regardless of case.
Bytes read(const fs::path& folder, const char* name) {
  auto path = gamedata::find_file(folder, name);
  EXPECT_TRUE(path) << name;
  auto data =
      path ? gamedata::read_file(*path) : DataResult<Bytes>(fail(DataError::bad("missing")));
  EXPECT_TRUE(data) << name;
  return data ? std::move(*data) : Bytes{};
}

TEST(FixtureRecords, TheGameFolderHoldsEveryRecordFile) {
  support::TempDir dir;
  support::write_fixture_game(dir.path());
  EXPECT_EQ(read(dir.path(), "STATIC/FIXED.DAT"), support::fixture_fixed());
  EXPECT_EQ(read(dir.path(), "STATIC/GLOB.FLX"), support::fixture_globs());
  EXPECT_EQ(read(dir.path(), "STATIC/ANIM.DAT"), support::fixture_anim());
  EXPECT_EQ(read(dir.path(), "STATIC/WPNOVLAY.DAT"), support::fixture_overlays());
  EXPECT_EQ(read(dir.path(), "GAMEDAT/NONFIXED.DAT"), support::fixture_nonfixed());
  EXPECT_EQ(read(dir.path(), "GAMEDAT/ITEMCACH.DAT"), support::fixture_itemcache());
  EXPECT_EQ(read(dir.path(), "GAMEDAT/NPCDATA.DAT"), support::fixture_npcdata());
  EXPECT_EQ(read(dir.path(), "TQ.EXE"), support::fixture_exe());
}

TEST(FixtureRecords, MapZeroHasContainersWithContentsAndAGlob) {
  const FlexArchive fixed = parsed(support::fixture_fixed());
  const auto globs = map::parse_globs(parsed(support::fixture_globs()));
  ASSERT_EQ(globs.size(), 2u);
  // Map 0 has one glob egg, of quality 0, which stands for glob 0. Expanding it puts that glob's
  // four members among the map's items, marked by their flags.
  const auto items = *map::expand_globs(*flex::entry(fixed, 0), globs, fixture_infos());
  std::size_t chests = 0, members = 0;
  for (const MapItem& item : items) {
    if (item.item.shape == s::kChest) {
      ++chests;
      EXPECT_FALSE(item.contents.empty());
    }
    if (item.item.flags == map::kGlobMemberFlags) ++members;
  }
  EXPECT_EQ(chests, 2u);
  EXPECT_EQ(members, globs[0].members.size());
  const auto first_chest = std::find_if(items.begin(), items.end(),
                                        [](const MapItem& m) { return m.item.shape == s::kChest; });
  // The contents come back as one flat list: coins and bag lie at depth 1 and the key at depth 2,
  // which makes 3.
  EXPECT_EQ(map::parse_contained(first_chest->contents).size(), 3u)
      << "coins, bag and the key in the bag";
  EXPECT_FALSE(flex::entry(fixed, 2));
}

TEST(FixtureRecords, CacheHoldsNpcsAndTheCachedBlock) {
  const FlexArchive archive = parsed(support::fixture_itemcache());
  const ByteView cache = *flex::entry(archive, 0);
  const ByteView index = *flex::entry(archive, 1);
  const FlexArchive npcs = parsed(support::fixture_npcdata());
  const ByteView table = *flex::entry(npcs, 0);
  const auto avatar = map::avatar_record(cache, table);
  ASSERT_TRUE(avatar);
  EXPECT_EQ(avatar->item.shape, s::kAvatar);
  EXPECT_EQ(avatar->map, 0);
  // Slot 3 is the villager whose record carries map 1, while the Avatar's carries 0.
  EXPECT_EQ(map::npc_record(cache, table, 3)->map, 1);
  const auto cached = map::cached_items(cache, index);
  ASSERT_TRUE(cached);
  // The tiles run from 512 to 896 in steps of 128 both ways, 4 x 4 = 16, plus slots 300 and 301.
  // The Avatar in slot 1 is on the same block chain but is not counted.
  EXPECT_EQ(cached->items.size(), 18u);  // the chest, the key and the 16 tiles of the field
  const auto contained = map::contained_items(cache);
  ASSERT_EQ(contained.size(), 2u) << "the chest's purse and the Avatar's backpack";
  // The purse is slot 302 and the backpack slot 320, so the purse comes first; its quality is the
  // number of coins.
  EXPECT_EQ(contained[0].item.quality, 25u);
  EXPECT_EQ(contained[1].item.shape, s::kBag);
  EXPECT_EQ(contained[1].parent, 1u);
  EXPECT_EQ(map::load_npc_stats(table).size(), 4u);
  EXPECT_TRUE(map::load_npc_stats(table)[3].dead);
}

TEST(FixtureRecords, AnimationsOverlaysAndWeaponsParse) {
  const Bytes file = support::fixture_anim();
  const AnimTable anim = anim::parse(file, anim::shape_count(file.size()));
  ASSERT_TRUE(anim::action(anim, 1, 1));
  EXPECT_EQ(anim::action(anim, 1, 1), anim::action(anim, s::kAvatar, 1))
      << "shape 1 shares the Avatar's";
  const WeaponOverlays overlays = overlay::parse(parsed(support::fixture_overlays()), anim);
  ASSERT_EQ(overlays.size(), 3u);
  // Action 1 is the walk. Its entry is written with 2 * 8 * 4 = 64 records, which must read back
  // as 4 frames.
  EXPECT_EQ(overlays[1]->frame_count, 4u);
  const auto weapons = gamedata::parse_weapon_table(support::fixture_exe());
  ASSERT_TRUE(weapons);
  EXPECT_EQ(gamedata::weapon_for_shape(*weapons, s::kSword)->hold, 1u);
}

}  // namespace
