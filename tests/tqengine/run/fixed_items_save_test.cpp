// Fixed items through a save and a load: FIXED.DAT builds every map anew,
// so what happened to its items on maps left earlier, or in blocks the
// object cache leaves out, must come back from the side file, neither
// duplicated nor revived.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqengine/run/saved_games.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqdata/src/slots.hpp"
#include "tqengine/src/game/game_host.hpp"
#include "tqengine/src/run/save_game.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/travel/travel.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

namespace fs = std::filesystem;
namespace art = support::fixture_shape;

// Where the Avatar stands on each fixture map it goes to.
constexpr WorldPoint kHome{600, 640, 0};
constexpr WorldPoint kOnMap1{500, 500, 0};
constexpr WorldPoint kOnMap3{200, 300, 0};

// An item and its holders in terms that survive a load: shapes and
// positions, NPCs by number.
std::string place_of(const World& w, ItemNumber n) {
  std::string out;
  for (int step = 0; step < 64; ++step) {
    const Item* it = world::find(w, n);
    if (it == nullptr) return out + "?";
    if (it->holder.kind == holder::kWorld) {
      const StoredItem& s = it->stored;
      return out + fmt::format("at {},{},{}", s.x, s.y, s.z);
    }
    n = it->holder.parent;
    const Item* holder = world::find(w, n);
    if (holder == nullptr) return out + "in ?";
    out += n < kFirstItemNumber ? fmt::format("in npc {} ", n)
                                : fmt::format("in {} ", holder->stored.shape);
  }
  return out;
}

// Every live item of the shape in every World the game holds, as
// "map {m} {place}", sorted.
std::vector<std::string> everywhere(const Game& g, std::uint32_t s) {
  std::vector<std::string> found;
  const auto look = [&](const World& w) {
    for (std::uint32_t i = 0; i < w.items().size(); ++i) {
      const Item& it = w.item(i);
      if (!it.removed && it.stored.shape == s)
        found.push_back(fmt::format("map {} {}", w.map(), place_of(w, w.numbers()[i])));
    }
  };
  look(g.world);
  for (const auto& [map, w] : g.maps.left) look(w);
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<ItemNumber> all_of_shape(const World& w, std::uint32_t s) {
  std::vector<ItemNumber> found;
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    if (!w.item(i).removed && w.item(i).stored.shape == s) found.push_back(w.numbers()[i]);
  }
  return found;
}

ItemNumber first_of_shape(const World& w, std::uint32_t s) {
  const auto found = all_of_shape(w, s);
  return found.empty() ? 0 : found.front();
}

std::string fixed_lines_of(const fs::path& side) {
  const auto bytes = gamedata::read_file(side);
  std::string out;
  if (!bytes) return out;
  const std::string text(bytes->begin(), bytes->end());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    if (text.compare(at, 6, "fixed ") == 0) out += text.substr(at, end - at) + "\n";
    at = end + 1;
  }
  return out;
}

class FixedItemsSave : public savetest::SavedGames {
 protected:
  void save(const Game& g, std::uint32_t slot) {
    const auto saved = game::save_to_slot(g, dir.path(), slot, "fixed");
    ASSERT_TRUE(saved) << saved.error().to_string();
  }
  // The slot's side file, whatever its name carries after the save's.
  fs::path side_of(std::uint32_t slot) {
    const std::string save = save::slot_file_name(slot);
    for (const auto& e : fs::directory_iterator(dir.path() / "Savegame")) {
      const std::string name = e.path().filename().string();
      if (name.starts_with(save + ".") && name.ends_with(".vmg")) return e.path();
    }
    return {};
  }
  // The slot loaded onto the map, as "--save N" with a map does.
  Game load_on(std::uint32_t slot, std::uint16_t map) {
    auto g = game::start_or_load(dir.path(), true, slot, map);
    EXPECT_TRUE(g) << g.error().to_string();
    return std::move(g).value();
  }
  static void go(Game& g, std::uint16_t map, WorldPoint to) {
    ASSERT_TRUE(travel::move_avatar(g, map, to, std::nullopt));
  }
  // Makes each map's World current in turn, as a player walking in would,
  // leaving the Avatar at home.
  static void visit(Game& g, std::initializer_list<std::uint16_t> maps) {
    for (const std::uint16_t m : maps) travel::change_map(g, m, std::nullopt);
  }

