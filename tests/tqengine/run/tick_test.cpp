/*
 * Runs ticks and updates on small games built on map 3 and checks what one tick does and when it
 * stops early. A tick reports the name of every step to a callback; recorded_tick collects the
 * names and first_steps gives the expected beginning of the full list, so an early end shows as a
 * shorter list. The update tests then check how frame time becomes ticks and which flags are
 * handed back to the caller.
 */
#include "tqengine/src/run/tick.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/game/camera.hpp"
#include "tqengine/src/game/tick_flags.hpp"
#include "tqengine/src/usecode/vm.hpp"

namespace {

constexpr std::uint32_t kAvatarShape = 1;
constexpr std::uint32_t kUsecodeEgg = 5;  // family 4
constexpr std::uint32_t kTeleporter = 6;  // family 8

// An empty clock makes the game a new one, which begins at 243000 and looks for a FIRST egg.
// Scripts are added only on request, because without them the tick ends two steps earlier.
support::GameBuilder builder(bool scripts = false, std::optional<std::uint32_t> clock = 1000) {
  support::GameBuilder b(3);
  b.shape(kAvatarShape, {.x_size = 2, .y_size = 2, .z_size = 8})
      .shape(kUsecodeEgg, {.family = 4})
      .shape(kTeleporter, {.family = 8})
      .clock(clock);
  if (scripts) b.scripts();
  return b;
}

Game bare_game(bool scripts = false, std::optional<std::uint32_t> clock = 1000) {
  return builder(scripts, clock).build();
}

// y is fixed at 100, so two items with the same x lie on the same spot; the tests put eggs under
// the Avatar that way. Only item 1 is given an NPC number.
ItemNumber lay(Game& g, ItemNumber n, std::uint32_t shape, std::int32_t x,
               std::uint16_t quality = 0, std::uint8_t map_array = 0) {
  StoredItem s;
  s.shape = shape;
  s.x = x;
  s.y = 100;
  s.quality = quality;
  s.npc_array = 0x11;
  s.map_array = map_array;
  s.npc = n == 1 ? 1 : 0;
  return support::lay(g, g.world, n, s);
}

std::vector<std::string> recorded_tick(Game& g) {
  std::vector<std::string> seen;
  game::tick(g, [&](std::string_view name) { seen.emplace_back(name); });
  return seen;
}

// The cast is there because iterators are advanced by a signed distance. n must not exceed the
// number of steps.
std::vector<std::string> first_steps(std::size_t n) {
  const auto names = game::tick_steps();
  return {names.begin(), names.begin() + static_cast<std::ptrdiff_t>(n)};
}

TEST(Tick, RunsItsThirtyFourStepsInOrderWhileScriptsRun) {
  Game g = bare_game(true);
  EXPECT_EQ(game::tick_steps().size(), 34u);
  EXPECT_EQ(recorded_tick(g), first_steps(34));
  // Index 11 is the twelfth step, which is why a tick ended by a teleport reports twelve names.
  EXPECT_EQ(game::tick_steps()[11], "query the eggs");
  EXPECT_EQ(game::tick_steps()[31], "run the script machine");
}

TEST(Tick, EndsAfterTheWorldStepsWithoutScripts) {
  Game g = bare_game(false);
  // Names 0 to 31, so the step at index 31 is still reported without scripts and the last two are
  // not. The clock has moved on by one all the same.
  EXPECT_EQ(recorded_tick(g), first_steps(32));
  EXPECT_EQ(g.clock.ticks, 1u);
  EXPECT_EQ(g.clock.time, 1001u);
}

TEST(Tick, ATeleportByAnEggEndsTheTickAndDropsTheEggsAfterIt) {
  Game g = bare_game(true);
  lay(g, 1, kAvatarShape, 100);
  // Quality 7 leads to the destination with the same quality, and map_array 3 is the map the game
  // is already on. The destination differs from this egg by its frame, 1.
  lay(g, 300, kTeleporter, 100, 7, 3);
  const ItemNumber later = lay(g, 301, kUsecodeEgg, 100);
  StoredItem dest;
  dest.shape = kTeleporter;
  dest.frame = 1;
  dest.x = 5000;
  dest.y = 5000;
  dest.quality = 7;
  world::insert_item(g.world, *g.world_data, dest, 302, true);
  EXPECT_EQ(recorded_tick(g), first_steps(12));
  EXPECT_EQ(world::find(g.world, 1)->stored.x, 5000);
  EXPECT_EQ(g.flags.teleport_arrival, 1);
  EXPECT_EQ(world::find(g.world, later)->hatched, 1);  // marked, never hatched
}

TEST(Tick, ATeleportByAnEggToAnotherMapEntersItAndEndsTheTick) {
  Game g = bare_game(true);
  lay(g, 1, kAvatarShape, 100);
  lay(g, 300, kTeleporter, 100, 2, 7);
  // The destination lies only on map 7, so the teleport can find it only by entering that map
  // first.
  World& seven = support::left_map(g, 7);
  StoredItem dest;
  dest.shape = kTeleporter;
  dest.frame = 1;
  dest.x = 5000;
  dest.y = 4000;
  dest.quality = 2;
  support::lay(g, seven, 400, dest);
  EXPECT_EQ(recorded_tick(g), first_steps(12));
  EXPECT_EQ(g.world.map(), 7);
  ASSERT_NE(world::find(g.world, 1), nullptr);
  EXPECT_EQ(world::find(g.world, 1)->stored.y, 4000);
  EXPECT_EQ(g.flags.teleport_arrival, 1);
  EXPECT_EQ(g.flags.map_entered, 1);  // the next tick announces the map
}

// Nothing answers them yet, but the World's lists must not grow tick by tick.
TEST(Tick, TakesTheFrameTriggersAndTheDeathsOutOfTheWorldEveryTick) {
  // Both lists are filled anew before every tick and must be empty right after it, whether or not
  // scripts run.
  Game g = bare_game(false);
  for (int i = 0; i < 3; ++i) {
    g.world.special_steps.push_back({5, 3});
    g.world.death_queue.push_back(6);
    game::tick(g);
    EXPECT_TRUE(g.world.special_steps.empty()) << i;
    EXPECT_TRUE(g.world.death_queue.empty()) << i;
  }
}

TEST(Tick, TheGamesLinesAndTheScriptMachinesGoToOneSink) {
  Game g = builder(true, std::nullopt).build();
  std::vector<std::string> lines;
  // Set before the tick, or the line about the missing egg would go to stderr. The script
  // machine's output reaches the same sink without being set up separately.
  game::set_line_sink(g, [&](std::string_view line) { lines.emplace_back(line); });
  game::tick(g);
  vm::print(g.scripts->machine, "from a script");
  EXPECT_EQ(lines, (std::vector<std::string>{"new game: no FIRST egg on map 3", "from a script"}));
}

TEST(Tick, ANewGameWithoutAFirstEggSaysSoOnceAndPlaysOn) {
  Game g = bare_game(false, std::nullopt);
  EXPECT_EQ(g.clock.time, 243000u);
  testing::internal::CaptureStderr();
  // The second tick must add no line of its own, so the search for the egg happens only on the
  // first.
  game::tick(g);
  game::tick(g);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "new game: no FIRST egg on map 3\n");
  EXPECT_EQ(g.clock.ticks, 2u);
}

