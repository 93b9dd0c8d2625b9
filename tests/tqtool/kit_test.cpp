// The tester's save kit: a new or loaded game, optionally sent to a named
// place, with its attributes raised, its flags set and a bag of 61 items,
// saved into a slot that loads back with all of it.

#include "tqtool/src/kit.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_records.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/map_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqtool/tool_run.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/npc.hpp"
#include "tqdata/src/save_entries.hpp"
#include "tqdata/src/slots.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/moves.hpp"
#include "tqengine/src/world/world.hpp"

namespace {

namespace fs = std::filesystem;
using support::run_tool;
using support::TempDir;
using support::ToolRun;

// The tool sends crag to map 12, so add_crag has to fill that very entry. The point below is the
// test's own choice: it places the egg and then serves as the position the Avatar must arrive at.
constexpr std::uint16_t kCragMap = 12;
constexpr WorldPoint kCragDestination{200, 220, 0};
// The known places in the order the tool's error message lists them; a place added to the tool or
// moved in its list has to be changed here too.
const std::string kPlaces =
    "dozirazo, plateau, catacombs, deephall, silverstone, mirrow, mirrow-drained, crag";

// The fixture game with a map 12 whose destination egg 30 lies on a floor.
void add_crag(const fs::path& folder) {
  namespace s = support::fixture_shape;
  auto fixed = flex::parse(support::fixture_fixed());
  ASSERT_TRUE(fixed);
  support::FlexWriter flex;
  // Each present entry is set under its old index, so an absent one leaves its number unused and
  // the later maps keep theirs. Map 12 is set after the loop, so it wins over an entry already
  // copied there.
  for (std::size_t m = 0; m < fixed->count(); ++m) {
    if (const auto entry = flex::entry(*fixed, m)) flex.set(m, *entry);
  }
  support::MapEntryWriter crag;
  crag.item(192, 192, 0, static_cast<std::uint16_t>(s::kFloor), 2);
  // The egg carries the tool's own constant instead of a literal 30, so the two can't drift apart.
  // The message for a missing map, "no destination 30 on map 12", shows its value.
  crag.record({static_cast<std::uint16_t>(kCragDestination.x),
               static_cast<std::uint16_t>(kCragDestination.y), 0,
               static_cast<std::uint16_t>(s::kTeleportEgg), 1, 0, cli::kKitDestination, 0, 0, 0});
  flex.set(kCragMap, crag.bytes());
  support::write_file(folder / "Static" / "FIXED.DAT", flex.build());
}

// A copy of the fixture game of the test's own, which kits may write into.
class Kit : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so a slot saved by one test is not seen
  // by the next.
  void SetUp() override { support::write_fixture_game(dir_.path()); }
  const fs::path& folder() const { return dir_.path(); }
  ToolRun run(std::vector<std::string> words) const {
    // Callers pass only what follows the command: {"3", "at=crag"} runs as kit 3 at=crag, and {}
    // as a bare kit.
    words.insert(words.begin(), "kit");
    return run_tool(folder(), std::move(words));
  }
  // Reads the slot back through the engine's own start-up, so the checks see what a load would
  // give and not what the tool held in memory. The flag true asks for the slot; tests that need a
  // new game pass false.
  Game load(std::uint32_t slot) const {
    auto g = game::start_or_load(folder(), true, slot, std::nullopt);
    EXPECT_TRUE(g) << (g ? "" : g.error().to_string());
    return std::move(g).value();
  }
  // The slot's description as the save list shows it. No value means that no listed file has this
  // number, which is how the refusal test tells that nothing was saved.
  std::optional<std::string> description(std::uint32_t slot) const {
    for (const save::ListedSlot& s : save::list_slot_files(folder())) {
      if (s.slot.number == slot) return s.slot.description;
    }
    return std::nullopt;
  }

 private:
  TempDir dir_;
};

