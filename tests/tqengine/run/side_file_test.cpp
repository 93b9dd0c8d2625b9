/*
 * Writes and reads the text that goes beside a save: a marker line, a line with the save's hash,
 * then one line per fact about vitals, targets, changelings and restored names. Some tests fill a
 * Game, write it out and compare the whole text; others read text into a Game and look at the
 * parts it touched. The hash decides how much is applied. With the hash of the save at hand the
 * read returns true and applies all line kinds, with another hash it returns false and applies
 * only restored lines, and without the marker it applies nothing.
 */
#include "tqengine/src/run/side_file.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/fixture_game.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqengine/run/saved_games.hpp"
#include "tqengine/src/game/combat_records.hpp"
#include "tqengine/src/game/restored.hpp"
#include "tqengine/src/game/vitals.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace {

// Has a zero as its first hex digit, so the save line depends on the padding to sixteen digits.
constexpr std::uint64_t kHash = 0x0123456789abcdefULL;
constexpr ItemNumber kVillager = 2;  // lives on the fixture's start map

// Fields that are not set here keep their defaults, so a comparison with this record also expects
// defaults there.
CombatRecord changeling(std::uint8_t flag, std::uint8_t kind, std::uint32_t disguise,
                        std::uint32_t hiding) {
  CombatRecord r;
  r.changeling = flag;
  r.changeling_kind = kind;
  r.disguise = disguise;
  r.hiding = hiding;
  return r;
}

// The two lines that come before all others. Passing kHash + 1 turns the text into the file of
// another save.
std::string head(std::uint64_t hash = kHash) {
  return fmt::format("veltmoorgate 1\nsave {:016x}\n", hash);
}

// One new game of the fixture for the whole suite; each test works on a
// copy of its parts that the side file touches.
class SideFile : public savetest::NewGameOfSuite {
 protected:
  // The base runs first because it provides g. The villager must be in the world, since target and
  // changeling lines for an absent actor are dropped and the tests below would fail for the wrong
  // reason.
  void SetUp() override {
    NewGameOfSuite::SetUp();
    ASSERT_TRUE(world::index_of(g->world, kVillager));
  }
};

// With no input the hash is the FNV offset basis itself. One byte shows the order of the round:
// FNV-1a does the exclusive or before the multiplication, and the other order would give a
// different value for "a".
TEST(SaveHash, IsTheSixtyFourBitFnv1a) {
  EXPECT_EQ(game::save_hash({}), 0xcbf29ce484222325ULL);
  const std::string a = "a";
  EXPECT_EQ(game::save_hash(ByteView(reinterpret_cast<const std::uint8_t*>(a.data()), 1)),
            0xaf63dc4c8601ec8cULL);
}

// Growth and recovery are written even when they are all zero, while the other kinds appear only
// when there is something to tell. The hash 0x2a is padded to sixteen digits.
TEST_F(SideFile, AFreshGameWritesTheFourFixedLines) {
  EXPECT_EQ(game::write_side_file(*g, 0x2a),
            "veltmoorgate 1\nsave 000000000000002a\ngrowth 0 0 0\nrecovery 0 0\n");
}

TEST_F(SideFile, WritesTargetsChangelingsAndRestoredEntriesInOrder) {
  game::vitals::set_practice(g->vitals, {1, 2, 3});
  game::vitals::set_recovery(g->vitals, 1799, 200);
  // Actor 7 goes in before actor 3, yet 3 is written first: targets come out by number. The
  // restored entries below keep the order in which they were added.
  combat::restore_targets(g->world, 7, {1, 2});
  combat::restore_targets(g->world, 3, {0, 0});
  game::combat_records::replace(g->combat_records, 9, changeling(1, 4, 100, 200));
  // no changeling: not written
  game::combat_records::replace(g->combat_records, 5, changeling(0, 2, 1, 1));
  game::restored::add(g->restored, {"torch", 5});
  game::restored::add(g->restored, {"has-heart", 0});
  EXPECT_EQ(game::write_side_file(*g, kHash), head() +
                                                  "growth 1 2 3\nrecovery 1799 200\n"
                                                  "target 3 0 0\ntarget 7 1 2\n"
                                                  "changeling 9 4 100 200\n"
                                                  "restored torch 5\nrestored has-heart 0\n");
}