TEST(Tick, RunsTheSchedulesWhenTheHourChanges) {
  // The first tick brings the time to 26999, which is still hour 0. The second reaches 27000 and
  // with it hour 1.
  Game g = bare_game(false, 26998);
  game::tick(g);
  EXPECT_EQ(g.clock.hour_cache, 0u);
  game::tick(g);
  EXPECT_EQ(g.clock.hour_cache, 1u);
}

TEST(Tick, RegenerationIsCappedAtTwiceTheStatAndComesAtItsTicks) {
  Game g = bare_game(false);
  NpcStats& a = g.npc_stats[1];
  a.hit_points = 10;
  a.strength = 5;
  a.mana = 3;
  a.intelligence = 9;
  // Mana comes on every 900th tick, so 899 ticks leave it at 3 and the next one makes it 4.
  for (int i = 0; i < 899; ++i) game::tick(g);
  EXPECT_EQ(a.mana, 3);
  game::tick(g);
  EXPECT_EQ(a.mana, 4);
  for (int i = 0; i < 900; ++i) game::tick(g);
  // After 1800 ticks hit points would be due, but 10 is already twice the strength of 5. Hunger
  // has grown by one and the regeneration counter is back at 0.
  EXPECT_EQ(a.hit_points, 10);
  EXPECT_EQ(g.vitals.hunger, 1);
  EXPECT_EQ(g.vitals.regeneration, 0u);
}

