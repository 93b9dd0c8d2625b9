/*
 * Checks how changes to a map's fixed items are found, stored and put back. differences compares a
 * World with what the game data builds and gives a MapFixedEdits; apply replays that on another
 * fresh build. apply_pending does the same for edits waiting under a map's number, and for_save
 * gathers edits from the Worlds in memory and from those still waiting. The tests share small_game
 * and fresh, so an edited World can be held against an untouched build of the same map. Loose
 * items, which are not fixed, travel in the same record with their contents.
 */
#include "tqengine/src/game/fixed_edits.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/flex_writer.hpp"
#include "tests/support/game_builder.hpp"
#include "tests/support/map_writer.hpp"
#include "tqengine/src/game/maps.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/load.hpp"
#include "tqengine/src/world/trees.hpp"

namespace {

namespace fe = game::fixed_edits;

constexpr std::uint16_t kMap = 5;
constexpr std::uint32_t kPost = 1;
constexpr std::uint32_t kChest = 2;    // a container
constexpr std::uint32_t kFlame = 3;    // animates
constexpr std::uint32_t kGlobEgg = 4;  // stands for two posts

// Map 5: two posts at one place told apart only by quality, a chest in the
// block east of them holding a post, a flame, and a glob egg.
Game small_game() {
  // The items lie in three blocks, which the tests below name: posts and flame in (0, 0), chest in
  // (1, 0), egg in (2, 2).
  Game g = support::GameBuilder(kMap)
               .shape(kPost, {.x_size = 1, .y_size = 1})
               .shape(kChest, {.family = 6, .x_size = 2, .y_size = 2})
               .shape(kFlame, {.anim_kind = 5})
               .shape(kGlobEgg, {.family = 3})
               .build();
  support::MapEntryWriter map;
  map.item(100, 100, 0, kPost, 0, 1).item(100, 100, 0, kPost, 0, 2);
  map.item(600, 100, 0, kChest).inside(1, 3, 3, kPost, 0, 9);
  map.item(200, 200, 0, kFlame);
  map.item(1100, 1100, 0, kGlobEgg, 0, 0);
  support::FlexWriter fixed;
  fixed.set(kMap, map.bytes());
  g.data->fixed = std::move(flex::parse(fixed.build())).value();
  // Must be in place before a map is loaded, since loading is where the egg turns into these two
  // posts.
  g.data->globs = {Glob{{{4, 4, 0, kPost, 0}, {8, 8, 0, kPost, 0}}}};
  return g;
}

World fresh(const Game& g) {
  // Each call loads from the game data again, so changes to one World never show in the next. The
  // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
  auto w = world::load_map(*g.data, *g.world_data, kMap);
  EXPECT_TRUE(w) << w.error().to_string();
  return std::move(w).value();
}

std::vector<ItemNumber> of_shape(const World& w, std::uint32_t s) {
  // Gives item numbers in table order, which callers rely on: at(0) and at(1) are the twins and
  // back() is a post from the glob. Items inside a holder are left out, so the post in the chest
  // is not counted.
  std::vector<ItemNumber> found;
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    const Item& it = w.item(i);
    if (!it.removed && it.holder.kind == holder::kWorld && it.stored.shape == s)
      found.push_back(w.numbers()[i]);
  }
  return found;
}

// The fixed items lying in the World with their contents, sorted.
std::vector<std::string> fixed_items(const World& w) {
  // Item numbers are kept out of the lines and the lines are sorted, because a rebuilt World need
  // not number or order its items as the changed one does.
  std::vector<std::string> out;
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    const Item& it = w.item(i);
    if (it.removed || it.holder_class != holderclass::kFixed || it.holder.kind != holder::kWorld)
      continue;
    const StoredItem& s = it.stored;
    std::string line = fmt::format("{} at {},{},{} frame {} quality {} flags {:x} holds", s.shape,
                                   s.x, s.y, s.z, s.frame, s.quality, s.flags);
    // The bytes of everything inside go into the line, so a chest with other contents compares as
    // different even when its own record is the same.
    for (const std::uint8_t b : world::save_tree_of(w, w.numbers()[i]))
      line += fmt::format(" {:02x}", b);
    out.push_back(line);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FixedEdits, AFreshBuildDiffersInNothing) {
  const Game g = small_game();
  World w = fresh(g);
  EXPECT_TRUE(fe::differences(*g.data, *g.world_data, w, {}).empty());
  // An open item window is no change.
  StoredItem chest = *world::stored_record(w, of_shape(w, kChest).at(0));
  chest.flags |= itemflag::kWindowOpen;
  // The whole record is written back with one more flag set, so kWindowOpen is all that
  // differences has to overlook here.
  world::set_record_of(w, *g.world_data, of_shape(w, kChest).at(0), chest);
  EXPECT_TRUE(fe::differences(*g.data, *g.world_data, w, {}).empty());
}