  // On map 3 the signpost goes into the Avatar's pack; on map 1 a cobweb
  // (a glob member) is destroyed, the barrel is moved, its arrows go onto
  // the ground and the map's key into the barrel. Then home.
  static void play_elsewhere(Game& g) {
    go(g, 3, kOnMap3);
    const WorldData& data = *g.world_data;
    const ItemNumber sign = first_of_shape(g.world, art::kSignpost);
    ASSERT_NE(sign, 0);
    contents::put_into(g.world, data, sign, kAvatar, 3, 3);
    go(g, 1, kOnMap1);
    World& w = g.world;
    const ItemNumber cobweb = first_of_shape(w, art::kCobweb);
    const ItemNumber barrel = first_of_shape(w, art::kBarrel);
    const ItemNumber arrows = first_of_shape(w, art::kArrows);
    const ItemNumber key = first_of_shape(w, art::kKey);
    ASSERT_TRUE(cobweb != 0 && barrel != 0 && arrows != 0 && key != 0);
    ASSERT_EQ(world::find(w, barrel)->holder_class, holderclass::kFixed);
    world::destroy_item(w, data, cobweb);
    world::place_in_world(w, data, barrel, 800, 820, 0);
    world::place_in_world(w, data, arrows, 310, 310, 0);
    contents::put_into(w, data, key, barrel, 4, 4);
    go(g, 0, kHome);
  }
  static void expect_played_elsewhere(const Game& g) {
    EXPECT_EQ(everywhere(g, art::kSignpost),
              std::vector<std::string>{"map 0 in npc 1 at 600,640,0"});
    EXPECT_EQ(everywhere(g, art::kCobweb).size(), 1u);
    EXPECT_EQ(everywhere(g, art::kBarrel),
              (std::vector<std::string>{"map 1 at 800,820,0", "map 3 at 96,340,0"}));
    EXPECT_EQ(everywhere(g, art::kArrows),
              (std::vector<std::string>{"map 0 in 7 at 350,250,0", "map 1 at 310,310,0"}));
    EXPECT_EQ(everywhere(g, art::kKey),
              (std::vector<std::string>{"map 0 at 710,650,0", "map 0 in 7 in 6 at 256,256,0",
                                        "map 1 in 20 at 800,820,0"}));
  }
};

TEST_F(FixedItemsSave, AFixedItemCarriedOffAnotherMapIsOnlyInThePack) {
  Game g = new_game();
  go(g, 3, kOnMap3);
  const ItemNumber sign = first_of_shape(g.world, art::kSignpost);
  ASSERT_NE(sign, 0);
  contents::put_into(g.world, *g.world_data, sign, kAvatar, 3, 3);
  go(g, 0, kHome);
  save(g, 3);
  Game back = load(3);
  visit(back, {3});
  EXPECT_EQ(everywhere(back, art::kSignpost),
            std::vector<std::string>{"map 0 in npc 1 at 600,640,0"});
}

TEST_F(FixedItemsSave, FixedItemsDestroyedOnAnotherMapStayGone) {
  Game g = new_game();
  go(g, 1, kOnMap1);
  const WorldData& data = *g.world_data;
  const std::vector<ItemNumber> cobwebs = all_of_shape(g.world, art::kCobweb);
  ASSERT_EQ(cobwebs.size(), 2u);
  world::destroy_item(g.world, data, cobwebs[1]);
  // A destroyed container leaves its contents on the ground.
  world::destroy_item(g.world, data, first_of_shape(g.world, art::kBarrel));
  go(g, 0, kHome);
  save(g, 3);
  Game back = load(3);
  visit(back, {1});
  EXPECT_EQ(everywhere(back, art::kCobweb), everywhere(g, art::kCobweb));
  EXPECT_TRUE(everywhere(back, art::kBarrel).empty());
  EXPECT_EQ(everywhere(back, art::kArrows),
            (std::vector<std::string>{"map 0 in 7 at 350,250,0", "map 1 at 300,300,0"}));
}

TEST_F(FixedItemsSave, FixedItemsMovedOrRefilledOnAnotherMapStayAsTheyWere) {
  Game g = new_game();
  play_elsewhere(g);
  expect_played_elsewhere(g);
  save(g, 3);
  Game back = load(3);
  visit(back, {1, 3});
  expect_played_elsewhere(back);
}

// Every edit lives on in a second save: first for maps not entered since
// the load (carried as they were read), then for maps entered again.
TEST_F(FixedItemsSave, ASecondSaveAndLoadKeepsEveryEdit) {
  Game g = new_game();
  play_elsewhere(g);
  save(g, 3);
  Game once = load(3);
  save(once, 4);
  EXPECT_EQ(fixed_lines_of(side_of(4)), fixed_lines_of(side_of(3)));
  EXPECT_NE(fixed_lines_of(side_of(4)), "");
  Game twice = load(4);
  visit(twice, {1, 3, 0});
  expect_played_elsewhere(twice);
  save(twice, 5);
  Game thrice = load(5);
  visit(thrice, {3, 1});
  expect_played_elsewhere(thrice);
}

