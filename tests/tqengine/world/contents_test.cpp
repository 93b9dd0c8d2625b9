/*
 * Exercises how items move between the world, containers and other holders, and what has to stay
 * in step when they do: holder, off-map mark, map cells, sequence and contents lists. The
 * Containers fixture supplies a container shape and a plain one, and its tests move, hide, create
 * and destroy items. The Trees tests reuse it to take nested contents out as flat records, rebuild
 * them under new numbers and write them as save bytes. Nesting thousands deep and holder loops set
 * by hand check that the walks end.
 */
#include "tqengine/src/world/contents.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/search.hpp"
#include "tqengine/src/world/trees.hpp"

namespace {

using Numbers = std::vector<ItemNumber>;

// The fixture gives this shape family 6, which is what makes it a container.
constexpr std::uint32_t kBag = 10;
constexpr std::uint32_t kThing = 20;

// Cells hold record indexes, not item numbers, so the number is translated first, and it must have
// a record. The cell searched is the one for the item's present position, even when that position
// is a place inside a container.
bool in_cells(const World& w, ItemNumber n) {
  const std::uint32_t index = w.number_map().raw(n);
  const Item& item = w.items()[index];
  const auto list = w.cells().at(cell_of(item.stored.x, item.stored.y));
  return std::count(list.begin(), list.end(), index) > 0;
}

// Takes the cell from the caller, for an item that may still be filed under a place it has left.
// It returns a count, so an item filed twice shows up as 2.
std::size_t cell_entries(const World& w, ItemNumber n, MapCell cell) {
  const auto list = w.cells().at(cell);
  return static_cast<std::size_t>(std::count(list.begin(), list.end(), w.number_map().raw(n)));
}

class Containers : public ::testing::Test {
 protected:
  Containers() {
    b.shape(kBag, {.family = 6, .x_size = 1, .y_size = 1, .z_size = 1, .volume = 20});
    b.shape(kThing, {.x_size = 1, .y_size = 1, .z_size = 1, .volume = 1});
    // Shape 2 is the body of the NPCs that some tests add.
    b.shape(2, {});
  }
  World& w() { return b.world(); }
  const WorldData& d() { return b.data(); }
  // Sets a holder directly: a loop no move would make.
  void hold(ItemNumber item, ItemHolder h) {
    world::set_holder(w(), w().number_map().raw(item), h);
  }
  support::WorldBuilder b;
};

TEST_F(Containers, ChildrenComeInRecordOrderAndSkipRemovedItems) {
  const ItemNumber bag = b.add(kBag, 500, 500);
  const ItemNumber a = b.put(bag, kThing);
  const ItemNumber c = b.add(kThing, 100, 100);
  const ItemNumber e = b.put(bag, kThing);
  // The item c goes in last but was created between a and e, so it is listed between them.
  contents::put_into(w(), d(), c, bag, 3, 4);
  EXPECT_EQ(contents::children(w(), bag), (Numbers{a, c, e}));
  world::remove_item(w(), a);
  EXPECT_EQ(contents::children(w(), bag), (Numbers{c, e}));
  // With the bag itself gone, children_of still finds records that name it as their parent.
  world::remove_item(w(), bag);
  EXPECT_EQ(contents::children_of(w(), bag), (Numbers{c, e})) << "a removed container still lists";
  EXPECT_TRUE(contents::children(w(), 999).empty());
}

TEST_F(Containers, AdoptedRecordsAreIndexedByTheHoldersTheyCarry) {
  auto record = [&](std::uint32_t shape, ItemHolder h) {
    StoredItem s;
    s.shape = shape;
    s.x = 500;
    s.y = 500;
    Item item = world::make_item(d(), s);
    // The holder is written straight into the record, so the contents index can only come from
    // adopt_records reading it.
    item.holder = h;
    return item;
  };
  const ItemNumber bag = 256, a = 257, c = 258;
  World loaded = world::empty_world(0);
  // Records and numbers run in parallel: bag is record 0 and c is record 2.
  world::adopt_records(loaded,
                       {record(kBag, {}), record(kThing, {holder::kContainer, bag}),
                        record(kThing, {holder::kContainer, bag})},
                       {bag, a, c});
  EXPECT_EQ(contents::children(loaded, bag), (Numbers{a, c}));
  EXPECT_TRUE(in_cells(loaded, bag));
  // The bag and its contents all carry the position 500, 500, so the holder alone decides who gets
  // into the cells.
  EXPECT_FALSE(in_cells(loaded, a)) << "only items lying in the world are in the cells";
  // Sequences follow the record index, so three records take 0 to 2 and the next high one is 3.
  // Adopting them does not count as a change.
  EXPECT_EQ(loaded.item(2).sequence, 2);
  EXPECT_EQ(loaded.seq_high(), 3);
  EXPECT_TRUE(loaded.changed().empty());
}

TEST_F(Containers, IsContainerAsksTheShapeFamily) {
  const ItemNumber bag = b.add(kBag, 500, 500);
  const ItemNumber thing = b.add(kThing, 500, 500);
  // Shape 900 was never defined. It counts as no container, and so does a number without an item.
  const ItemNumber odd = b.add(900, 500, 500);
  EXPECT_TRUE(contents::is_container(w(), bag));
  EXPECT_FALSE(contents::is_container(w(), thing));
  EXPECT_FALSE(contents::is_container(w(), odd));
  EXPECT_FALSE(contents::is_container(w(), 999));
}

TEST_F(Containers, HolderChainsStopAfter64StepsOrAtALoop) {
  // A chain of 70 bags, each inside the next.
  std::vector<ItemNumber> bags{b.add(kBag, 500, 500)};
  for (int i = 0; i < 70; ++i) bags.push_back(b.put(bags.back(), kBag));
  // From bag 70 the outermost is 70 steps up, so the walk stops after 64 at bag 6. From bag 64 the
  // same limit just reaches bag 0. An item nobody holds, or an absent number, is returned as its
  // own root.
  EXPECT_EQ(world::root_holder(w(), bags[70]), bags[6]);
  EXPECT_EQ(world::outermost_container(w(), bags[64]), bags[0]);
  EXPECT_EQ(world::root_holder(w(), bags[0]), bags[0]);
  EXPECT_EQ(world::root_holder(w(), 999), 999);
  const ItemNumber x = b.add(kBag, 0, 0);
  const ItemNumber y = b.put(x, kBag);
  // Now x lies in y and y in x. 64 steps around a loop of two is an even number, so the walk ends
  // where it began.
  hold(x, {holder::kContainer, y});
  EXPECT_EQ(world::root_holder(w(), x), x) << "64 steps around a loop of two";
  EXPECT_EQ(world::holder_of(w(), y), (ItemHolder{holder::kContainer, x}));
  EXPECT_EQ(world::holder_of(w(), 999), ItemHolder{});
}

TEST_F(Containers, RootHolderFollowsOtherHoldersButContainerWalksDoNot) {
  const ItemNumber npc = b.npc(5, 2, 100, 100);
  const ItemNumber bag = b.add(kBag, 0, 0);
  // The bag's holder is an NPC, not a container. root_holder steps on to the NPC, while
  // outermost_container stops at the bag.
  hold(bag, {2, npc});
  const ItemNumber thing = b.put(bag, kThing);
  EXPECT_EQ(world::root_holder(w(), thing), npc);
  EXPECT_EQ(world::outermost_container(w(), thing), bag);
}

TEST_F(Containers, PutIntoMovesTheItemOutOfTheWorld) {
  const ItemNumber bag = b.add(kBag, 500, 500);
  StoredItem s;
  s.shape = kThing;
  s.x = 300;
  s.y = 300;
  s.z = 9;
  s.flags = itemflag::kWorn;
  const ItemNumber thing = b.add(s);
  // Put on the ethereal stack by hand, to show that moving into a container takes the item off it.
  w().ethereal = {thing};
  const std::int32_t seq = b.item(thing).sequence;
  contents::put_into(w(), d(), thing, bag, 12, 34);
  const Item& item = b.item(thing);
  EXPECT_EQ(item.holder, (ItemHolder{holder::kContainer, bag}));
  EXPECT_EQ(item.off_map, 1);
  EXPECT_EQ(item.stored.x, 12);
  EXPECT_EQ(item.stored.y, 34);
  // The height of 9 is dropped, and the flags now hold kContained alone: the worn mark does not
  // survive the move. The sequence does.
  EXPECT_EQ(item.stored.z, 0);
  EXPECT_EQ(item.stored.flags, itemflag::kContained);
  EXPECT_EQ(item.sequence, seq);
  // The box is worked out again from the new position. A size of 1 spans 32 units, so the low edge
  // is 12 - 32 = -20.
  EXPECT_EQ(item.x0, 12 - 32);
  EXPECT_TRUE(w().ethereal.empty());
  // The old place at 300, 300 falls in cell {1, 1}. in_cells would search under the new 12, 34 and
  // miss an entry left behind.
  EXPECT_EQ(cell_entries(w(), thing, {1, 1}), 0u);
}

TEST_F(Containers, PutIntoAtTheSamePlaceStillLeavesTheCells) {
  const ItemNumber bag = b.add(kBag, 500, 500);
  const ItemNumber thing = b.add(kThing, 40, 30);
  // The coordinates do not change here, so a move that refiled only when the cell differs would
  // leave the item filed.
  contents::put_into(w(), d(), thing, bag, 40, 30);
  EXPECT_FALSE(in_cells(w(), thing));
}

TEST_F(Containers, PlaceInWorldFilesTheItemEvenWhereItLayInItsContainer) {
  const ItemNumber bag = b.add(kBag, 500, 500);
  StoredItem s;
  s.shape = kThing;
  s.x = 40;
  s.y = 30;
  const ItemNumber thing = b.put(bag, s);
  // The reverse case: the item keeps 40, 30 but was unfiled inside the bag, so it has to be added
  // now. The second call changes only the height and must not add it again.
  world::place_in_world(w(), d(), thing, 40, 30, 5);
  EXPECT_EQ(cell_entries(w(), thing, {0, 0}), 1u);
  world::place_in_world(w(), d(), thing, 40, 30, 6);
  EXPECT_EQ(cell_entries(w(), thing, {0, 0}), 1u) << "never filed twice";
}

TEST_F(Containers, PlaceInWorldRenewsSequenceComingOutOrAcrossBlocks) {
  const ItemNumber bag = b.add(kBag, 500, 500);
  const ItemNumber inside = b.put(bag, kThing);
  const ItemNumber lying = b.add(kThing, 100, 100);
  const std::int32_t lying_seq = b.item(lying).sequence;
  // Moving from x 100 to 400 stays within one block and keeps the sequence; going on to 600
  // crosses into another and renews it.
  world::place_in_world(w(), d(), lying, 400, 100, 0);
  EXPECT_EQ(b.item(lying).sequence, lying_seq);
  world::place_in_world(w(), d(), lying, 600, 100, 0);
  EXPECT_NE(b.item(lying).sequence, lying_seq);
  const std::int32_t inside_seq = b.item(inside).sequence;
  world::place_in_world(w(), d(), inside, 100, 100, 0);
  const Item& out = b.item(inside);
  EXPECT_NE(out.sequence, inside_seq);
  EXPECT_EQ(out.holder.kind, holder::kWorld);
  // Only the kind says that the item has left. The old parent number remains, so parent means
  // nothing unless kind is read with it, as the empty children list below confirms.
  EXPECT_EQ(out.holder.parent, bag) << "parent stays";
  EXPECT_EQ(out.off_map, 0);
  EXPECT_EQ(out.stored.flags & itemflag::kContained, 0);
  EXPECT_TRUE(contents::children(w(), bag).empty());
}

TEST_F(Containers, PlaceInWorldBringsAnOffMapItemBackWithANewSequence) {
  // Lying in the world but hidden: no container, yet it comes back onto
  // the map as a newcomer, sorted before everything loaded.
  const ItemNumber hidden = b.add(kThing, 100, 100, 0, false);
  // Newcomers are numbered downwards from the low end, so the next one takes seq_low - 1 and moves
  // seq_low down with it.
  const std::int32_t low = w().seq_low();
  world::place_in_world(w(), d(), hidden, 120, 100, 0);
  const Item& back = b.item(hidden);
  EXPECT_EQ(back.off_map, 0);
  EXPECT_EQ(back.sequence, low - 1) << "same block, so only the coming back renews it";
  EXPECT_EQ(w().seq_low(), low - 1);
  EXPECT_EQ(search::items_in_square(w(), 110, 90, 8), Numbers{hidden});
}

TEST_F(Containers, SetOffMapTogglesWithoutTouchingCells) {
  const ItemNumber thing = b.add(kThing, 100, 100);
  const std::int32_t seq = b.item(thing).sequence;
  w().ethereal = {thing};
  world::set_off_map(w(), thing, true);
  EXPECT_TRUE(world::is_off_map(w(), thing));
  EXPECT_TRUE(in_cells(w(), thing));
  EXPECT_EQ(w().ethereal, Numbers{thing}) << "hiding keeps it on the ethereal stack";
  // Hiding what is already hidden changes nothing. The sequence is renewed only on the way back,
  // which also takes the item off the ethereal stack.
  world::set_off_map(w(), thing, true);
  EXPECT_EQ(b.item(thing).sequence, seq);
  world::set_off_map(w(), thing, false);
  EXPECT_FALSE(world::is_off_map(w(), thing));
  EXPECT_NE(b.item(thing).sequence, seq);
  EXPECT_TRUE(w().ethereal.empty());
  // The stack is handled even for a number without an item: hiding leaves the entry and showing
  // removes it.
  w().ethereal = {999};
  world::set_off_map(w(), 999, true);
  EXPECT_EQ(w().ethereal, Numbers{999});
  world::set_off_map(w(), 999, false);
  EXPECT_TRUE(w().ethereal.empty());
}

TEST_F(Containers, CreatedItemsLieInsideUnfiled) {
  // Family 4 is an egg family, which gives the check for an empty eggs() list something to catch.
  b.shape(3, {.family = 4});
  const ItemNumber bag = b.add(kBag, 500, 500);
  const ItemNumber egg = b.put(bag, 3);
  const Item& item = b.item(egg);
  EXPECT_EQ(item.holder, (ItemHolder{holder::kContainer, bag}));
  EXPECT_EQ(item.off_map, 1);
  EXPECT_EQ(item.sequence, 0);
  EXPECT_EQ(item.stored.flags, itemflag::kContained);
  EXPECT_TRUE(w().eggs().empty());
  EXPECT_FALSE(in_cells(w(), egg));
  // The list of changes holds record indexes, so the item number is translated before comparing.
  EXPECT_EQ(w().changed().back(), w().number_map().raw(egg));
}

TEST_F(Containers, PutIntoRandomDrawsTwiceAndMarksTheAvatarsPossessions) {
  b.npc(kAvatar, 2, 100, 100);
  const ItemNumber pack = b.put(kAvatar, kBag);
  const ItemNumber pouch = b.add(kBag, 300, 300);
  const ItemNumber coin = b.put(pouch, kThing);
  // A copy of the generator predicts the two draws. The first gives x as a remainder of 60 and the
  // second y as a remainder of 40, so x runs from 0 to 59 and y from 0 to 39. Equal states
  // afterwards prove that exactly two were taken.
  XorShift32 expect = w().rng;
  const std::uint32_t s1 = expect.next();
  const std::uint32_t s2 = expect.next();
  contents::put_into_random(w(), d(), pouch, pack);
  EXPECT_EQ(w().rng.state, expect.state);
  EXPECT_EQ(b.item(pouch).stored.x, static_cast<std::int32_t>(s1 % 60));
  EXPECT_EQ(b.item(pouch).stored.y, static_cast<std::int32_t>(s2 % 40));
  // The pack belongs to the Avatar, so the pouch moved into it is marked together with the coin
  // inside. The pack is the destination, not part of what moved, and stays unmarked. A chest lying
  // in the world marks nothing.
  EXPECT_TRUE(b.item(pouch).stored.flags & itemflag::kOwned);
  EXPECT_TRUE(b.item(coin).stored.flags & itemflag::kOwned);
  EXPECT_FALSE(b.item(pack).stored.flags & itemflag::kOwned);
  const ItemNumber chest = b.add(kBag, 600, 600);
  const ItemNumber gem = b.add(kThing, 0, 0);
  contents::put_into_random(w(), d(), gem, chest);
  EXPECT_FALSE(b.item(gem).stored.flags & itemflag::kOwned);
}

TEST_F(Containers, MarkTreeWalksDeepNestingWithoutRecursion) {
  std::vector<ItemNumber> bags{b.add(kBag, 500, 500)};
  // 5000 levels also go far beyond the 64 steps at which the holder chains stop, so the marking
  // must not share that limit.
  for (int i = 0; i < 5000; ++i) bags.push_back(b.put(bags.back(), kBag));
  contents::mark_tree(w(), d(), bags[0]);
  EXPECT_TRUE(b.item(bags[5000]).stored.flags & itemflag::kOwned);
}

TEST_F(Containers, MarkTreeEndsOnAHolderLoop) {
  const ItemNumber x = b.add(kBag, 0, 0);
  const ItemNumber y = b.put(x, kBag);
  const ItemNumber z = b.put(y, kThing);
  hold(x, {holder::kContainer, y});
  // Emptying the list of changes first leaves only what mark_tree adds: one entry each for x, y
  // and z, although the loop leads back to x.
  world::drain_changed(w());
  contents::mark_tree(w(), d(), x);
  EXPECT_TRUE(b.item(z).stored.flags & itemflag::kOwned);
  EXPECT_EQ(w().changed().size(), 3u);
}

TEST_F(Containers, DestroyingAWorldContainerDropsItsContentsAtItsPlace) {
  const ItemNumber bag = b.add(kBag, 700, 800, 16);
  const ItemNumber a = b.put(bag, kThing);
  const ItemNumber inner = b.put(bag, kBag);
  const ItemNumber deep = b.put(inner, kThing);
  world::destroy_item(w(), d(), bag);
  EXPECT_FALSE(world::index_of(w(), bag));
  // Only the direct contents fall out, at the bag's own position and height. The thing in the
  // inner bag stays there, so the nesting below the destroyed level is kept.
  for (ItemNumber n : {a, inner}) {
    const Item& item = b.item(n);
    EXPECT_EQ(item.holder.kind, holder::kWorld);
    EXPECT_EQ(item.stored.x, 700);
    EXPECT_EQ(item.stored.y, 800);
    EXPECT_EQ(item.stored.z, 16);
  }
  EXPECT_EQ(world::holder_of(w(), deep), (ItemHolder{holder::kContainer, inner}));
}

TEST_F(Containers, DestroyingAHeldContainerMovesItsContentsToItsHolder) {
  b.npc(kAvatar, 2, 100, 100);
  const ItemNumber pack = b.put(kAvatar, kBag);
  const ItemNumber pouch = b.put(pack, kBag);
  const ItemNumber coin = b.put(pouch, kThing);
  world::destroy_item(w(), d(), pouch);
  // The coin moves up one level into the pack and not into the world. It ends up owned, as the
  // pack is the Avatar's.
  EXPECT_EQ(world::holder_of(w(), coin), (ItemHolder{holder::kContainer, pack}));
  EXPECT_TRUE(b.item(coin).stored.flags & itemflag::kOwned);
  w().ethereal = {999};
  world::destroy_item(w(), d(), 999);
  EXPECT_TRUE(w().ethereal.empty()) << "removal still runs for an absent number";
}

// The same fixture under a second suite name.
class Trees : public Containers {};

TEST_F(Trees, TakeRecordsDepthFirstLastChildFirstAndRemoves) {
  const ItemNumber root = b.add(kBag, 500, 500);
  const ItemNumber a = b.put(root, kBag);
  const ItemNumber bb = b.put(root, kBag);
  const ItemNumber a1 = b.put(a, kThing);
  const ItemNumber b1 = b.put(bb, kThing);
  const ItemTree tree = world::take_item_tree(w(), root);
  std::vector<std::pair<ItemNumber, ItemNumber>> got;
  for (const auto& r : tree) got.emplace_back(r.number, r.parent);
  // The children of one item are recorded in order, then the last of them is opened first. So a
  // and bb come out, then b1 from bb, and a1 from a at the end. The root is neither recorded nor
  // removed.
  EXPECT_EQ(got, (std::vector<std::pair<ItemNumber, ItemNumber>>{
                     {a, root}, {bb, root}, {b1, bb}, {a1, a}}));
  for (ItemNumber n : {a, bb, a1, b1}) EXPECT_FALSE(world::index_of(w(), n));
  EXPECT_TRUE(world::index_of(w(), root));
  EXPECT_TRUE(world::take_item_tree(w(), root).empty());
}

TEST_F(Trees, RestoreRebuildsUnderNewNumbersInStackOrder) {
  const ItemNumber root = b.add(kBag, 500, 500);
  const ItemNumber a = b.put(root, kBag);
  const ItemNumber bb = b.put(root, kBag);
  b.put(a, kThing);
  b.put(bb, kThing);
  const ItemTree tree = world::take_item_tree(w(), root);

  support::WorldBuilder other(3);
  other.shape(kBag, {.family = 6}).shape(kThing, {});
  const ItemNumber home = other.add(kBag, 0, 0);
  const ItemNumber roots[] = {home};
  world::restore_item_tree(other.world(), other.data(), tree, roots);
  // Children of the root in record order, then the children of the last of them.
  const Numbers top = contents::children(other.world(), home);
  // The two bags are made first, as 257 and 258. The last one is then filled first, so its thing
  // gets 259 and the other bag's gets 260.
  ASSERT_EQ(top, (Numbers{257, 258}));
  EXPECT_EQ(contents::children(other.world(), 258), Numbers{259});
  EXPECT_EQ(contents::children(other.world(), 257), Numbers{260});
}

TEST_F(Trees, RestoreDropsUnreachedRecordsAndMakesRepeatsOnce) {
  const ItemNumber home = b.add(kBag, 0, 0);
  StoredItem thing;
  thing.shape = kThing;
  // Four records make two items: 40 and 41 once each, since the repeat of 41 is ignored, and
  // nothing for 42, whose parent 77 is neither a root nor in the list.
  const ItemTree tree{{40, home, thing}, {41, home, thing}, {41, home, thing}, {42, 77, thing}};
  const ItemNumber roots[] = {home};
  const std::size_t before = w().items().size();
  world::restore_item_tree(w(), d(), tree, roots);
  EXPECT_EQ(contents::children(w(), home).size(), 2u);
  EXPECT_EQ(w().items().size(), before + 2);
}

TEST_F(Trees, TakeEndsOnAHolderLoopAndKeepsTheItem) {
  const ItemNumber x = b.add(kBag, 0, 0);
  const ItemNumber y = b.put(x, kBag);
  // The contents of y now include x, the starting item. The walk has to pass over it, or the root
  // would be recorded and removed along with its own contents.
  hold(x, {holder::kContainer, y});
  const ItemTree tree = world::take_item_tree(w(), x);
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(tree[0].number, y);
  EXPECT_TRUE(world::index_of(w(), x));
}

// Callers give each item its own x, which lets them recognise it again after it was rebuilt under
// a new number.
StoredItem lying(std::uint32_t shape, std::int32_t x, std::uint16_t flags = 0) {
  StoredItem s;
  s.shape = shape;
  s.x = x;
  s.y = 100;
  s.flags = flags;
  return s;
}

TEST_F(Trees, RecreateKeepsTheNestingUnderNewNumbersAndSkipsOrphans) {
  const ItemNumber root = b.add(kBag, 100, 100);
  const ItemTree tree = {
      {500, root, lying(kBag, 0)},
      {501, 500, lying(kThing, 1)},
      {503, 502, lying(kThing, 2)},  // its parent comes later: skipped
      {502, root, lying(kBag, 3)},
  };
  // Records are made in list order, so a parent has to stand before its children. 503 is not tried
  // again once 502 exists, which leaves that bag empty.
  world::recreate_tree(w(), d(), root, tree);
  const Numbers top = contents::children(w(), root);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(world::find(w(), top[0])->stored.x, 0);
  EXPECT_EQ(world::find(w(), top[1])->stored.x, 3);
  const Numbers inner = contents::children(w(), top[0]);
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(world::find(w(), inner[0])->stored.x, 1);
  EXPECT_TRUE(contents::children(w(), top[1]).empty());
  // The numbers in the records serve only to link them to each other and are not given to the new
  // items.
  EXPECT_EQ(world::find(w(), 500), nullptr);
}

TEST_F(Trees, SaveRecordsListNonFixedLiveItemsWithTheirContents) {
  const ItemNumber bag = b.add(lying(kBag, 10));
  StoredItem inner = lying(kBag, 3);
  const ItemNumber pouch = b.put(bag, inner);
  const ItemNumber coin = b.put(pouch, lying(kThing, 4));
  b.add(lying(kThing, 20, itemflag::kTemporary));  // left out: temporary
  const ItemNumber gone = b.add(lying(kThing, 30));
  world::remove_item(w(), gone);
  b.add(lying(kThing, 40), false);  // off the map
  const ItemNumber fixed = b.add(lying(kThing, 50));
  // The fixed class is set after the item was added, and it alone keeps the item out of the save.
  world::set_holder_class(w(), w().number_map().raw(fixed), holderclass::kFixed);
  const ItemNumber plain = b.add(lying(kThing, 60));
  b.put(plain, lying(kThing, 5));  // inside a non-container: never walked

  Bytes expect;
  auto add = [&](const ItemRecord& r) { expect.insert(expect.end(), r.begin(), r.end()); };
  // An item lying in the world is followed at once by its contents, each record carrying its
  // depth: 1 for the pouch, 2 for the coin in it. Only then comes the next item in the world.
  add(map::pack_item_record(b.item(bag).stored));
  add(map::pack_contained_record(b.item(pouch).stored, 1));
  add(map::pack_contained_record(b.item(coin).stored, 2));
  add(map::pack_item_record(b.item(plain).stored));
  EXPECT_EQ(world::save_records(w()), expect);

  Bytes tree;
  const ItemRecord first = map::pack_contained_record(b.item(pouch).stored, 1);
  const ItemRecord second = map::pack_contained_record(b.item(coin).stored, 2);
  tree.insert(tree.end(), first.begin(), first.end());
  tree.insert(tree.end(), second.begin(), second.end());
  // The tree of an item leaves out the item's own record. For something that is no container it is
  // empty, even with an item inside.
  EXPECT_EQ(world::save_tree_of(w(), bag), tree);
  EXPECT_TRUE(world::save_tree_of(w(), plain).empty());
  EXPECT_TRUE(world::save_tree_of(w(), 999).empty());
}

// The save walks the contents index the World keeps; after items moved in,
// out, between containers and away it writes what a walk over an index built
// afresh from the records writes.
TEST_F(Trees, SaveWalkAgreesWithAFreshIndexAfterItemsMoved) {
  const ItemNumber first = b.add(kBag, 100, 100);
  const ItemNumber second = b.add(kBag, 200, 200);
  const ItemNumber a = b.put(first, kThing);
  const ItemNumber pouch = b.put(first, kBag);
  const ItemNumber c = b.put(pouch, kThing);
  const ItemNumber gone = b.put(second, kThing);
  const ItemNumber out = b.put(second, kThing);
  // Its record is older than those already in the second bag, so it has to be sorted in ahead of
  // them and not appended.
  contents::put_into(w(), d(), a, second, 5, 5);  // an earlier record joins later ones
  contents::put_into(w(), d(), pouch, second, 6, 6);
  world::remove_item(w(), gone);
  world::place_in_world(w(), d(), out, 300, 300, 0);
  const ItemNumber made = *world::create_item(w(), d(), support::stored_at(kThing, 1, 1), first);
  contents::put_into(w(), d(), c, first, 7, 7);

  const ContentsMap fresh = world::contents_index(w().items());
  for (const ItemNumber bag : {first, second, pouch}) {
    Bytes want;
    // Starting at depth 1 matches save_tree_of, whose first level of contents has that depth.
    world::walk_contents(w(), fresh, w().number_map().raw(bag), 1, want);
    EXPECT_EQ(world::save_tree_of(w(), bag), want) << bag;
  }
  const auto at = [&](ItemNumber n) { return w().number_map().raw(n); };
  // Each list is in record order, so c comes before made, which was created later. The pouch has
  // no entry at all once c has left it, so an emptied container is absent and does not map to an
  // empty list.
  EXPECT_EQ(fresh, (ContentsMap{{first, {at(c), at(made)}}, {second, {at(a), at(pouch)}}}));
}

TEST_F(Trees, ContentsIndexListsLiveContainedRecordsByParent) {
  const ItemNumber bag = b.add(kBag, 0, 0);
  const ItemNumber a = b.put(bag, kThing);
  const ItemNumber gone = b.put(bag, kThing);
  const ItemNumber c = b.put(a, kThing);
  world::remove_item(w(), gone);
  const ContentsMap index = world::contents_index(w().items());
  const auto at = [&](ItemNumber n) { return w().number_map().raw(n); };
  // Keys are the parents' item numbers and values are record indexes. The plain thing a appears as
  // a parent, as the index does not ask whether the holder is a container. The removed item is
  // left out.
  EXPECT_EQ(index, (ContentsMap{{bag, {at(a)}}, {a, {at(c)}}}));
}

TEST_F(Trees, SaveWalkSurvivesDeepNestingAndLoops) {
  std::vector<ItemNumber> bags{b.add(kBag, 500, 500)};
  for (int i = 0; i < 5000; ++i) bags.push_back(b.put(bags.back(), kBag));
  // Each of the 5000 inner bags takes one record of 16 bytes; the outermost is not written.
  EXPECT_EQ(world::save_tree_of(w(), bags[0]).size(), 5000u * 16);
  // With the outermost bag now inside the innermost, an equal size shows that the walk stops there
  // and does not write the starting bag.
  hold(bags[0], {holder::kContainer, bags[5000]});
  EXPECT_EQ(world::save_tree_of(w(), bags[0]).size(), 5000u * 16);
}

}  // namespace