struct Change {
  const char* what;
  std::function<void(World&, const WorldData&)> make;
};

// Each change makes a round trip: change a fresh build, take the differences, apply them to a
// second fresh build. A new kind of change to fixed items can be covered by adding a row.
TEST(FixedEdits, AppliedToAFreshBuildTheDifferencesGiveBackTheFixedItems) {
  const Change changes[] = {
      {"the first twin destroyed",
       [](World& w, const WorldData& d) { world::destroy_item(w, d, of_shape(w, kPost).at(0)); }},
      {"the second twin destroyed",
       [](World& w, const WorldData& d) { world::destroy_item(w, d, of_shape(w, kPost).at(1)); }},
      {"a twin moved",
       [](World& w, const WorldData& d) {
         // Moving one twin leaves the other at the old place, so the edits must pick out the right
         // one by its quality.
         world::place_in_world(w, d, of_shape(w, kPost).at(1), 900, 40, 2);
       }},
      {"a twin's quality changed",
       [](World& w, const WorldData& d) {
         const ItemNumber n = of_shape(w, kPost).at(0);
         StoredItem s = *world::stored_record(w, n);
         s.quality = 77;
         world::set_record_of(w, d, n, s);
       }},
      {"the chest emptied",
       [](World& w, const WorldData& d) {
         const ItemNumber chest = of_shape(w, kChest).at(0);
         world::destroy_item(w, d, contents::children(w, chest).at(0));
       }},
      {"a twin put into the chest",
       [](World& w, const WorldData& d) {
         // This touches two places at once: the twin is missing from the World and the chest has
         // new contents.
         contents::put_into(w, d, of_shape(w, kPost).at(1), of_shape(w, kChest).at(0), 5, 6);
       }},
      {"a glob member taken away",
       [](World& w, const WorldData&) { world::remove_item(w, of_shape(w, kPost).back()); }},
      {"the flame on another frame in place",
       [](World& w, const WorldData& d) {
         // set_frame takes an index into the item table, so the number is looked up first.
         world::set_frame(w, d, *world::index_of(w, of_shape(w, kFlame).at(0)), 3);
       }},
      {"the flame moved on another frame",
       [](World& w, const WorldData& d) {
         const ItemNumber n = of_shape(w, kFlame).at(0);
         world::set_frame(w, d, *world::index_of(w, n), 2);
         // An x below zero and a y past 65535 do not fit an unsigned 16-bit field; the rebuilt
         // item must match whatever the World holds for them.
         world::place_in_world(w, d, n, -40, 70000, 9);
       }},
  };
  const Game g = small_game();
  const WorldData& view = *g.world_data;
  for (const Change& c : changes) {
    World changed = fresh(g);
    c.make(changed, view);
    const MapFixedEdits edits = fe::differences(*g.data, view, changed, {});
    // Without this, a change that went unnoticed would be reported less clearly by the comparison
    // below.
    EXPECT_FALSE(edits.empty()) << c.what;
    World rebuilt = fresh(g);
    fe::apply(rebuilt, view, edits, {});
    EXPECT_EQ(fixed_items(rebuilt), fixed_items(changed)) << c.what;
    // Comparing again must give the same edits, so saving and loading over and over does not make
    // them drift.
    EXPECT_EQ(fe::differences(*g.data, view, rebuilt, {}), edits) << c.what;
  }
}

