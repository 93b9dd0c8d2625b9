// A game played for a while and then saved: its load must save the very
// bytes it was loaded from, and carry every fixed item's frame and change
// again, however many times it goes round.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fixture_shapes.hpp"
#include "tests/support/save_check.hpp"
#include "tests/tqengine/run/saved_games.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/slots.hpp"
#include "tqengine/src/run/save_game.hpp"
#include "tqengine/src/run/side_file.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/travel/travel.hpp"
#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

namespace fs = std::filesystem;
namespace art = support::fixture_shape;

constexpr WorldPoint kHome{600, 640, 0};
constexpr WorldPoint kOnMap3{200, 300, 0};
constexpr ItemNumber kMapZeroVillager = 2;  // on map 0, where a new game starts

std::string text_of(const fs::path& p) {
  const auto bytes = gamedata::read_file(p);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string{};
}

// Where two files part, so that a failure names a place and not the bytes.
std::string difference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  return fmt::format("{} and {} bytes part at byte {}", a.size(), b.size(), at);
}

// The side file without its second line, which names the save's hash.
std::string side_body(const fs::path& save_file) {
  const std::string text =
      text_of(game::side_file_path(save_file, game::save_hash(*gamedata::read_file(save_file))));
  const std::size_t first = text.find('\n');
  const std::size_t second = text.find('\n', first + 1);
  return second == std::string::npos ? text : text.substr(0, first) + text.substr(second);
}

std::optional<std::uint32_t> first_of_shape(const World& w, std::uint32_t s) {
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    const Item& it = w.item(i);
    if (!it.removed && it.stored.shape == s && it.holder.kind == holder::kWorld) return i;
  }
  return std::nullopt;
}

class PlayedSave : public savetest::SavedGames {
 protected:
  fs::path save(const Game& g, std::uint32_t slot) {
    const auto saved = game::save_to_slot(g, dir.path(), slot, "played");
    EXPECT_TRUE(saved) << saved.error().to_string();
    return saved ? *saved : fs::path{};
  }
  static void play(Game& g, int ticks) {
    for (int t = 0; t < ticks; ++t) game::update(g, game::kTickSeconds, {});
  }
  // Saves into `slot`, loads it and saves the load into `slot` + 1: both
  // saves and their side files must be the same.
  Game cycle(const Game& g, std::uint32_t slot) {
    const fs::path first = save(g, slot);
    Game back = load(slot);
    const fs::path second = save(back, slot + 1);
    EXPECT_EQ(difference(text_of(second), text_of(first)), "") << "slot " << slot;
    EXPECT_EQ(side_body(second), side_body(first)) << "slot " << slot;
    return back;
  }
  void check_torch(bool moved);
};

// Turns the villager by an animation in `direction`, then mirrors its frame:
// no animation shows that frame mirrored, so only the direction it last
// turned to says where it faces (its frame alone would say 0 or 1).
void face_away(Game& g, std::uint64_t direction) {
  const actors::AnimData d{*g.world_data, g.data->anim};
  ASSERT_TRUE(actors::start_animation(g.world, d, kMapZeroVillager, 0, direction).started);
  auto s = world::stored_record(g.world, kMapZeroVillager);
  ASSERT_TRUE(s);
  s->flags |= itemflag::kMirrored;
  world::set_record_of(g.world, *g.world_data, kMapZeroVillager, *s);
  ASSERT_EQ(actors::facing(g.world, g.data->anim, kMapZeroVillager), direction);
}

std::optional<std::uint64_t> villager_facing(const Game& g) {
  return actors::facing(g.world, g.data->anim, kMapZeroVillager);
}

// Ticks move animated frames, fixed items' among them, on the map in hand
// and on the map left before.
TEST_F(PlayedSave, AGamePlayedForTicksSavesTheSameBytesAfterEachLoad) {
  Game g = new_game();
  ASSERT_TRUE(travel::move_avatar(g, 3, kOnMap3, std::nullopt));
  play(g, 31);
  ASSERT_TRUE(travel::move_avatar(g, 0, kHome, std::nullopt));
  play(g, 47);
  Game once = cycle(g, 3);
  play(once, 13);
  Game twice = cycle(once, 5);
  cycle(twice, 7);
}

