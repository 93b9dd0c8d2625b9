// Items made, destroyed and moved through the ethereal stack by scripts:
// over the game's script host on a small World, and over a recording host
// where the order of the host's calls is the rule.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/tqengine/game/host_fixture.hpp"
#include "tests/tqengine/usecode/item_calls_fixture.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/world.hpp"

namespace {

using itemcalls::Args;
using itemcalls::Caller;
using itemcalls::kOutSlot;
using itemcalls::probe;
using itemcalls::RecordingHost;

// Checks the intrinsics that create, place, push, pop and destroy items. Most tests build an
// ItemWorld, call an intrinsic by number through a Caller, then look at the return value, the
// output word on the stack, the World and the queued script requests. An item made or pushed off
// the map waits on the World's ethereal stack until a pop places it, and the requests show which
// calls start an event. Tests of destruction order use a RecordingHost instead, because a finished
// World no longer shows the order.
constexpr std::uint32_t kCup = 30;   // solid, 1 by 1 cells, 8 high
constexpr std::uint32_t kBag = 31;   // a container with room for 4
constexpr std::uint32_t kRock = 32;  // solid, not a container
constexpr std::uint32_t kCoin = 33;  // not solid

struct ItemWorld : hosttest::HostGame {
  ItemWorld() {
    shape(kCup, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 1, .volume = 10});
    shape(kBag, {.family = 6, .x_size = 1, .y_size = 1, .z_size = 1, .volume = 4});
    shape(kRock, {.flags = shapeflag::kSolid, .x_size = 2, .y_size = 2, .z_size = 2});
    shape(kCoin, {.x_size = 1, .y_size = 1, .volume = 1});
    // The Avatar has the coin's shape, so of_shape(kCoin) already finds one item before a test
    // makes any.
    builder.npc(kAvatar, kCoin, 5000, 5000, 0);
    bag = builder.add(kBag, 2000, 2000, 0);
    rock = builder.add(kRock, 3000, 3000, 0);
    builder.data();
  }
  // The live items of a shape.
  std::vector<ItemNumber> of_shape(std::uint32_t shape) {
    std::vector<ItemNumber> out;
    for (std::size_t i = 0; i < world().items().size(); ++i) {
      // Items and numbers run in parallel, index for index, and a removed item keeps its place in
      // the list, so it has to be skipped here.
      const Item& it = world().items()[i];
      if (!it.removed && it.stored.shape == shape) out.push_back(world().numbers()[i]);
    }
    return out;
  }
  ItemNumber bag = 0, rock = 0;
};

// Gives the cup and the coin a script for event 18, which is what lets a just-moved event appear
// in the requests as probe(n, 18).
std::string creation_classes() {
  return itemcalls::probe_class(kCup, {18}) + itemcalls::probe_class(kCoin, {18});
}

TEST(Creation, CreateThenPopToCoordsPutsTheNewItemInTheWorldAndStartsJustMoved) {
  ItemWorld g;
  GameHost host = g.host();
  // Arguments are pushed last to first, so the pointer ends up on top as the first one. The first
  // operand of calli counts argument bytes: 4 + 2 + 2 = 8 for the create, 4 + 2 + 2 + 2 = 10 for
  // the pop.
  const auto uc = support::assemble(creation_classes() + R"(
class Main 900
main:
  init 2
  push.w 7          ; frame
  push.w 30         ; shape
  push addr bp -2   ; where the number goes
  calli 8 0x32
  push.w 5          ; z
  push.w 1200       ; y
  push.w 1100       ; x
  push.d 0          ; not read: the pop takes the top of the stack
  calli 10 0x36
  push ret.w
  suspend
)");
  const UsecodeFile file = uc.file();
  UsecodeVm vm = vm::make(file, std::nullopt);
  vm.trace = false;
  vm.trace_calls = false;
  const std::uint16_t pid = procs::start(vm, 900, uc.label("Main", "main"), {}, {});
  // One tick runs the process up to its suspend, which keeps the stack so that the local and the
  // pushed result can be read below.
  vm::tick(vm, host, file);

  const ProcessStack& s = *vm::find(vm, pid)->stack();
  // The create wrote the number into the local at bp - 2 through the pointer; the pop's return
  // value is the last word pushed, at sp.
  const std::uint16_t made = bytes::load_u16(s.buffer.data() + s.bp - 2);
  const std::uint16_t popped = bytes::load_u16(s.buffer.data() + s.sp);
  ASSERT_EQ(g.of_shape(kCup), std::vector<ItemNumber>{made});
  EXPECT_GE(made, kFirstItemNumber);
  EXPECT_EQ(popped, made);
  const Item& it = *world::find(g.world(), made);
  EXPECT_EQ(it.holder, ItemHolder{});
  EXPECT_FALSE(it.off_map);
  EXPECT_EQ((WorldPoint{it.stored.x, it.stored.y, it.stored.z}), (WorldPoint{1100, 1200, 5}));
  EXPECT_EQ(it.stored.frame, 7u);
  EXPECT_TRUE(g.world().ethereal.empty());
  // Exactly one request for the two calls: the event comes from the placing, not from the
  // creation.
  EXPECT_EQ(requests::take(vm.requests), ScriptRequestList{probe(made, 18)});
}