TEST(FixedEdits, SkippedBlocksAreNeitherComparedNorChanged) {
  const Game g = small_game();
  const WorldData& view = *g.world_data;
  World changed = fresh(g);
  world::destroy_item(changed, view, of_shape(changed, kChest).at(0));  // block (1, 0)
  world::destroy_item(changed, view, of_shape(changed, kFlame).at(0));  // block (0, 0)
  fe::Blocks east;
  // A block's bit is x * 64 + y, so the chest's block (1, 0) is bit 64. Bits that are set mean
  // skip.
  east.set(1 * 64 + 0);
  const MapFixedEdits edits = fe::differences(*g.data, view, changed, east);
  ASSERT_EQ(edits.gone.size(), 1u);
  EXPECT_EQ(edits.gone[0].shape, kFlame);
  // Edits for a skipped block are passed over on the way in too.
  MapFixedEdits both = fe::differences(*g.data, view, changed, {});
  World rebuilt = fresh(g);
  fe::apply(rebuilt, view, both, east);
  // The chest survives although the edits say it is gone, because its block is skipped; the
  // flame's block is not, so the flame goes.
  EXPECT_EQ(of_shape(rebuilt, kChest).size(), 1u);
  EXPECT_TRUE(of_shape(rebuilt, kFlame).empty());
}

TEST(FixedEdits, PendingEditsApplyOnceAndOnlyToTheirOwnMap) {
  Game g = small_game();
  const World before = fresh(g);
  MapFixedEdits flame_gone;
  // An edit names a fixed item by its stored record, not by its number, so it still fits after the
  // map is built anew.
  flame_gone.gone.push_back(*world::stored_record(before, of_shape(before, kFlame).at(0)));
  g.fixed_edits.pending[kMap] = flame_gone;
  // The same edit filed under another map must stay there untouched until that map is built.
  g.fixed_edits.pending[kMap + 1] = flame_gone;
  World w = fresh(g);
  fe::apply_pending(g.fixed_edits, *g.data, *g.world_data, w);
  // Applying takes the entry out of pending. From then on the World itself is what carries the
  // change, which is why the second build below has its flame again.
  EXPECT_TRUE(of_shape(w, kFlame).empty());
  EXPECT_FALSE(g.fixed_edits.pending.contains(kMap));
  EXPECT_TRUE(g.fixed_edits.pending.contains(kMap + 1));
  World again = fresh(g);
  fe::apply_pending(g.fixed_edits, *g.data, *g.world_data, again);
  EXPECT_EQ(of_shape(again, kFlame).size(), 1u);
}

TEST(FixedEdits, ASaveCarriesWhatIsPendingForMapsNotInMemoryAndTheRestFromTheWorlds) {
  Game g = small_game();
  MapFixedEdits other;
  other.gone.push_back(StoredItem{});
  g.world = fresh(g);
  world::destroy_item(g.world, *g.world_data, of_shape(g.world, kFlame).at(0));
  g.fixed_edits.pending[kMap] = other;  // stale: the map is in memory
  g.fixed_edits.pending[6] = other;     // a map not entered since the load
  g.fixed_edits.pending[7] = other;     // entered, and as FIXED.DAT builds it
  game::maps::keep(g.maps, world::empty_world(7));
  // These are the bits of the three blocks that hold items: 0, 64 and 130. Here the list names
  // blocks of the current map to include, the reverse of the skip set that differences and apply
  // take.
  const std::uint16_t every_block[] = {0, 1 * 64, 2 * 64 + 2};
  const FixedEdits saved = fe::for_save(g, every_block);
  // Map 6 comes through from pending and map 5 is worked out from its World. Map 7 has no entry,
  // because its World matches its build and the stale edits are not used.
  ASSERT_EQ(saved.pending.size(), 2u);
  EXPECT_EQ(saved.pending.at(6), other);
  EXPECT_EQ(saved.pending.at(kMap), fe::differences(*g.data, *g.world_data, g.world, {}));
  ASSERT_EQ(saved.pending.at(kMap).gone.size(), 1u);
  EXPECT_EQ(saved.pending.at(kMap).gone[0].shape, kFlame);
  // Blocks the save's object cache holds are its to carry.
  EXPECT_FALSE(fe::for_save(g, {}).pending.contains(kMap));
}