// What play changes about the object cache beyond the items themselves (the
// order of the NPCs on a block's chain, the slots that items left), and the
// frames of fixed containers, which the cache or the side file carries.
TEST_F(PlayedSave, ACacheChangedByPlaySavesTheSameBytesAfterALoad) {
  struct Case {
    const char* what;
    std::function<void(Game&)> play;
  };
  const std::vector<Case> cases{
      {"the Avatar enters map 1 beside NPC 3, on its block, after it in record order",
       [](Game& g) {
         ASSERT_TRUE(travel::move_avatar(g, 1, {300, 340, 0}, std::nullopt));
       }},
      {"the Avatar lays its backpack down: its cache slot is freed",
       [](Game& g) {
         const auto carried = contents::children(g.world, kAvatar);
         ASSERT_FALSE(carried.empty());
         world::place_in_world(g.world, *g.world_data, carried.front(), 620, 660, 0);
       }},
      {"the fixed chests take another frame, one of them on a map left",
       [](Game& g) {
         for (std::uint32_t i = 0; i < g.world.items().size(); ++i) {
           if (g.world.item(i).stored.shape == art::kChest)
             world::set_frame(g.world, *g.world_data, i, 1);
         }
         ASSERT_TRUE(travel::move_avatar(g, 3, kOnMap3, std::nullopt));
         const auto chest = first_of_shape(g.world, art::kChest);
         ASSERT_TRUE(chest);
         world::set_frame(g.world, *g.world_data, *chest, 1);
       }},
  };
  std::uint32_t slot = 21;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g = new_game();
    c.play(g);
    if (HasFatalFailure()) return;
    cycle(g, slot);
    slot += 2;
  }
}

// The object cache holds the live state of the Avatar's map alone: a game
// started on another map, saved, must still hold what the cache held (a
// coin held by a sword, which no map file can carry, once), and its load,
// started on that other map again, must save the same bytes.
TEST_F(PlayedSave, AGameStartedOnAnotherMapKeepsWhatTheCacheHeld) {
  auto elsewhere = game::start_or_load(dir.path(), false, 0, 3);
  ASSERT_TRUE(elsewhere) << elsewhere.error().to_string();
  ASSERT_EQ(elsewhere->world.map(), 3);
  ASSERT_TRUE(elsewhere->maps.left.contains(0));
  World& home = elsewhere->maps.left.at(0);
  const auto sword = first_of_shape(home, art::kSword);
  ASSERT_TRUE(sword);
  StoredItem coin;
  coin.shape = art::kCoins;
  coin.quality = 3;
  ASSERT_TRUE(world::create_item(home, *elsewhere->world_data, coin, home.numbers()[*sword]));
  const std::vector<std::string> before = support::inventory(home);
  const fs::path first = save(*elsewhere, 31);
  EXPECT_EQ(support::inventory(load(31).world), before);
  auto again = game::start_or_load(dir.path(), true, 31, 3);
  ASSERT_TRUE(again) << again.error().to_string();
  const fs::path second = save(*again, 32);
  EXPECT_EQ(difference(text_of(second), text_of(first)), "");
  EXPECT_EQ(side_body(second), side_body(first));
}

// An NPC facing another way than its frame shows is saved facing the way it
// turned, and its load faces that way again: it saves the same bytes, and
// the villager faces the same way when the Avatar comes back to its map.
TEST_F(PlayedSave, AnNpcWhoseFrameShowsNoDirectionKeepsItsDirectionThroughALoad) {
  Game g = new_game();
  face_away(g, 5);
  if (HasFatalFailure()) return;
  Game back = cycle(g, 41);
  EXPECT_EQ(villager_facing(back), 5u);
  cycle(back, 43);

  Game left = new_game();
  face_away(left, 7);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(travel::move_avatar(left, 3, kOnMap3, std::nullopt));
  Game loaded = cycle(left, 45);
  travel::change_map(loaded, 0, std::nullopt);
  EXPECT_EQ(villager_facing(loaded), 7u) << "back on the villager's map";
}

// A fixed torch on a map left earlier comes back from the side file at the
// frame it was saved at, through any number of loads, whether it was moved
// or only its frame changed.
TEST_F(PlayedSave, AFixedTorchOnAMapLeftKeepsItsFrameThroughEveryLoad) {
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved" : "in place");
    check_torch(moved);
  }
}

void PlayedSave::check_torch(bool moved) {
  Game g = new_game();
  ASSERT_TRUE(travel::move_avatar(g, 3, kOnMap3, std::nullopt));
  const auto torch = first_of_shape(g.world, art::kTorch);
  ASSERT_TRUE(torch);
  if (moved) world::place_in_world(g.world, *g.world_data, g.world.numbers()[*torch], 220, 140, 0);
  world::set_frame(g.world, *g.world_data, *world::index_of(g.world, g.world.numbers()[*torch]), 1);
  ASSERT_TRUE(travel::move_avatar(g, 0, kHome, std::nullopt));
  Game back = std::move(g);
  const std::uint32_t first = moved ? 11 : 3;
  for (std::uint32_t slot = first; slot < first + 6; slot += 2) {
    back = cycle(back, slot);
    Game seen = load(slot + 1);
    travel::change_map(seen, 3, std::nullopt);
    const auto again = first_of_shape(seen.world, art::kTorch);
    ASSERT_TRUE(again);
    EXPECT_EQ(seen.world.item(*again).stored.frame, 1u) << "slot " << slot;
    EXPECT_EQ(seen.world.item(*again).stored.x, moved ? 220 : 180);
  }
}

}  // namespace