TEST(Creation, CreateLeavesTheItemOffTheMapOnTopOfTheEtherealStack) {
  ItemWorld g;
  GameHost host = g.host();
  Caller c(creation_classes(), host);
  // The return value only reports success; the new item's number comes back through the pointer.
  EXPECT_EQ(c.call(0x032, Args().dword(c.at(kOutSlot)).word(kCup).word(2)), 1);
  const std::uint16_t made = c.word(kOutSlot);
  ASSERT_NE(world::find(g.world(), made), nullptr);
  EXPECT_TRUE(world::find(g.world(), made)->off_map);
  EXPECT_EQ(g.world().ethereal, std::vector<ItemNumber>{made});
  EXPECT_TRUE(c.requests().empty()) << "no event until it is placed";
}

TEST(Creation, LegalCreateInContRefusedLeavesNoItemAndZeroInTheOutput) {
  struct Case {
    const char* what;
    bool into_bag;
    std::uint32_t shape;
    bool accepted;
  };
  const Case cases[] = {
      {"a coin into the bag", true, kCoin, true},
      // Making an item inside asks for no room.
      {"a cup bigger than the bag", true, kCup, true},
      {"a coin into a rock", false, kCoin, false},
  };
  for (const Case& k : cases) {
    ItemWorld g;
    GameHost host = g.host();
    Caller c(creation_classes(), host);
    // A marker other than 0, so that the zero expected after a refusal must have been written by
    // the call.
    c.set_word(kOutSlot, 0xBEEF);
    const std::uint16_t into = k.into_bag ? g.bag : g.rock;
    const std::int32_t r = c.call(
        0x034,
        Args().dword(c.at(kOutSlot)).word(static_cast<std::uint16_t>(k.shape)).word(0).word(into));
    EXPECT_EQ(r, k.accepted ? 1 : 0) << k.what;
    // Accepted or refused, the call must not leave its item behind on the ethereal stack.
    EXPECT_TRUE(g.world().ethereal.empty()) << k.what;
    const std::vector<ItemNumber> made = g.of_shape(k.shape);
    if (!k.accepted) {
      EXPECT_EQ(c.word(kOutSlot), 0) << k.what;
      EXPECT_EQ(made.size(), k.shape == kCoin ? 1u : 0u) << k.what << ": only the Avatar";
      EXPECT_TRUE(c.requests().empty()) << k.what;
      continue;
    }
    const std::uint16_t n = c.word(kOutSlot);
    EXPECT_EQ(contents::children(g.world(), g.bag), std::vector<ItemNumber>{n});
    EXPECT_EQ(c.requests(), ScriptRequestList{probe(n, 18)}) << k.what;
  }
}

