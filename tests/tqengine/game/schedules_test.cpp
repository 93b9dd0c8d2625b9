// The schedules: once a game hour every NPC that still exists gets its
// schedule event wherever it lives, and those away from the Avatar leave
// combat on every map first.

#include "tqengine/src/game/schedules.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "tests/support/fixture_game.hpp"
#include "tests/support/game_builder.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqengine/src/game/clock.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace {

constexpr std::uint32_t kVillager = 4;
constexpr std::uint16_t kHere = 3;
constexpr std::uint16_t kLeft = 7;    // a map left earlier, kept as a World
constexpr std::uint16_t kCached = 5;  // a map only the object cache knows

// The villagers' class answers the schedule event with a word; any other
// shape has none.
constexpr std::string_view kClasses = R"(
class Villager 4
event 8
  init 0
  push str "To work."
  push.d bp 6
  calli 6 0x49
  end
)";

// An hour before 2 o'clock, the schedules last run for hour 1.
struct Town {
  explicit Town(bool scripts = true) {
    support::GameBuilder b(kHere);
    b.shape(kVillager, {.x_size = 2, .y_size = 2, .z_size = 8}).clock(2 * game::kTicksPerHour - 1);
    if (scripts) b.scripts();
    g = b.build();
    if (scripts) support::load_scripts(g, kClasses);
    game::clock::note_hour(g.clock);
  }
  ItemNumber villager(World& w, ItemNumber n, bool near = false, std::uint16_t flags = 0) {
    StoredItem s = support::stored_at(kVillager, 1000 + 10 * n, 1000, 0, flags);
    s.npc = n;
    support::lay(g, w, n, s);
    if (near) world::set_fast_area(w, *world::index_of(w, n), true);
    return n;
  }
  // NPC n in the object cache on a map that is neither here nor kept.
  void cached(ItemNumber n) {
    if (!g.data->object_cache) g.data->object_cache = Bytes(map::kCacheSize, 0);
    StoredItem s = support::stored_at(kVillager, 3000, 3000);
    s.npc = n;
    ASSERT_TRUE(map::store_npc(*g.data->object_cache, n, s, kCached));
  }
  std::vector<std::uint16_t> scheduled() const { return support::process_items(g); }
  // The speakers of the words said so far.
  std::vector<std::uint16_t> said() const {
    std::vector<std::uint16_t> out;
    for (const GameEvent& e : g.scripts->machine.events) {
      if (const auto* bark = std::get_if<GameEvent::Bark>(&e.body)) out.push_back(bark->speaker);
    }
    return out;
  }

  Game g;
};

TEST(Schedules, EveryNpcThatExistsGetsItsEventWhereverItLives) {
  Town t;
  t.villager(t.g.world, kAvatar);
  t.villager(t.g.world, 2, true);
  t.villager(support::left_map(t.g, kLeft), 4);
  t.cached(6);
  t.villager(t.g.world, 8);
  t.g.npc_stats[8].dead = true;
  t.villager(t.g.world, 9, false, 0x0800);
  t.villager(t.g.world, 30);
  t.g.npc_stats.resize(20);    // 30 has no stats record: it counts as alive
  t.villager(t.g.world, 300);  // an item, not an NPC

  EXPECT_EQ(game::schedules::due(t.g), (std::vector<ItemNumber>{kAvatar, 2, 4, 6, 30}));
  game::schedules::run(t.g);
  EXPECT_EQ(t.scheduled(), (std::vector<std::uint16_t>{kAvatar, 2, 4, 6, 30}));
}

TEST(Schedules, NpcsAwayFromTheAvatarLeaveCombatOnEveryMap) {
  Town t;
  World& left = support::left_map(t.g, kLeft);
  t.villager(t.g.world, kAvatar);
  t.villager(t.g.world, 2, true);
  t.villager(t.g.world, 3);
  t.villager(left, 4);
  t.cached(6);
  for (const ItemNumber n : {kAvatar, ItemNumber{2}, ItemNumber{3}, ItemNumber{4}, ItemNumber{6}}) {
    combat::set_target(t.g.world, n, 2);
    combat::set_in_combat(left, n, true);
    t.g.npc_stats[n].flag_b3 = true;
  }

  game::schedules::run(t.g);

  EXPECT_EQ(combat::actors_in_combat(t.g.world), (std::vector<ItemNumber>{kAvatar, 2}));
  EXPECT_EQ(combat::actors_in_combat(left), (std::vector<ItemNumber>{kAvatar, 2}))
      << "the Avatar and the NPC in the fast area stay, here and there";
  for (const ItemNumber n : {ItemNumber{3}, ItemNumber{4}, ItemNumber{6}})
    EXPECT_FALSE(t.g.npc_stats[n].flag_b3) << n;
  EXPECT_TRUE(t.g.npc_stats[2].flag_b3);
  EXPECT_EQ(t.scheduled(), (std::vector<std::uint16_t>{kAvatar, 2, 3, 4, 6}));
}

TEST(Schedules, WithoutScriptsNpcsStillLeaveCombat) {
  Town t(false);
  t.villager(t.g.world, 3);
  combat::set_in_combat(t.g.world, 3, true);
  game::schedules::run(t.g);
  EXPECT_FALSE(combat::in_combat(t.g.world, 3));
}

TEST(Schedules, TheTickRunsThemOnceAnHourAndAgainAfterTheHoursAreSet) {
  Town t;
  t.villager(t.g.world, 2);
  game::tick(t.g);  // the clock reaches 2:00
  EXPECT_EQ(t.said(), (std::vector<std::uint16_t>{2}));
  game::tick(t.g);
  game::tick(t.g);
  EXPECT_EQ(t.said(), (std::vector<std::uint16_t>{2}));

  // Setting the hours to the same hour: the request ends one tick, the
  // schedules run in the next.
  requests::append(t.g.scripts->machine.requests, ScriptRequest::SetHours{2});
  game::tick(t.g);
  game::tick(t.g);
  EXPECT_EQ(t.said(), (std::vector<std::uint16_t>{2, 2}));
  EXPECT_EQ(t.g.clock.time, 2 * game::kTicksPerHour + 1);
}

TEST(Schedules, TheFixtureGamesVillagerSaysWhatItGoesToDoWhenTheHourChanges) {
  support::TempDir dir;
  support::write_fixture_game(dir.path());
  auto g = game::start_or_load(dir.path(), false, 0, std::nullopt);
  ASSERT_TRUE(g) << g.error().to_string();
  game::update(*g, game::kTickSeconds, {});  // the first egg's opening
  game::take_events(*g);

  game::clock::set_time(g->clock, 10 * game::kTicksPerHour - 1);
  game::update(*g, game::kTickSeconds, {});
  std::vector<std::string> said;
  for (const GameEvent& e : game::take_events(*g)) {
    if (const auto* bark = std::get_if<GameEvent::Bark>(&e.body))
      said.push_back(
          fmt::format("{}: {}", bark->speaker, std::string(bark->text.begin(), bark->text.end())));
  }
  EXPECT_EQ(said, (std::vector<std::string>{"2: Time to see to the well."}));
}

}  // namespace