// A script that changes an NPC of a map not entered since the load builds
// that map's World there and then: with its edits, once.
TEST_F(FixedItemsSave, AMapAScriptReachesIntoIsBuiltWithItsEdits) {
  Game g = new_game();
  play_elsewhere(g);
  save(g, 3);
  Game back = load(3);
  ASSERT_FALSE(back.maps.left.contains(1));
  GameHost host(HostParts{back.world, *back.world_data, *back.data, back.npc_stats, &back.maps.left,
                          &back.fixed_edits});
  constexpr ItemNumber kVillagerOnMap1 = 3;
  const auto villager = host.item_record(kVillagerOnMap1);
  ASSERT_TRUE(villager);
  host.set_item_record(kVillagerOnMap1, *villager);
  ASSERT_TRUE(back.maps.left.contains(1));
  EXPECT_EQ(everywhere(back, art::kBarrel), std::vector<std::string>{"map 1 at 800,820,0"});
  visit(back, {1, 3});
  expect_played_elsewhere(back);
}

// A block emptied of everything lying in it: whether the object cache
// marks it as held or leaves it out, nothing taken from it comes back.
TEST_F(FixedItemsSave, FixedItemsTakenFromABlockLeftEmptyExistOnce) {
  Game g = new_game();
  World& w = g.world;
  const WorldData& data = *g.world_data;
  std::vector<ItemNumber> lying;
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    const Item& it = w.item(i);
    const ItemNumber n = w.numbers()[i];
    if (!it.removed && it.holder.kind == holder::kWorld && n != kAvatar &&
        (it.stored.x >> 9) == 0 && (it.stored.y >> 9) == 0)
      lying.push_back(n);
  }
  ASSERT_GT(lying.size(), 10u);
  for (const ItemNumber n : lying) {
    if (n < kFirstItemNumber) {
      world::place_in_world(w, data, n, 700, 600, 0);
    } else {
      contents::put_into(w, data, n, kAvatar, 1, 1);
    }
  }
  save(g, 3);
  Game back = load(3);
  for (const std::uint32_t s : {art::kFloor, art::kWall, art::kChest, art::kTorch, art::kFountain,
                                art::kDoor, art::kSword, art::kBag}) {
    EXPECT_EQ(everywhere(back, s), everywhere(g, s)) << "shape " << s;
  }
}

// A block too full for the object cache is left out of it whole and comes
// back from the map files: its fixed items as FIXED.DAT holds them, unless
// the side file says otherwise.
TEST_F(FixedItemsSave, FixedItemsChangedInABlockTooFullForTheCacheComeBackChanged) {
  Game g = new_game();
  World& w = g.world;
  const WorldData& data = *g.world_data;
  StoredItem key;
  key.shape = art::kKey;
  key.x = 100;
  key.y = 450;
  for (std::size_t i = 0; i < map::kCacheSlots; ++i)
    ASSERT_TRUE(world::add_item(w, data, key, true));
  contents::put_into(w, data, first_of_shape(w, art::kTorch), kAvatar, 2, 2);
  world::destroy_item(w, data, first_of_shape(w, art::kDoor));
  world::place_in_world(w, data, first_of_shape(w, art::kFountain), 150, 400, 0);
  const std::vector<std::uint16_t> left_out = game::collect_save_state(g).left_out_blocks.blocks;
  ASSERT_TRUE(std::find(left_out.begin(), left_out.end(), 0) != left_out.end());
  save(g, 3);
  Game back = load(3);
  for (const std::uint32_t s : {art::kTorch, art::kDoor, art::kFountain, art::kFloor, art::kWall,
                                art::kChest, art::kCoins}) {
    EXPECT_EQ(everywhere(back, s), everywhere(g, s)) << "shape " << s;
  }
  EXPECT_EQ(everywhere(back, art::kKey), everywhere(g, art::kKey));
}

// NONFIXED.DAT cannot nest contents under an item other than a container:
// on a map left earlier such an item goes through the side file whole, and
// comes back once, through any number of saves and loads.
TEST_F(FixedItemsSave, ItemsHeldByANonContainerOnAnotherMapComeBackOnce) {
  Game g = new_game();
  go(g, 1, kOnMap1);
  const WorldData& data = *g.world_data;
  StoredItem table;
  table.shape = art::kTable;
  table.x = 400;
  table.y = 410;
  const auto top = world::add_item(g.world, data, table, true);
  ASSERT_TRUE(top);
  StoredItem armour;
  armour.shape = art::kArmour;
  ASSERT_TRUE(world::create_item(g.world, data, armour, *top));
  go(g, 0, kHome);
  const std::vector<std::string> tables = everywhere(g, art::kTable);
  const std::vector<std::string> armours = everywhere(g, art::kArmour);
  ASSERT_EQ(std::count(armours.begin(), armours.end(), "map 1 in 16 at 400,410,0"), 1);
  save(g, 3);
  EXPECT_NE(fixed_lines_of(side_of(3)).find("fixed 1 loose 400 410 0 16 "), std::string::npos);
  Game once = load(3);
  visit(once, {1, 0});
  EXPECT_EQ(everywhere(once, art::kTable), tables);
  EXPECT_EQ(everywhere(once, art::kArmour), armours);
  // Saved again with map 1 built anew, then with map 1 not entered since
  // the load.
  save(once, 4);
  Game twice = load(4);
  save(twice, 5);
  EXPECT_EQ(fixed_lines_of(side_of(5)), fixed_lines_of(side_of(4)));
  Game thrice = load(5);
  visit(thrice, {1, 0});
  EXPECT_EQ(everywhere(thrice, art::kTable), tables);
  EXPECT_EQ(everywhere(thrice, art::kArmour), armours);
}