// The cup reaches 32 units back from its point, so at 2990 it fills 2958 to 2990 along x and y and
// 4 to 12 in height, all inside the rock. At x 1000 it is clear of it.
TEST(Creation, LegalCreateAtCoordsOrAPointOnlyWhereTheShapeFits) {
  struct Case {
    std::uint16_t number;
    std::uint16_t x;
    bool fits;
  };
  // The rock spans 2936..3000 along x and y, 0..16 high.
  const Case cases[] = {
      {0x031, 1000, true}, {0x031, 2990, false}, {0x033, 1000, true}, {0x033, 2990, false}};
  for (const Case& k : cases) {
    ItemWorld g;
    GameHost host = g.host();
    Caller c(creation_classes(), host);
    c.set_word(kOutSlot, 0xBEEF);
    Args args;
    args.dword(c.at(kOutSlot)).word(kCup).word(3);
    // Both intrinsics get the same place: 0x031 as two words and a byte, 0x033 through a pointer
    // to a point.
    if (k.number == 0x031) {
      args.word(k.x).word(2990).byte(4);
    } else {
      args.dword(c.point(k.x, 2990, 4));
    }
    EXPECT_EQ(c.call(k.number, args), k.fits ? 1 : 0) << k.number << " at " << k.x;
    if (!k.fits) {
      EXPECT_EQ(c.word(kOutSlot), 0xBEEF) << "nothing written on failure";
      EXPECT_TRUE(g.of_shape(kCup).empty());
      continue;
    }
    const Item* it = world::find(g.world(), c.word(kOutSlot));
    ASSERT_NE(it, nullptr);
    EXPECT_FALSE(it->off_map);
    EXPECT_EQ((WorldPoint{it->stored.x, it->stored.y, it->stored.z}), (WorldPoint{k.x, 2990, 4}));
    // Unlike creation inside a container, creation straight into the world queues no event, even
    // though the cup has a script for it.
    EXPECT_TRUE(c.requests().empty());
  }
}

TEST(Creation, PopToContainerStartsJustMovedOnlyForAnItemThatWentInside) {
  for (const bool into_bag : {true, false}) {
    ItemWorld g;
    GameHost host = g.host();
    Caller c(creation_classes(), host);
    const ItemNumber coin = g.builder.add(kCoin, 100, 100, 0);
    // Intrinsic 0x035 takes the coin off the map and pushes it, which gives the pop below
    // something to place.
    c.call(0x035, Args().dword(c.item(coin)));
    ASSERT_EQ(g.world().ethereal, std::vector<ItemNumber>{coin});
    const std::uint16_t into = into_bag ? g.bag : g.rock;
    // The pop returns the number of the item it took off, whether or not that item went inside.
    EXPECT_EQ(c.call(0x037, Args().dword(0).word(into)), coin);
    EXPECT_TRUE(g.world().ethereal.empty());
    const Item& it = *world::find(g.world(), coin);
    if (into_bag) {
      EXPECT_EQ(it.holder, (ItemHolder{holder::kContainer, g.bag}));
      EXPECT_EQ(c.requests(), ScriptRequestList{probe(coin, 18)});
    } else {
      // Not a container: the item lands at the rock's x and y.
      EXPECT_EQ(it.holder, ItemHolder{});
      EXPECT_EQ(it.stored.x, 3000);
      EXPECT_TRUE(c.requests().empty());
    }
  }
}

TEST(Creation, PopPutsTheTopItemBackAndAnEmptyStackGivesZero) {
  ItemWorld g;
  GameHost host = g.host();
  Caller c(creation_classes(), host);
  const ItemNumber coin = g.builder.add(kCoin, 100, 120, 0);
  // Nothing has been pushed yet, so there is no item to return and the answer is 0.
  EXPECT_EQ(c.call(0x038, Args().dword(0)), 0);
  c.call(0x035, Args().dword(c.item(coin)));
  EXPECT_TRUE(world::find(g.world(), coin)->off_map);
  EXPECT_EQ(c.call(0x038, Args().dword(0)), coin);
  EXPECT_FALSE(world::find(g.world(), coin)->off_map);
  // The push kept the coin's old position, and this pop, which is given no place, returns it
  // there.
  EXPECT_EQ(world::find(g.world(), coin)->stored.y, 120);
  EXPECT_EQ(c.requests(), ScriptRequestList{probe(coin, 18)});
  // The pop above emptied the stack again, so the pop to coordinates finds nothing either and
  // gives 0.
  EXPECT_EQ(c.call(0x036, Args().dword(0).word(1).word(2).byte(3)), 0);
}