// The single item inside `holder` of the bag's shape.
std::optional<ItemNumber> find_bag(const World& w, ItemNumber holder) {
  // Only the shape is compared and the first match is returned; a holder without such an item
  // gives no value.
  for (const ItemNumber n : contents::children(w, holder)) {
    if (world::find(w, n)->stored.shape == cli::kKitBagShape) return n;
  }
  return std::nullopt;
}

// Every kit record lies in the bag at its grid place, in order.
void expect_kit_in(const World& w, ItemNumber bag) {
  // The comparison below pairs item i with record i, so it depends on children returning the items
  // in the order they were given.
  const std::vector<ItemNumber> inside = contents::children(w, bag);
  // The lengths must agree before the loop, since i indexes both lists. A failed ASSERT leaves
  // only this helper, and the calling test goes on.
  ASSERT_EQ(inside.size(), cli::kKitItemCount);
  for (std::size_t i = 0; i < inside.size(); ++i) {
    const StoredItem& s = world::find(w, inside[i])->stored;
    const cli::KitItem& k = cli::kit_items()[i];
    const WorldPoint at = cli::kit_grid_place(i);
    EXPECT_EQ((cli::KitItem{s.shape, s.frame, s.quality}), k) << i;
    EXPECT_EQ((WorldPoint{s.x, s.y, s.z}), at) << i;
  }
}