// A game loaded onto a map other than the Avatar's: the object cache keeps
// the Avatar's blocks, so such items on the map in hand go through the side
// file too. The save is its own fixed point, and the slot still loads on
// the Avatar's map.
TEST_F(FixedItemsSave, ItemsHeldByANonContainerOnTheMapInHandSaveWhenTheAvatarIsElsewhere) {
  Game g = new_game();
  go(g, 1, kOnMap1);
  StoredItem table;
  table.shape = art::kTable;
  table.x = 400;
  table.y = 410;
  const auto top = world::add_item(g.world, *g.world_data, table, true);
  ASSERT_TRUE(top);
  StoredItem armour;
  armour.shape = art::kArmour;
  ASSERT_TRUE(world::create_item(g.world, *g.world_data, armour, *top));
  go(g, 0, kHome);
  const std::vector<std::string> tables = everywhere(g, art::kTable);
  const std::vector<std::string> armours = everywhere(g, art::kArmour);
  save(g, 3);
  Game there = load_on(3, 1);
  ASSERT_EQ(there.world.map(), 1);
  ASSERT_EQ(world::find(there.world, kAvatar), nullptr);
  EXPECT_EQ(everywhere(there, art::kArmour), armours);
  ASSERT_NO_FATAL_FAILURE(save(there, 4));
  EXPECT_NE(fixed_lines_of(side_of(4)).find("fixed 1 loose 400 410 0 16 "), std::string::npos);
  Game again = load_on(4, 1);
  EXPECT_EQ(everywhere(again, art::kTable), tables);
  EXPECT_EQ(everywhere(again, art::kArmour), armours);
  save(again, 5);
  const auto bytes_of = [](const fs::path& p) {
    auto read = gamedata::read_file(p);
    return read ? *read : Bytes{};
  };
  const fs::path saves = dir.path() / "Savegame";
  const Bytes first = bytes_of(saves / save::slot_file_name(4));
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(bytes_of(saves / save::slot_file_name(5)) == first) << "the saves differ";
  EXPECT_TRUE(bytes_of(side_of(5)) == bytes_of(side_of(4))) << "the side files differ";
  Game home = load(4);
  ASSERT_EQ(home.world.map(), 0);
  visit(home, {1, 0});
  EXPECT_EQ(everywhere(home, art::kTable), tables);
  EXPECT_EQ(everywhere(home, art::kArmour), armours);
}

// A side-file line that does not read is passed over, and the load says
// so; the others still hold.
TEST_F(FixedItemsSave, ADamagedFixedLineCostsOnlyItsOwnEdit) {
  Game g = new_game();
  play_elsewhere(g);
  save(g, 3);
  const fs::path side = side_of(3);
  const auto bytes = gamedata::read_file(side);
  ASSERT_TRUE(bytes);
  std::string text(bytes->begin(), bytes->end());
  // The line of the barrel as it now lies, its contents cut short.
  const std::size_t lies = text.find(" lies 800 820 0 ");
  ASSERT_NE(lies, std::string::npos);
  const std::size_t end = text.find('\n', lies);
  text.erase(end - 5, 5);
  support::write_file(side, text);
  const auto line =
      std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(lies), '\n');
  testing::internal::CaptureStderr();
  Game back = load(3);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(fmt::format("side file: 1 fixed-item line is not read and is passed over, the "
                                 "first of them on line {}\n",
                                 line + 1)),
            std::string::npos)
      << err;
  visit(back, {1, 3});
  EXPECT_EQ(everywhere(back, art::kBarrel), std::vector<std::string>{"map 3 at 96,340,0"})
      << "map 1's barrel is gone from 300,300 and never laid at 800,820";
  EXPECT_EQ(everywhere(back, art::kSignpost),
            std::vector<std::string>{"map 0 in npc 1 at 600,640,0"});
  EXPECT_EQ(everywhere(back, art::kCobweb).size(), 1u);
}

}  // namespace