// A round trip between two games. The text is written from g and read into a second game started
// from the same folder, so equal parts can only have come through the text. Target and changeling
// both use the villager, because the reader needs their actor in the world.
TEST_F(SideFile, AMatchingFileRestoresWhatItWasWrittenFrom) {
  game::vitals::set_practice(g->vitals, {4, 5, 6});
  game::vitals::set_recovery(g->vitals, 30, 9);
  combat::restore_targets(g->world, kVillager, {1, 1});
  game::combat_records::replace(g->combat_records, kVillager, changeling(1, 3, 7, 8));
  game::restored::add(g->restored, {"trowel", 12});
  const std::string text = game::write_side_file(*g, kHash);
  auto fresh = game::start_or_load(dir_->path(), false, 0, std::nullopt);
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(game::read_side_file(*fresh, text, kHash));
  EXPECT_EQ(fresh->vitals.practice, g->vitals.practice);
  // The first number of a recovery line is the regeneration counter, the second the hunger.
  EXPECT_EQ(fresh->vitals.regeneration, 30u);
  EXPECT_EQ(fresh->vitals.hunger, 9);
  EXPECT_EQ(combat::fighters(fresh->world), combat::fighters(g->world));
  EXPECT_EQ(fresh->combat_records, g->combat_records);
  EXPECT_EQ(fresh->restored.entries, g->restored.entries);
}

// The marker and the save line must match with the carriage return taken off, although a trailing
// space after the marker is refused further down. A text that lacks the recovery line is still
// accepted.
TEST_F(SideFile, AcceptsCarriageReturnLineEnds) {
  const std::string text = fmt::format("veltmoorgate 1\r\nsave {:016x}\r\ngrowth 7 8 9\r\n", kHash);
  EXPECT_TRUE(game::read_side_file(*g, text, kHash));
  EXPECT_EQ(g->vitals.practice, (std::array<std::uint32_t, 3>{7, 8, 9}));
}