// The non-fixed items of the World, each with its holder, sorted.
std::vector<std::string> non_fixed_items(const World& w) {
  // A holder is written as its shape and quality, because its number may change on a rebuild. The
  // nesting test gives its posts different qualities to keep them apart.
  std::vector<std::string> out;
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    const Item& it = w.item(i);
    if (it.removed || it.holder_class != holderclass::kNonFixed) continue;
    std::string line = fmt::format("{} quality {}", it.stored.shape, it.stored.quality);
    if (it.holder.kind == holder::kWorld) {
      line += fmt::format(" at {},{}", it.stored.x, it.stored.y);
    } else if (const Item* h = world::find(w, it.holder.parent)) {
      line += fmt::format(" in {} quality {}", h->stored.shape, h->stored.quality);
    }
    out.push_back(line);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A post holding a post holding a chest holding a post, and a post beside:
// the save takes the tree whole, and laid again it nests as it did.
TEST(FixedEdits, LooseItemsOfAMapLeftGoWholeAndAreLaidAgainWhole) {
  Game g = small_game();
  const WorldData& view = *g.world_data;
  World left = fresh(g);
  StoredItem s;
  s.shape = kPost;
  s.x = 300;
  s.y = 300;
  // Item numbers: top lies in the World and the later items name their holder by number. The
  // record s is reused, so the chest keeps quality 1 from the post before it.
  const ItemNumber top = *world::add_item(left, view, s, true);
  s.x = s.y = 1;
  s.quality = 1;
  const ItemNumber post = *world::create_item(left, view, s, top);
  s.shape = kChest;
  const ItemNumber chest = *world::create_item(left, view, s, post);
  s.shape = kPost;
  s.quality = 2;
  ASSERT_TRUE(world::create_item(left, view, s, chest));
  s.quality = 3;
  ASSERT_TRUE(world::create_item(left, view, s, top));
  const std::vector<std::string> before = non_fixed_items(left);
  // A fresh build may hold non-fixed items of its own, so the five new ones are counted on top of
  // those.
  ASSERT_EQ(before.size(), non_fixed_items(fresh(g)).size() + 5);
  // With another map current, map 5 is one that was left, and for_save has to find it among the
  // kept maps.
  g.world = world::empty_world(kMap + 1);
  game::maps::keep(g.maps, std::move(left));
  // The last argument lists the loose items to carry for a map. Naming top is enough, as its
  // contents go along with it.
  const FixedEdits saved = fe::for_save(g, {}, {{kMap, {top}}});
  ASSERT_EQ(saved.pending.at(kMap).loose.size(), 1u);
  std::vector<std::uint16_t> depths;
  for (const NestedItem& n : map::parse_contained(saved.pending.at(kMap).loose[0].contents))
    depths.push_back(n.depth);
  // Records come depth first, with 1 meaning directly in the top item: post 1, chest 2, post 3,
  // then back to 1 for the post beside.
  EXPECT_EQ(depths, (std::vector<std::uint16_t>{1, 2, 3, 1}));
  World rebuilt = fresh(g);
  fe::apply(rebuilt, view, saved.pending.at(kMap), {});
  EXPECT_EQ(non_fixed_items(rebuilt), before);
  // Loose items laid again must not be taken for changes to the fixed ones.
  EXPECT_TRUE(fe::differences(*g.data, view, rebuilt, {}).empty());
  // A depth past the records before it nests under the last of them.
  MapFixedEdits skipping;
  skipping.loose.push_back(saved.pending.at(kMap).loose[0]);
  Bytes& contents = skipping.loose[0].contents;
  ASSERT_EQ(contents.size(), 4 * map::kRecordSize);
  // The fourth record, the post of quality 3, is packed again with depth 40, although the record
  // before it has depth 3.
  const ItemRecord deep = map::pack_contained_record(map::parse_contained(contents)[3].item, 40);
  std::copy(deep.begin(), deep.end(), contents.begin() + 3 * map::kRecordSize);
  World odd = fresh(g);
  fe::apply(odd, view, skipping, {});
  const std::vector<std::string> nested = non_fixed_items(odd);
  EXPECT_EQ(nested.size(), before.size());
  // The record before is the post of quality 2, so the quality 3 post ends up inside it instead of
  // being dropped.
  EXPECT_EQ(std::count(nested.begin(), nested.end(), "1 quality 3 in 1 quality 2"), 1);
}

}  // namespace