// The walk finishes an item's contents before the item itself: pouch 301 is entered first, so
// coins 302 and 303 go, then 301, then ring 304. Bag 300 is only the starting point and stays.
TEST(Creation, DestroyContentsDestroysEachItemsContentsBeforeTheItemAndKeepsTheContainer) {
  RecordingHost host;
  host.inside[300] = {301, 304};  // bag: pouch, ring
  host.inside[301] = {302, 303};  // pouch: two coins
  Caller c("", host);
  EXPECT_EQ(c.call(0x03C, Args().dword(c.item(300))), 0);
  EXPECT_EQ(host.destroyed, (std::vector<std::uint16_t>{302, 303, 301, 304}));
}

TEST(Creation, DestroyContentsOfABagInTheWorldLeavesTheBagEmpty) {
  ItemWorld g;
  const ItemNumber pouch = g.builder.put(g.bag, kBag);
  const ItemNumber coin1 = g.builder.put(pouch, kCoin);
  const ItemNumber coin2 = g.builder.put(pouch, kCoin);
  GameHost host = g.host();
  Caller c("", host);
  c.call(0x03C, Args().dword(c.item(g.bag)));
  for (const ItemNumber n : {pouch, coin1, coin2}) EXPECT_EQ(world::find(g.world(), n), nullptr);
  ASSERT_NE(world::find(g.world(), g.bag), nullptr);
  EXPECT_TRUE(contents::children(g.world(), g.bag).empty());
}

TEST(Creation, DestroyContentsEmptiesATreeOfAnyDepthAndSurvivesACycle) {
  RecordingHost chain;
  // Each item from 300 to 399 holds the next number, so 400 is the innermost and has nothing
  // inside.
  for (std::uint16_t n = 300; n < 400; ++n) chain.inside[n] = {static_cast<std::uint16_t>(n + 1)};
  Caller c("", chain);
  c.call(0x03C, Args().dword(c.item(300)));
  // Every one of the hundred nested items goes, the deepest first.
  ASSERT_EQ(chain.destroyed.size(), 100u);
  EXPECT_EQ(chain.destroyed.front(), 400);
  EXPECT_EQ(chain.destroyed.back(), 301);

  RecordingHost cycle;
  // From 300 the walk enters 301, passes over 300 and enters 302, whose only content, 301, is
  // already being handled. So 302 goes first, then 301, and the second mention of 302 under 300 is
  // passed over.
  cycle.inside[300] = {301, 302};
  cycle.inside[301] = {300, 302};
  cycle.inside[302] = {301};
  Caller d("", cycle);
  d.call(0x03C, Args().dword(d.item(300)));
  EXPECT_EQ(cycle.destroyed, (std::vector<std::uint16_t>{302, 301})) << "each once, never 300";
}

TEST(Creation, DestroyContentsOfSeventyNestedBagsLeavesNothingInTheWorld) {
  for (const int depth : {64, 70}) {
    ItemWorld g;
    std::vector<ItemNumber> made;
    ItemNumber holder = g.bag;
    // The assignment inside the call makes each new bag the holder of the next, so the bags form
    // one chain and the coin lands in the innermost.
    for (int i = 0; i < depth; ++i) made.push_back(holder = g.builder.put(holder, kBag));
    made.push_back(g.builder.put(holder, kCoin));
    GameHost host = g.host();
    Caller c("", host);
    c.call(0x03C, Args().dword(c.item(g.bag)));
    // Checking every number matters: a walk that stopped part way could empty the outer bag and
    // still leave deeper items in the World.
    for (const ItemNumber n : made) EXPECT_EQ(world::find(g.world(), n), nullptr) << depth;
    EXPECT_TRUE(contents::children(g.world(), g.bag).empty()) << depth;
  }
}

TEST(Creation, DestroyHandsTheItemToTheHost) {
  RecordingHost host;
  Caller c("", host);
  // The recording host has no contents listed for 345, so the one entry expected is the item named
  // by the pointer.
  c.call(0x03A, Args().dword(c.item(345)));
  EXPECT_EQ(host.destroyed, std::vector<std::uint16_t>{345});
}

}  // namespace