// Words that are not unsigned 32-bit numbers are dropped first, then what is left is counted:
// growth needs three numbers, recovery two, and with any other count the line does nothing. So "12
// x 7" gives 12 and 7, while "1 2 -3" leaves only two. Regeneration stops at 1800 and hunger at
// 200; 65737 is 65536 + 201, so its low 16 bits are 201 and the clamp makes that 200.
TEST_F(SideFile, LinesAreClampedAndTheirNumbersCounted) {
  struct Case {
    const char* line;
    std::uint32_t regeneration;
    std::uint16_t hunger;
    std::array<std::uint32_t, 3> practice;
  };
  const Case cases[] = {
      {"recovery 5000 300", 1800, 200, {0, 0, 0}},
      {"recovery 12 x 7", 12, 7, {0, 0, 0}},
      {"recovery +12 65737", 12, 200, {0, 0, 0}},  // the low 16 bits, then the clamp
      {"recovery 12", 0, 0, {0, 0, 0}},
      {"recovery 1 2 3", 0, 0, {0, 0, 0}},
      {"recovery 4294967296 5", 0, 0, {0, 0, 0}},  // past u32: skipped, one number left
      {"growth 1 2", 0, 0, {0, 0, 0}},
      {"growth  1\t2   3 ", 0, 0, {1, 2, 3}},
      {"growth 1 2 -3", 0, 0, {0, 0, 0}},
      // The numbers part at any white space, no-break and ideographic spaces too.
      {"growth 1\u00A02\u30003", 0, 0, {1, 2, 3}},
      {"", 0, 0, {0, 0, 0}},
      {"unknown 1 2 3", 0, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Both are set back to zero for every row, so zeros afterwards mean that the line was skipped.
    game::vitals::set_recovery(g->vitals, 0, 0);
    game::vitals::set_practice(g->vitals, {});
    game::read_side_file(*g, head() + c.line + "\n", kHash);
    EXPECT_EQ(g->vitals.regeneration, c.regeneration) << c.line;
    EXPECT_EQ(g->vitals.hunger, c.hunger) << c.line;
    EXPECT_EQ(g->vitals.practice, c.practice) << c.line;
  }
}

// Every word of a line parts at the same white space, the first word too:
// Unicode's, which the numbers of growth and recovery lines were already
// read with. A line of any kind reads the same with a tab, a no-break, an
// ideographic or a line-separator space in place of the writer's spaces.
TEST_F(SideFile, EveryLineKindPartsItsWordsAtUnicodeWhiteSpace) {
  struct Case {
    // Kept apart rather than as one string, so that the same line can be joined with every
    // separator under test.
    std::vector<std::string_view> words;
    bool (*applied)(const Game&);
  };
  const std::vector<Case> cases = {
      {{"growth", "1", "2", "3"},
       [](const Game& g) {
         return g.vitals.practice == std::array<std::uint32_t, 3>{1, 2, 3};
       }},
      {{"recovery", "30", "9"},
       [](const Game& g) { return g.vitals.regeneration == 30 && g.vitals.hunger == 9; }},
      {{"avatar", "10", "down"},
       [](const Game& g) { return g.avatar->down == 1 && g.avatar->facing == 2; }},
      {{"target", "2", "1", "1"},
       [](const Game& g) {
         return combat::fighters(g.world) == CombatMap{{kVillager, {1, 1}}};
       }},
      {{"changeling", "2", "3", "7", "8"},
       [](const Game& g) {
         return g.combat_records.contains(kVillager) &&
                g.combat_records.at(kVillager) == changeling(1, 3, 7, 8);
       }},
      {{"restored", "torch", "5"},
       [](const Game& g) {
         return g.restored.entries == std::vector<RestoredEntry>{{"torch", 5}};
       }},
      {{"fixed", "3", "gone", "300", "200", "0", "18", "0", "0", "0", "0", "0", "0"},
       [](const Game& g) {
         return g.fixed_edits.pending.contains(3) && g.fixed_edits.pending.at(3).gone.size() == 1;
       }},
  };
  const std::pair<std::string_view, const char*> spaces[] = {
      {" ", "space"},
      {"\t", "tab"},
      {"\u00A0", "no-break space"},
      {"\u3000", "ideographic space"},
      {"\u2028", "line separator"},
  };
  for (const auto& [space, name] : spaces) {
    for (const Case& c : cases) {
      // Around the line as well as between its words.
      const std::string line = fmt::format("{0}{1}{0}", space, fmt::join(c.words, space));
      // A new game for every pair of separator and line, so that the effect of an earlier line
      // can't make a later check pass.
      auto fresh = game::start_or_load(dir_->path(), false, 0, std::nullopt);
      ASSERT_TRUE(fresh);
      // Avatar lines have no effect without an action state, so the game gets a default one to
      // write into.
      fresh->avatar = AvatarState{};
      EXPECT_TRUE(game::read_side_file(*fresh, head() + line + "\n", kHash));
      EXPECT_TRUE(c.applied(*fresh)) << c.words[0] << " with " << name;
    }
  }
}

// No actor 70 exists, so its line is dropped. A target of 0 0 is still an entry and makes the
// villager a fighter.
TEST_F(SideFile, ATargetLineNeedsItsActorInTheWorld) {
  game::read_side_file(*g, head() + "target 2 0 0\ntarget 70 1 1\n", kHash);
  EXPECT_EQ(combat::fighters(g->world), (CombatMap{{kVillager, {0, 0}}}));
}

// Kind 9 comes back as 0, whereas 3 and 5 are kept in the other tests. The line alone is enough to
// bring the villager into combat; the one for the absent actor 70 leaves no record.
TEST_F(SideFile, AChangelingLineMakesACombatMemberWithItsKind) {
  game::read_side_file(*g, head() + "changeling 2 9 1 2\nchangeling 70 1 1 1\n", kHash);
  EXPECT_TRUE(combat::in_combat(g->world, kVillager));
  ASSERT_EQ(g->combat_records.size(), 1u);
  EXPECT_EQ(g->combat_records.at(kVillager), (changeling(1, 0, 1, 2)));
}

// For a dead actor, kinds 0, 3 and 6 leave no record at all, while 5 does. The record compared at
// the end is that of the last read, which takes the place of what was there before.
TEST_F(SideFile, ADeadChangelingComesBackOnlyWhileHiding) {
  g->npc_stats[kVillager].dead = true;
  for (const std::uint32_t kind : {0u, 3u, 6u}) {
    game::read_side_file(*g, head() + fmt::format("changeling 2 {} 1 2\n", kind), kHash);
    EXPECT_TRUE(g->combat_records.empty()) << kind;
  }
  game::read_side_file(*g, head() + "changeling 2 4 1 2\n", kHash);
  game::read_side_file(*g, head() + "changeling 2 5 3 4\n", kHash);
  EXPECT_EQ(g->combat_records.at(kVillager), (changeling(1, 5, 3, 4)));
}

// The return value is false even though the restored lines took effect, so it tells whether the
// file belongs to the save and not whether anything changed. A restored line with no number, or
// with a word that isn't one, gets minute 0; one without a name adds nothing.
TEST_F(SideFile, AnotherSavesFileAppliesOnlyItsRestoredLines) {
  const std::string text = head(kHash + 1) + "growth 1 2 3\nrecovery 5 5\ntarget 2 1 1\n" +
                           "restored torch 5\nrestored has-heart\nrestored\nrestored quake x\n";
  EXPECT_FALSE(game::read_side_file(*g, text, kHash));
  EXPECT_EQ(g->vitals.practice, (std::array<std::uint32_t, 3>{}));
  EXPECT_EQ(g->vitals.regeneration, 0u);
  EXPECT_TRUE(combat::fighters(g->world).empty());
  EXPECT_EQ(g->restored.entries,
            (std::vector<RestoredEntry>{{"torch", 5}, {"has-heart", 0}, {"quake", 0}}));
}

TEST_F(SideFile, WithoutItsMarkerNothingIsApplied) {
  // The marker is compared whole: another number, a trailing space or capital letters make it a
  // different one.
  for (const std::string marker : {"", "veltmoorgate 2", "veltmoorgate 1 ", "VELTMOORGATE 1"}) {
    game::restored::forget_all(g->restored);
    EXPECT_FALSE(game::read_side_file(*g, marker + "\nrestored torch 5\n", kHash)) << marker;
    EXPECT_TRUE(g->restored.entries.empty()) << marker;
  }
  // The marker is right here, but without a save line there is no hash to match, so the file is
  // not accepted.
  EXPECT_FALSE(game::read_side_file(*g, "veltmoorgate 1", kHash));  // no save line
}

// The text is still accepted as belonging to the save; only the two avatar lines have nothing to
// act on.
TEST_F(SideFile, AvatarLinesChangeNothingWithoutAnActionState) {
  EXPECT_TRUE(game::read_side_file(*g, head() + "avatar 10 down\navatar -1 hanging\n", kHash));
  EXPECT_TRUE(combat::fighters(g->world).empty());
}

// Each row of the restore table fires once a game, so its first entry is the
// minute it fired; names the table lacks, however many, push none out.
TEST_F(SideFile, KeepsEveryRestoredNameTheTableKnowsOnceEach) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<RestoredEntry> kept;
  };
  std::vector<std::string> crowded;
  // A hundred thousand names that the table lacks, with one known name put in after the first 500
  // and another at the very end. A list that made room by dropping entries, or stopped taking
  // them, would lose one of the two.
  for (int i = 0; i < 100000; ++i) crowded.push_back(fmt::format("name{} {}", i, i));
  crowded.insert(crowded.begin() + 500, "torch 5");
  crowded.push_back("necromancer-key 9");
  // Entries stay in the order of first arrival, and the first minute wins: "torch 70" after "torch
  // 5" leaves 5. Names must match exactly, so "Torch", "torches" and "torc" are all unknown.
  const std::vector<Case> cases = {
      {"unknown names first", crowded, {{"torch", 5}, {"necromancer-key", 9}}},
      {"a name again", {"torch 5", "quake 6", "torch 70", "quake"}, {{"torch", 5}, {"quake", 6}}},
      {"every row",
       {"trowel 1", "earth-book 2", "torch 3", "queen-dead 4", "has-heart 5", "dead-rest 6",
        "quake 7", "necromancer-key 8", "trowel 9"},
       {{"trowel", 1},
        {"earth-book", 2},
        {"torch", 3},
        {"queen-dead", 4},
        {"has-heart", 5},
        {"dead-rest", 6},
        {"quake", 7},
        {"necromancer-key", 8}}},
      {"names differ by case or a letter", {"Torch 1", "torches 2", "torc 3"}, {}},
  };
  for (const Case& c : cases) {
    game::restored::forget_all(g->restored);
    std::string text = head(kHash + 1);  // restored lines apply for any save
    for (const std::string& line : c.lines) text += "restored " + line + "\n";
    game::read_side_file(*g, text, kHash);
    EXPECT_EQ(g->restored.entries, c.kept) << c.what;
  }
}

}  // namespace