TEST(QuakeJitter, WrapsInSignedEightBits) {
  Game g = builder(true).quake({.offset_x = -128, .velocity_x = 127}).build();
  g.scripts->machine.quake = 200;
  // Starts from the seed the game's own generator is expected to have, so one draw here foretells
  // the direction the tick will pick.
  XorShift32 rng{0x2545F491};
  const std::int32_t d = (rng.next() & 1) != 0 ? 1 : -1;
  game::tick(g);
  // d + 127 + 64 wraps to a negative pull, inside the range of 127.
  EXPECT_EQ(g.quake.velocity_x, d + 191 - 256);
  // With d = 1 the velocity is 192 - 256 = -64, and the offset -128 - 64 = -192 wraps to 64.
  EXPECT_EQ(g.quake.offset_x, static_cast<std::int8_t>(static_cast<std::uint8_t>(-128 + d - 65)));
}

TEST(QuakeJitter, StaysWithinStrengthOne) {
  Game g = bare_game(true);
  g.scripts->machine.quake = 1;
  for (int i = 0; i < 300; ++i) {
    game::tick(g);
    EXPECT_LE(std::abs(g.quake.velocity_x), 1);
    EXPECT_LE(std::abs(g.quake.offset_y), 4);
  }
  // Strength 0 puts the offset back to 0 in a single tick rather than letting it run out.
  g.scripts->machine.quake = 0;
  game::tick(g);
  EXPECT_EQ(g.quake.offset_x, 0);
}

// Time left over is kept for the next frame: one frame of 0.0333 is just short of a thirtieth, two
// together hold one tick. A frame counts for half a second at most, so 2.0 gives 15 ticks, and
// negative time gives none.
TEST(Update, RunsOneTickForEveryThirtiethOfASecondOfClampedTime) {
  struct Case {
    float dt;
    int frames;
    std::uint32_t ticks;
  };
  for (const Case c : {Case{0.0333f, 1, 0}, Case{0.0333f, 2, 1}, Case{0.034f, 3, 3},
                       Case{0.033333335f, 1, 1}, Case{2.0f, 1, 15}, Case{-1.0f, 4, 0}}) {
    Game g = bare_game(false);
    for (int i = 0; i < c.frames; ++i) game::update(g, c.dt, {});
    EXPECT_EQ(g.clock.ticks, c.ticks) << c.dt << " x" << c.frames;
  }
}

TEST(Update, ReportsAndClearsTheFastAreaRefreshFlag) {
  Game g = bare_game(false);
  game::tick_flags::refresh_fast_area(g.flags);
  // No time passes, so no tick runs and the result holds nothing but the flags. Reading them
  // clears them, and the second call returns 0.
  EXPECT_EQ(game::update(g, 0.0f, {}), 0x01000001u);
  EXPECT_EQ(game::update(g, 0.0f, {}), 0u);
}

}  // namespace

namespace {

// Stasis, the followed item and the pan are all set to something that must be undone. No script
// process exists, so the update puts them back although no tick runs.
TEST(Update, WhenNoScriptRunsTheAvatarLeavesStasisAndTheCameraFollowsIt) {
  Game g = bare_game(true);
  g.scripts->machine.avatar_in_stasis = true;
  game::camera::follow(g.camera, 300);
  game::camera::pan_to(g.camera, {});
  EXPECT_EQ(game::update(g, 0.0f, {}) & 0x10000u, 0u);
  EXPECT_FALSE(g.scripts->machine.avatar_in_stasis);
  EXPECT_EQ(g.camera.followed, 1);
  EXPECT_FALSE(g.camera.pan);
}

}  // namespace