// Spot checks at the places where the shape changes, so a dropped or doubled record shows as a
// shift in the rows after it. Shape 746, for example, has frame 0 at index 11 and frame 9 at index
// 20: ten places for ten frames.
TEST(KitItems, HoldsTheSixtyOneRecordsInTheirOrder) {
  const auto& items = cli::kit_items();
  struct Case {
    std::size_t index;
    cli::KitItem item;
  };
  const Case cases[] = {
      {0, {232, 0, 0}},    {2, {232, 4, 0}},     {3, {395, 0, 10}},    {10, {395, 16, 10}},
      {11, {746, 0, 0}},   {20, {746, 9, 0}},    {21, {396, 8, 0}},    {30, {396, 17, 0}},
      {31, {397, 0, 265}}, {35, {397, 3, 1289}}, {42, {397, 6, 3081}}, {43, {398, 0, 10}},
      {48, {398, 18, 10}}, {49, {399, 0, 10}},   {52, {399, 3, 10}},   {53, {827, 0, 1}},
      {54, {827, 0, 50}},  {59, {827, 0, 55}},   {60, {833, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(items[c.index], c.item) << c.index;
}

// The cases fit x = 12 + 9 * (i % 8) and y = 12 + 7 * (i / 8 % 6). Index 47 is the last of the 48
// places, and index 48 is back at (12, 12) on top of the first item. Index 60 is 12 places into
// the second round: column 4, row 1, so (48, 19).
TEST(KitItems, LieOnEightColumnsAndSixRowsThenStartAgain) {
  struct Case {
    std::size_t index;
    WorldPoint at;
  };
  const Case cases[] = {
      {0, {12, 12, 0}},  {7, {75, 12, 0}},  {8, {12, 19, 0}},
      {47, {75, 47, 0}}, {48, {12, 12, 0}}, {60, {48, 19, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(cli::kit_grid_place(c.index), c.at) << c.index;
}

TEST_F(Kit, ANewGameIsSavedWithTheBagTheAttributesAndTheFlags) {
  const ToolRun r = run({"3"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto path = save::slot_path(folder(), 3);
  ASSERT_TRUE(path);
  EXPECT_EQ(r.out, fmt::format("wrote {} (map 0): STR/DEX/INT 25, a bag of every school's magic "
                               "and the recall item\n",
                               path->string()));
  EXPECT_EQ(description(3), "Test kit");
  // From here on the checks use the loaded slot, so the bag, the attributes and the flags must all
  // have survived saving.
  Game g = load(3);
  // The fixture's Avatar wears a backpack, so the bag goes into it.
  const auto pack = contents::backpack(g.world);
  ASSERT_TRUE(pack);
  const auto bag = find_bag(g.world, *pack);
  ASSERT_TRUE(bag);
  const StoredItem& b = world::find(g.world, *bag)->stored;
  EXPECT_EQ((WorldPoint{b.x, b.y, b.z}), (WorldPoint{40, 40, 0}));
  expect_kit_in(g.world, *bag);
  const NpcStats& a = g.npc_stats[kAvatar];
  EXPECT_EQ(a.hit_points, 50);
  EXPECT_EQ(a.mana, 50);
  EXPECT_EQ(a.strength, 25);
  EXPECT_EQ(a.dexterity, 25);
  EXPECT_EQ(a.intelligence, 25);
  // The flags live in the script machine, which a game may lack, so its presence is checked before
  // the bytes are read.
  ASSERT_TRUE(g.scripts);
  const Bytes& flags = g.scripts->machine.global_bytes;
  ASSERT_GT(flags.size(), 46u);
  // Only the bits the kit sets are compared; the others may hold anything. Counted from the lowest
  // bit of byte 0, the first two masks cover one run across a byte border, bits 70 to 76, and the
  // last is bit 46 * 8 + 7 = 375.
  EXPECT_EQ(flags[8] & 0xC0, 0xC0);
  EXPECT_EQ(flags[9] & 0x1F, 0x1F);
  EXPECT_EQ(flags[46] & 0x80, 0x80);
}

TEST_F(Kit, APlaceSendsTheAvatarToItsDestinationBeforeTheBagIsGiven) {
  // Without this map the run would end in the "no destination 30 on map 12" error that the refusal
  // test expects.
  add_crag(folder());
  const ToolRun r = run({"4", "at=crag"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("(map 12)"), std::string::npos) << r.out;
  EXPECT_EQ(description(4), "Test kit (crag)");
  Game g = load(4);
  EXPECT_EQ(g.world.map(), kCragMap);
  const auto a = world::stored_record(g.world, kAvatar);
  ASSERT_TRUE(a);
  // The Avatar must stand exactly on the egg's point, not merely on the right map.
  EXPECT_EQ((WorldPoint{a->x, a->y, a->z}), kCragDestination);
  const auto pack = contents::backpack(g.world);
  ASSERT_TRUE(pack) << "the backpack went along";
  const auto bag = find_bag(g.world, *pack);
  ASSERT_TRUE(bag);
  expect_kit_in(g.world, *bag);
}

// GAMEDAT/AVATAR.DAT with room for a name: six bytes, then the name field.
void write_avatar(const fs::path& folder, std::string_view name) {
  // A shorter name is followed by the zeros already there: "Tamsin" fills bytes 6 to 11, and an
  // empty name leaves the field blank. The copy has no bound, so a name may be at most 32 bytes
  // long.
  Bytes avatar(6 + 32, 0);
  std::copy(name.begin(), name.end(), avatar.begin() + 6);
  support::write_file(folder / "GAMEDAT" / "avatar.dat", avatar);
}

TEST_F(Kit, ANamelessNewGameIsCalledAvatarAndANamedOrLoadedOneKeepsItsName) {
  write_avatar(folder(), "");
  ASSERT_EQ(run({"5"}).status, 0);
  EXPECT_EQ(load(5).data->avatar_name, "Avatar");
  write_avatar(folder(), "Tamsin");
  ASSERT_EQ(run({"6"}).status, 0);
  EXPECT_EQ(load(6).data->avatar_name, "Tamsin");
  // The file is blanked again before slot 6 is loaded, so the name found in slot 7 can only have
  // come from the save.
  write_avatar(folder(), "");
  const ToolRun r = run({"7", "from=6"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(load(7).data->avatar_name, "Tamsin");
}

TEST_F(Kit, RefusesBadArgumentsAndUnknownPlacesWithoutSaving) {
  struct Case {
    std::vector<std::string> words;
    std::string err;
  };
  // A missing slot is reported like an empty word, so the first message ends after "got ". Place
  // names are matched by case, which is why Dozirazo fails. 4294967296 is 2^32, one more than a
  // 32-bit slot number can hold.
  const Case cases[] = {
      {{}, "Error: slot must be a number, got \n"},
      {{"x"}, "Error: slot must be a number, got x\n"},
      {{"3", "at=Dozirazo"}, "Error: no place Dozirazo (one of " + kPlaces + ")\n"},
      {{"3", "at="}, "Error: no place  (one of " + kPlaces + ")\n"},
      {{"3", "from=x"}, "Error: from=N\n\nCaused by:\n    invalid digit found in string\n"},
      {{"3", "from="}, "Error: from=N\n\nCaused by:\n    cannot parse integer from empty string\n"},
      {{"3", "from=4294967296"},
       "Error: from=N\n\nCaused by:\n    number too large to fit in target type\n"},
      // The demo game has no map 12: the place is known, the Avatar can't go.
      {{"3", "at=crag"}, "Error: the Avatar can't be taken to crag: no destination 30 on map 12\n"},
      {{"0"}, ""},
  };
  for (const Case& c : cases) {
    const ToolRun r = run(c.words);
    EXPECT_EQ(r.status, 1) << r.err;
    // Slot 0 has no expected text in the table: it must fail with status 1, but its wording is
    // left open.
    if (!c.err.empty()) EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    // Slot 3 is the one named by the rows with options, so a save made before the error was
    // noticed would show here.
    EXPECT_FALSE(description(3)) << r.err;
  }
}

TEST_F(Kit, OnlyArgumentsFromPositionThreeAreOptionsAndTheFirstOfAKeyCounts) {
  add_crag(folder());
  const ToolRun r = run({"7", "at=crag", "from=x", "at=nowhere"});
  // from=x fails before any place is looked at.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: from=N\n\nCaused by:\n    invalid digit found in string\n");
  // The second at= names an unknown place and would fail if it were looked at, so success shows
  // that it is ignored.
  const ToolRun ok = run({"7", "at=crag", "at=nowhere"});
  ASSERT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(description(7), "Test kit (crag)");
}

TEST_F(Kit, TheBagGoesIntoTheFirstContainerTheAvatarCarries) {
  namespace s = support::fixture_shape;
  // kit_give is called on a new game in memory, without the tool or a slot, so that the Avatar's
  // belongings can be arranged first.
  auto g = game::start_or_load(folder(), false, 0, std::nullopt);
  ASSERT_TRUE(g);
  StoredItem sword;
  sword.shape = s::kSword;
  StoredItem bag;
  bag.shape = s::kBag;
  // The fixture's Avatar wears its backpack, a bag, before these.
  const auto first = contents::backpack(g->world);
  ASSERT_TRUE(first);
  ASSERT_TRUE(world::create_item(g->world, *g->world_data, sword, kAvatar));
  ASSERT_TRUE(world::create_item(g->world, *g->world_data, bag, kAvatar));
  ASSERT_TRUE(world::create_item(g->world, *g->world_data, bag, kAvatar));
  const auto given = cli::kit_give(*g);
  ASSERT_TRUE(given);
  // Equality also proves that kit_give returns the number of the new bag itself, not that of the
  // container it went into.
  EXPECT_EQ(find_bag(g->world, *first), given);
  expect_kit_in(g->world, *given);
}

TEST_F(Kit, WithoutScriptsTheAttributesAndItemsAreStillGiven) {
  auto g = game::start_or_load(folder(), false, 0, std::nullopt);
  ASSERT_TRUE(g);
  // Without a script machine there is nowhere to set the flags, and kit_give must still raise the
  // attributes and return the bag.
  g->scripts.reset();
  const auto given = cli::kit_give(*g);
  ASSERT_TRUE(given);
  EXPECT_EQ(g->npc_stats[kAvatar].strength, 25);
  expect_kit_in(g->world, *given);
}

}  // namespace
