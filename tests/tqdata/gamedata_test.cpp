/*
 * Writes game folders into temporary directories, loads them with or without a save and checks
 * what the loaded data holds. Together the load tests fix how failures are treated: a broken
 * required file or a broken archive in a save stops the load, while a broken optional file of the
 * folder leaves its part empty or at a built-in value. The remaining tests call smaller readers
 * directly: the avatar's name, the weapon table and the question whether a shape animates.
 */
#include "tqdata/src/gamedata.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/anim_writer.hpp"
#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_records.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/objcache_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqdata/src/save_entries.hpp"
#include "tqdata/src/slots.hpp"

namespace {

namespace fs = std::filesystem;
using support::TempDir;
using support::write_file;

// The five files a game cannot do without, named in a mixture of cases.
void write_required(const fs::path& folder) {
  // The loader has to find these names whatever their case. A test that replaces or removes one
  // must spell it exactly as here, or a case-sensitive file system would end up with two files or
  // keep the old one.
  write_file(folder / "static" / "TqPal.Pal", support::fixture_palette_file());
  write_file(folder / "static" / "tqshapes.flx", support::fixture_shape_archive());
  write_file(folder / "static" / "TYPEFLAG.DAT",
             support::typeflag_file(support::fixture_typeflags()));
  write_file(folder / "static" / "glob.flx", support::fixture_globs());
  write_file(folder / "static" / "Fixed.Dat", support::fixture_fixed());
}

// Without a save the game state comes from the folder's GAMEDAT, as for a new game; with one it
// comes from the save.
DataResult<GameData> load(const fs::path& folder, const SaveFile* save = nullptr) {
  return gamedata::load_game_data(folder, save);
}

// Gives success a text as well, so that a load which should have failed shows up as "loaded" in a
// comparison with the expected error.
std::string error_of(const DataResult<GameData>& result) {
  return result ? std::string("loaded") : result.error().to_string();
}

bool same_transforms(const ColourTransforms& a, const ColourTransforms& b) {
  return a.table == b.table && a.colours == b.colours;
}

TEST(GameDataLoad, NeedsOnlyTheFiveRequiredFiles) {
  TempDir dir;
  write_required(dir.path());
  auto data = load(dir.path());
  ASSERT_TRUE(data) << error_of(data);
  EXPECT_TRUE(data->anim.empty());
  EXPECT_TRUE(data->overlays.empty());
  EXPECT_TRUE(data->weapons.empty());
  EXPECT_TRUE(same_transforms(data->transforms, palette::builtin_transforms()));
  EXPECT_FALSE(data->object_cache || data->cache_index || data->npcs || data->flags);
  EXPECT_FALSE(data->avatar_name || data->clock || data->nonfixed);
  EXPECT_TRUE(data->save_entries.empty());
  EXPECT_EQ(data->shapes.archive.count(), support::fixture_shape::kCount);
  EXPECT_TRUE(data->shapes.cache.empty());  // nothing decoded during the load
  EXPECT_EQ(data->shape_info.size(), support::fixture_shape::kCount);
  EXPECT_EQ(data->globs.size(), 2u);
  EXPECT_EQ(data->fixed.count(), support::fixture_map::kMaps);
}

TEST(GameDataLoad, FailsOnAMissingRequiredFileNamingItAndTheFolderReached) {
  TempDir dir;
  write_required(dir.path());
  fs::remove(dir / "static" / "TqPal.Pal");
  fs::remove(dir / "static" / "tqshapes.flx");  // the first failure is the one reported
  // The message gives the file's name in capitals, not as it was spelt on disk, together with the
  // path of the folder that was searched.
  EXPECT_EQ(error_of(load(dir.path())),
            "bad data: missing TQPAL.PAL in " + (dir.path() / "static").string());
}

TEST(GameDataLoad, ReturnsTheReadersErrorForABrokenRequiredFile) {
  struct Case {
    const char* file;
    Bytes bytes;
    const char* error;
  };
  const Case cases[] = {
      {"TqPal.Pal", Bytes(771, 1), "bad data: palette too short"},
      {"tqshapes.flx", Bytes(100, 0), "bad data: flex too short"},
      {"glob.flx", support::raw_flex(3, {{128, 8}}), "bad data: flex index overruns file"},
      {"Fixed.Dat", Bytes(20, 0), "bad data: flex too short"},
  };
  // Each round starts from a full set of good files and overwrites one of them, so the error can
  // only come from that file.
  for (const Case& c : cases) {
    TempDir dir;
    write_required(dir.path());
    write_file(dir / "static" / c.file, c.bytes);
    EXPECT_EQ(error_of(load(dir.path())), c.error) << c.file;
  }
}

TEST(GameDataLoad, CutsTypeFlagsIntoWholeRecords) {
  TempDir dir;
  write_required(dir.path());
  // Two records of 8 bytes and one byte over; the odd byte must not become a third record.
  Bytes seventeen(17, 0);
  seventeen[8 + 4] = 5;  // the second record's animation kind
  write_file(dir / "static" / "TYPEFLAG.DAT", seventeen);
  auto data = load(dir.path());
  ASSERT_TRUE(data) << error_of(data);
  ASSERT_EQ(data->shape_info.size(), 2u);
  ASSERT_EQ(data->type_flags.size(), 2u);
  EXPECT_EQ(data->shape_info[1].anim_kind, 5);
  EXPECT_EQ(data->type_flags[1][4], 5);
}

TEST(GameDataLoad, ReadsAtMostTwoThousandFortyEightAnimationWords) {
  // A word takes four bytes: 40 bytes give 10 words, while 10000 bytes would give 2500 and are cut
  // to 2048.
  for (const auto& [size, words] : {std::pair<std::size_t, std::size_t>{10000, 2048}, {40, 10}}) {
    TempDir dir;
    write_required(dir.path());
    write_file(dir / "static" / "anim.dat", Bytes(size, 0));
    auto data = load(dir.path());
    ASSERT_TRUE(data) << error_of(data);
    EXPECT_EQ(data->anim.size(), words) << size;
  }
}

TEST(GameDataLoad, FallsBackToTheBuiltInTransforms) {
  support::FlexWriter table_only;  // no colours: the transforms come back as none
  table_only.add(Bytes(256, 3));
  // The first file is no flex archive at all and the second is a valid one without colours.
  // Neither may fail the load.
  for (const Bytes& xform : {Bytes(50, 7), table_only.build()}) {
    TempDir dir;
    write_required(dir.path());
    write_file(dir / "static" / "XFORMPAL.DAT", xform);
    auto data = load(dir.path());
    ASSERT_TRUE(data) << error_of(data);
    EXPECT_TRUE(same_transforms(data->transforms, palette::builtin_transforms()));
  }
}

// A cache with slot 300 in use and slot 303 the only item on the free list.
support::ObjectCacheWriter cache_with_free_slot() {
  support::ObjectCacheWriter w;
  w.world(300, 700, 700, 0, 6).world(303, 5, 5, 0, 8);
  // A free list of one slot has that slot as both head and tail. Slot 303 still carries its old
  // world record, so only the list tells that it is free.
  w.index_word(map::kItemFreeCount, 1)
      .index_word(map::kItemFreeHead, 303)
      .index_word(map::kItemFreeTail, 303);
  return w;
}

TEST(GameDataLoad, ClearsTheItemFreeListOnlyWhenTheCacheHasItsIndex) {
  TempDir dir;
  write_required(dir.path());
  support::ObjectCacheWriter w = cache_with_free_slot();
  write_file(dir / "GAMEDAT" / "ITEMCACH.DAT", w.archive());
  auto whole = load(dir.path());
  ASSERT_TRUE(whole && whole->object_cache && whole->cache_index);
  EXPECT_TRUE(map::slot_is_free(*whole->object_cache, 303));
  EXPECT_FALSE(map::slot_is_free(*whole->object_cache, 300));

  // The same cache is written again without its index, over the first file. With no list to
  // follow, slot 303 must keep its record.
  support::FlexWriter only_cache;
  only_cache.add(w.cache());
  write_file(dir / "GAMEDAT" / "ITEMCACH.DAT", only_cache.build());
  auto partial = load(dir.path());
  ASSERT_TRUE(partial && partial->object_cache);
  EXPECT_FALSE(partial->cache_index);
  EXPECT_FALSE(map::slot_is_free(*partial->object_cache, 303));  // no clean-up without the index
}

TEST(GameDataLoad, TakesTheGameStateFromTheSaveAlone) {
  TempDir dir;
  write_required(dir.path());
  write_file(dir / "GAMEDAT" / "NPCDATA.DAT", support::fixture_npcdata());
  write_file(dir / "GAMEDAT" / "FLAG.DAT", Bytes{1, 2, 3});
  SaveFile save;
  // The name goes in with small letters and must still be found as the flags file. Its single byte
  // differs from the folder's three, which shows where the loaded flags came from.
  save::insert(save, "flag.dat", Bytes{9});
  save::write_vmgate(save, {{"clock", "27000"}});
  auto data = load(dir.path(), &save);
  ASSERT_TRUE(data) << error_of(data);
  EXPECT_FALSE(data->npcs);  // the save has none, whatever the folder holds
  EXPECT_EQ(data->flags, Bytes{9});
  EXPECT_EQ(data->clock, 27000u);
  EXPECT_EQ(data->save_entries, save);

  auto fresh = load(dir.path());
  ASSERT_TRUE(fresh) << error_of(fresh);
  EXPECT_TRUE(fresh->npcs);
  EXPECT_EQ(fresh->flags, (Bytes{1, 2, 3}));
  // A new game also takes the folder's files into its save entries, so that saving it later has
  // them to write.
  EXPECT_EQ(fresh->save_entries.count("NPCDATA.DAT"), 1u);
}

// Starting a loaded game without its items and saving again would lose them
// for good, so a save's broken archive fails the load.
TEST(GameDataLoad, FailsOnABrokenArchiveInTheSave) {
  for (const char* entry : {"NONFIXED.DAT", "ITEMCACH.DAT", "NPCDATA.DAT"}) {
    TempDir dir;
    write_required(dir.path());
    SaveFile save;
    // Sixty zero bytes are too few for a flex archive, so reading stops at the size check. The
    // error then names the save entry that was at fault.
    save::insert(save, entry, Bytes(60, 0));
    EXPECT_EQ(error_of(load(dir.path(), &save)),
              fmt::format("bad data: save entry {}: flex too short", entry));
  }
}

TEST(GameDataLoad, StartsWithoutABrokenArchiveOfTheDataFolder) {
  TempDir dir;
  write_required(dir.path());
  for (const char* entry : {"NONFIXED.DAT", "ITEMCACH.DAT", "NPCDATA.DAT"}) {
    // These are the same bytes that fail a load from a save. Coming from the folder they only
    // leave their parts unset.
    write_file(dir / "GAMEDAT" / entry, Bytes(60, 0));
  }
  write_file(dir / "static" / "WPNOVLAY.DAT", Bytes(60, 0));
  auto data = load(dir.path());
  ASSERT_TRUE(data) << error_of(data);
  EXPECT_FALSE(data->nonfixed || data->object_cache || data->npcs);
  EXPECT_TRUE(data->overlays.empty());
}

TEST(GameDataLoad, LoadsTheFixtureGameNewAndFromEachSave) {
  TempDir dir;
  support::write_fixture_game(dir.path());
  auto fresh = load(dir.path());
  ASSERT_TRUE(fresh) << error_of(fresh);
  EXPECT_FALSE(fresh->clock);
  EXPECT_NE(anim::action(fresh->anim, support::fixture_shape::kNpc, 1), nullptr);
  EXPECT_EQ(fresh->overlays.size(), 3u);
  EXPECT_EQ(fresh->weapons.hold_shapes, (std::vector<std::uint32_t>{241, 243, 244, 245, 250}));
  EXPECT_EQ(fresh->weapons.weapons.size(), 2u);
  EXPECT_TRUE(fresh->nonfixed && fresh->object_cache && fresh->cache_index && fresh->npcs);
  EXPECT_FALSE(fresh->avatar_name);  // its AVATAR.DAT is too short for a name
  EXPECT_FALSE(same_transforms(fresh->transforms, palette::builtin_transforms()));

  // Indexed by slot, so the first value is a filler for the unused slot 0. Slot 1 expects 54000 +
  // 2250 = 56250 and slot 2 expects 243000.
  const std::uint32_t clocks[] = {0, 2 * 27000 + 450 * 5, 9 * 27000};
  for (std::uint32_t slot : {1u, 2u}) {
    auto save = save::open_slot(dir.path(), slot);
    ASSERT_TRUE(save) << slot;
    auto loaded = load(dir.path(), &*save);
    ASSERT_TRUE(loaded) << error_of(loaded);
    EXPECT_EQ(loaded->clock, clocks[slot]) << slot;
    // Both saves are expected to carry the same object cache as the new game, so only the clock
    // tells the three states apart.
    EXPECT_EQ(loaded->object_cache, fresh->object_cache) << slot;
    EXPECT_EQ(loaded->save_entries, *save) << slot;
  }
}

TEST(AvatarName, ReadsUpToThirtyTwoCodePage437BytesFromByteSix) {
  // Puts six filler bytes in front of the name. They are not zero, so a reader that began too
  // early would return them as part of it.
  const auto file = [](std::string_view tail) {
    Bytes bytes(6 + tail.size(), 0xEE);
    std::copy(tail.begin(), tail.end(), bytes.begin() + 6);
    return bytes;
  };
  // The explicit length of 10 keeps the NUL and the letters behind it in the view; a plain literal
  // would end at the NUL and test nothing.
  EXPECT_EQ(gamedata::parse_avatar_name(file(std::string_view("Avatar\0xyz", 10))), "Avatar");
  EXPECT_EQ(gamedata::parse_avatar_name(file(std::string(40, 'q'))), std::string(32, 'q'));
  EXPECT_EQ(gamedata::parse_avatar_name(file("R\x82n")), "R\xC3\xA9n");  // 0x82 is e acute
  // Five bytes end before the name's place. Together with the two cases below this makes a missing
  // name and an empty one the same: no value.
  EXPECT_EQ(gamedata::parse_avatar_name(Bytes(5, 'a')), std::nullopt);
  EXPECT_EQ(gamedata::parse_avatar_name(file("")), std::nullopt);
  EXPECT_EQ(gamedata::parse_avatar_name(file(std::string_view("\0Avatar", 7))), std::nullopt);
}

TEST(WeaponTableRead, FindsTheTableOrNothing) {
  const auto table = gamedata::read_weapon_table(support::fixture_exe());
  ASSERT_TRUE(table);
  EXPECT_EQ(table->weapons.front().shape, support::fixture_shape::kSword);
  // Bytes without a table give no value rather than an error.
  EXPECT_EQ(gamedata::read_weapon_table(Bytes(500, 0xF1)), std::nullopt);
}

// Shapes of one and two frames for each animation kind.
GameData animation_data() {
  // Shapes come in pairs, so kind k with f frames is shape 2 * k + f - 1; kind 5 with two frames
  // is shape 11. The tests count on this order.
  GameData data;
  Bytes records;
  support::FlexWriter flex;
  for (std::uint8_t kind = 0; kind < 16; ++kind) {
    for (std::uint32_t frames : {1u, 2u}) {
      support::ShapeWriter shape;
      for (std::uint32_t f = 0; f < frames; ++f) shape.add(support::FramePicture::solid(2, 2, 7));
      flex.add(shape.build());
      Bytes record(8, 0);
      record[4] = kind;
      // A shape and its record share one number, so the records must be appended in the same order
      // as the flex entries.
      records.insert(records.end(), record.begin(), record.end());
    }
  }
  data.shapes = shape::new_archive(std::move(*flex::parse(flex.build())));
  data.shape_info = gamedata::unpack_typeflags(records);
  return data;
}

TEST(ShapeAnimates, FollowsTheAnimationKindAndTheFrameCount) {
  const GameData data = animation_data();
  const auto animates = [&](std::uint32_t kind, std::uint32_t frames) {
    return gamedata::shape_animates(data, 2 * kind + frames - 1);
  };
  for (std::uint32_t kind = 0; kind < 16; ++kind) {
    // Kinds 1 to 6 animate when there are two frames, and kind 5 does so with a single frame too.
    // Kinds 0 and 7 to 15 do not animate with either count.
    const bool two_frames = kind >= 1 && kind <= 6;
    EXPECT_EQ(animates(kind, 1), kind == 5) << kind;
    EXPECT_EQ(animates(kind, 2), two_frames) << kind;
  }
  // The number one past the last shape must give false instead of reading beyond the list.
  EXPECT_FALSE(gamedata::shape_animates(data, static_cast<std::uint32_t>(data.shape_info.size())));
}

TEST(ShapeAnimates, CountsOnlyFramesThatDecode) {
  // Shapes 0 and 1: two frames with sound headers, the last one's row
  // running past the shape's end; shape 2 the same frames, whole.
  const Bytes cut = support::raw_frame(0, 2, 1, {Bytes{0, 2, 7}});
  const Bytes whole = support::raw_frame(0, 2, 1, {Bytes{0, 2, 7, 7}});
  support::FlexWriter flex;
  Bytes records;
  for (const auto& [kind, last] : {std::pair{2, cut}, std::pair{5, cut}, std::pair{2, whole}}) {
    support::ShapeWriter shape;
    shape.add_encoded(whole);
    shape.add_encoded(last);
    flex.add(shape.build());
    Bytes record(8, 0);
    record[4] = static_cast<std::uint8_t>(kind);
    records.insert(records.end(), record.begin(), record.end());
  }
  GameData data;
  data.shapes = shape::new_archive(std::move(*flex::parse(flex.build())));
  data.shape_info = gamedata::unpack_typeflags(records);
  // The first frame is whole, yet the cut second one is enough to turn the answer to false.
  EXPECT_FALSE(gamedata::shape_animates(data, 0)) << "no frame decodes";
  EXPECT_TRUE(gamedata::shape_animates(data, 1)) << "kind 5 does not look at the frames";
  EXPECT_TRUE(gamedata::shape_animates(data, 2));
}

}  // namespace
