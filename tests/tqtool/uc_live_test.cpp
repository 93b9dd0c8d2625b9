// The tool's headless play: a whole game updated tick by tick with a walk
// held, what the player would hear and read printed, the NPCs that moved,
// the summary, and the save of its result.

#include "tqtool/src/uc_live.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fixture_game.hpp"
#include "tests/support/objcache_writer.hpp"
#include "tests/support/save_check.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqtool/tool_run.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqdata/src/slots.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/travel/travel.hpp"
#include "tqengine/src/world/world.hpp"

namespace {

namespace fs = std::filesystem;
using support::run_tool;
using support::TempDir;
using support::ToolRun;

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The room of map 3, where the Avatar has floor around it to walk on.
const std::string kRoom = "at=200,260,0";

class DemoLive : public support::FixtureGameSuite {
 protected:
  static uc::LivePlay play(std::vector<std::string> words) {
    words.insert(words.begin(), {folder().string(), "uc", "live"});
    auto options = uc::live_options(words);
    EXPECT_TRUE(options) << (options ? "" : options.error().message());
    std::ostringstream out;
    auto p = uc::play(folder(), *options, out);
    EXPECT_TRUE(p) << (p ? "" : p.error().to_string());
    return std::move(p).value();
  }
  static WorldPoint avatar(const Game& g) {
    const auto a = world::stored_record(g.world, kAvatar);
    EXPECT_TRUE(a);
    return a ? WorldPoint{a->x, a->y, a->z} : WorldPoint{};
  }
};

TEST_F(DemoLive, NoTicksPrintsTheStartTheTimeAndTheSummaryAlone) {
  const ToolRun r = run({"uc", "live", "0", "0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "starting 09:00 as Avatar\n"
            "game time 09:00\n"
            "after 0 ticks: map 0 avatar Some((600, 640, 0)), 0 processes (peak 0), stasis 0 "
            "ticks, 0 errors, heap (0, 0)\n"
            "unimplemented: \n");
}

TEST_F(DemoLive, TheDemoGameWalkedEastForThreeHundredTicks) {
  // Put on the floor of the room of map 3, the Avatar walks east until the
  // room's far side stops it.
  const ToolRun r = run({"uc", "live", "3", "300", kRoom, "walk=2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "starting 09:00 as Avatar\n"
            "game time 09:00\n"
            "after 300 ticks: map 3 avatar Some((412, 260, 0)), 0 processes (peak 0), stasis 0 "
            "ticks, 0 errors, heap (0, 0)\n"
            "unimplemented: \n");
}

TEST_F(DemoLive, TheOpeningEggsBarkIsHeardOnTheFirstTick) {
  // The new game's first tick on its start map hatches its opening egg.
  const ToolRun r = run({"uc", "live", "0", "2", "walk=2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(
      r.out.starts_with("starting 09:00 as Avatar\n"
                        "[t0] 4094 says: A new day begins.\n"
                        "game time 09:00\n"
                        "after 2 ticks: map 0 avatar Some(("))
      << r.out;
}

TEST_F(DemoLive, ASavedGameStartsAtItsOwnTimeAndAMissingOneIsTheError) {
  const ToolRun r = run({"uc", "live", "0", "0", "save=1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("starting 02:05 as Avatar\ngame time 02:05\n")) << r.out;
  const ToolRun missing = run({"uc", "live", "0", "0", "save=9"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.err.starts_with("Error: save 9\n")) << missing.err;
  EXPECT_EQ(missing.out, "");
}

TEST_F(DemoLive, APlaceSetsOnlyTheCoordinatesItGives) {
  struct Case {
    std::string at;
    WorldPoint avatar;
  };
  const Case cases[] = {
      {"at=200", {200, 640, 0}},
      {"at=200,260", {200, 260, 0}},
      {"at=200,260,4,99", {200, 260, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(avatar(play({"0", "0", c.at}).game), c.avatar) << c.at;
  }
}

TEST_F(DemoLive, TheHeldWalkMovesTheAvatarInItsDirection) {
  struct Case {
    std::string walk;
    int dx;  // the sign of the move along x, then y
    int dy;
  };
  const Case cases[] = {
      {"walk=0", 0, -1}, {"walk=2", 1, 0}, {"walk=4", 0, 1}, {"walk=6", -1, 0}, {"", 0, 0}};
  const auto sign = [](std::int32_t v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"3", "20", kRoom};
    if (!c.walk.empty()) words.push_back(c.walk);
    const uc::LivePlay p = play(words);
    const WorldPoint at = avatar(p.game);
    EXPECT_EQ(sign(at.x - 200), c.dx) << c.walk;
    EXPECT_EQ(sign(at.y - 260), c.dy) << c.walk;
  }
}

TEST_F(DemoLive, AWalkOutsideTheEightDirectionsNeverReachesTheAvatar) {
  // Taken modulo 8 by the Avatar's input, 10 would walk as 2 does.
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  const Case cases[] = {
      {{"3", "10", "walk=8"}, "walk must be a direction from 0 to 7, got 8"},
      {{"3", "10", "walk=10"}, "walk must be a direction from 0 to 7, got 10"},
      {{"3", "10", "walk=18446744073709551615"},
       "walk must be a direction from 0 to 7, got 18446744073709551615"},
      {{"3", "10", "walk=-1"}, "walk must be a number, got -1"},
      {{"3", "10", "walk=east"}, "walk must be a number, got east"},
      {{"3", "10", "walk="}, "walk must be a number, got "},
      {{"3", "walk=2"}, "ticks must be a number, got walk=2"},
      {{"x"}, "map must be a number, got x"},
      {{"3", "10", "at=1,,2"}, "at must be a number, got "},
      {{"3", "10", "at=1,y"}, "at must be a number, got y"},
      // Only a place a saved record can hold is played.
      {{"3", "10", "at=65536"}, "at must be a number, got 65536"},
      {{"3", "10", "at=-1,5"}, "at must be a number, got -1"},
      {{"3", "10", "at=5,2147483647"}, "at must be a number, got 2147483647"},
      {{"3", "10", "at=5,5,256"}, "at must be a number, got 256"},
      {{"3", "10", "at=5,5,-2147483648"}, "at must be a number, got -2147483648"},
      {{"3", "10", "save=x"}, "save must be a number, got x"},
      {{"3", "10", "write=-1"}, "write must be a number, got -1"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"uc", "live"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const ToolRun r = run(words);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, fmt::format("Error: {}\n", c.message));
    EXPECT_EQ(r.out, "") << c.message;
  }
}

TEST(LiveEventLine, PrintsWhatThePlayerHearsAndReadsTrimmed) {
  struct Case {
    GameEvent::Body body;
    std::string line;
  };
  const Case cases[] = {
      {GameEvent::Bark{3, 269, text("  Who goes there?\n")}, "[t7] 269 says: Who goes there?\n"},
      {GameEvent::Bark{3, 269, text(" \t\n")}, "[t7] 269 says: \n"},
      {GameEvent::Ask{3, 269, {text("yes"), text("no")}}, "[t7] ask [\"yes\", \"no\"]\n"},
      {GameEvent::Ask{3, 269, {}}, "[t7] ask []\n"},
      {GameEvent::Readable{1, 3, 278, 0, text("\nMeet me.  \r\n")}, "[t7] read Scroll: Meet me.\n"},
      {GameEvent::Readable{2, 3, 278, 0, text("Here lies")}, "[t7] read Grave: Here lies\n"},
      {GameEvent::Music{4}, "[t7] music 4\n"},
      {GameEvent::Sound{0, 5, 270}, "[t7] sfx 5 at 270\n"},
      {GameEvent::Sound{1, 5, 270}, "[t7] ambient sfx 5 at 270\n"},
      {GameEvent::StopSound{5, 1, 270}, "[t7] stop sfx 5 at Some(270)\n"},
      {GameEvent::StopSound{5, 2, 270}, "[t7] stop sfx 5 at None\n"},
      {GameEvent::Slider{3, 1, 9, 1}, ""},
      {GameEvent::OpenGump{270, 12}, ""},
      {GameEvent::ItemSound{0, 5, 270}, ""},
      {GameEvent::Target{3}, ""},
      {GameEvent::Endgame{}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uc::live_event_line(7, GameEvent{c.body}), c.line) << c.line;
  }
}

TEST(LiveNpcLines, ReportOnlyNewcomersAndMovesInAscendingOrder) {
  const uc::NpcPositions before = {{2, {10, 10, 0}}, {3, {20, 20, 0}}, {9, {5, 5, 0}}};
  const uc::NpcPositions after = {{2, {10, 10, 0}}, {3, {21, 20, 0}}, {7, {1, 2, 3}}};
  EXPECT_EQ(uc::moved_lines(before, after),
            "NPC 3 moved Some((20, 20, 0)) → (21, 20, 0)\n"
            "NPC 7 moved None → (1, 2, 3)\n");
  EXPECT_EQ(uc::snapshot_lines(1499, "09:03", before, after),
            "[t1499 09:03] NPC 3 now at (21, 20, 0)\n"
            "[t1499 09:03] NPC 7 now at (1, 2, 3)\n");
  EXPECT_EQ(uc::moved_lines(after, after), "");
}

TEST_F(DemoLive, TheNpcSnapshotReportsNoNpcThatStoodStill) {
  // The first snapshot falls on t1499; nothing moves in the demo game.
  const ToolRun r = run({"uc", "live", "0", "1500"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("NPC"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("game time 09:03\n"), std::string::npos) << r.out;
}

// A copy of the fixture game of the test's own, which a play may save into.
class LiveSave : public ::testing::Test {
 protected:
  void SetUp() override { support::write_fixture_game(dir_.path()); }
  const fs::path& folder() const { return dir_.path(); }

 private:
  TempDir dir_;
};

TEST_F(LiveSave, TheWrittenGameLoadsBackWithEveryItemWhereThePlayLeftIt) {
  const std::vector<std::string> words = {"3", "60", kRoom, "walk=2", "write=5"};
  std::vector<std::string> args = {folder().string(), "uc", "live"};
  args.insert(args.end(), words.begin(), words.end());
  const ToolRun r = run_tool(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto path = save::slot_path(folder(), 5);
  ASSERT_TRUE(path);
  EXPECT_TRUE(r.out.ends_with(fmt::format("saved to {}\n", path->string()))) << r.out;

  // The same play again, kept, against the save loaded back.
  auto options = uc::live_options(args);
  ASSERT_TRUE(options);
  std::ostringstream again;
  auto played = uc::play(folder(), *options, again);
  ASSERT_TRUE(played);
  auto loaded = game::start_or_load(folder(), true, 5, std::nullopt);
  ASSERT_TRUE(loaded) << loaded.error().to_string();
  EXPECT_EQ(loaded->world.map(), 3);
  EXPECT_EQ(support::saved_inventory(*loaded), support::saved_inventory(played->game));
  EXPECT_EQ(loaded->clock.time, played->game.clock.time);

  const ToolRun saves = run_tool(folder(), {"saves"});
  EXPECT_NE(saves.out.find("  5  tqtool live"), std::string::npos) << saves.out;
}

// What the Avatar carries, each item by what it is and where it lies inside,
// whatever the Avatar's own place.
std::vector<std::string> carried(const World& w) {
  std::vector<std::string> out;
  for (const std::string& key : support::inventory(w)) {
    const std::size_t at = key.find(" in npc 1 ");
    if (at != std::string::npos) out.push_back(key.substr(0, at));
  }
  return out;
}

TEST_F(LiveSave, APlaceOnAnotherMapThanTheCachesBringsTheAvatarWithWhatItCarries) {
  // The new game's Avatar stands on map 0 wearing its backpack; the play
  // puts it in the room of map 3.
  auto fresh = game::start_or_load(folder(), false, 0, std::nullopt);
  ASSERT_TRUE(fresh) << fresh.error().to_string();
  const std::vector<std::string> packed = carried(fresh->world);
  ASSERT_FALSE(packed.empty());

  std::vector<std::string> args = {folder().string(), "uc", "live", "3", "10", kRoom, "write=2"};
  const ToolRun r = run_tool(args);
  ASSERT_EQ(r.status, 0) << r.err;
  auto loaded = game::start_or_load(folder(), true, 2, std::nullopt);
  ASSERT_TRUE(loaded) << loaded.error().to_string();
  EXPECT_EQ(loaded->world.map(), 3);
  EXPECT_EQ(carried(loaded->world), packed);

  // One Avatar in the game: none is left behind in the map it came from.
  auto options = uc::live_options(args);
  ASSERT_TRUE(options);
  std::ostringstream out;
  auto played = uc::play(folder(), *options, out);
  ASSERT_TRUE(played);
  EXPECT_EQ(carried(played->game.world), packed);
  for (const auto& [map, w] : played->game.maps.left) {
    EXPECT_FALSE(world::index_of(w, kAvatar)) << "map " << map;
  }
  // Back on map 0 the Avatar still carries it all.
  ASSERT_TRUE(travel::move_avatar(played->game, 0, {600, 640, 0}, std::nullopt));
  EXPECT_EQ(carried(played->game.world), packed);
}

TEST_F(LiveSave, APlaceWithoutAnyAvatarIsRefusedBeforeAnyTick) {
  // An object cache without the Avatar, and a map it does not stand on.
  support::ObjectCacheWriter cache;
  cache.index_word(0, 0);
  support::write_file(folder() / "GAMEDAT" / "ItemCach.dat", cache.archive());
  const ToolRun r = run_tool(folder(), {"uc", "live", "3", "10", "at=200,260,0"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: no Avatar in the saved game\n");
  EXPECT_EQ(r.out, "starting 09:00 as Avatar\n");
}

}  // namespace
