// Items moved by scripts: placed at once with the hit, gotHit and release
// events of what they touch and leave, or left to the game as requests,
// whose kinds and fields are checked exactly.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/tqengine/game/host_fixture.hpp"
#include "tests/tqengine/usecode/item_calls_fixture.hpp"
#include "tqengine/src/world/throw_arc.hpp"
#include "tqengine/src/world/world.hpp"

namespace {

using itemcalls::Args;
using itemcalls::Caller;
using itemcalls::probe;
using itemcalls::RecordingHost;

// In x and y a cell is 32 units wide, in z 8 high, and an item's position is the high end of its
// span: a 2-cell table at x 200 covers 136..200.
constexpr std::uint32_t kCup = 30;    // solid, 1 by 1 cells, 8 high
constexpr std::uint32_t kTable = 31;  // solid, 2 by 2 cells, 16 high
constexpr std::uint32_t kBag = 32;

// The request lists below expect events only under the numbers given here: 5 and 6 when items
// meet, 9 for release, 18 for just moved. The bag gets no class, so a move into it is seen only
// through the moved item.
std::string movement_classes() {
  return itemcalls::probe_class(kCup, {5, 6, 9, 18}) + itemcalls::probe_class(kTable, {5, 6, 9});
}

// The avatar stands at 9000, 9000, well clear of the coordinates up to 3000 that the tests use, so
// it takes no part in the moves.
struct MoveWorld : hosttest::HostGame {
  MoveWorld() {
    shape(kCup, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 1});
    shape(kTable, {.flags = shapeflag::kSolid, .x_size = 2, .y_size = 2, .z_size = 2});
    shape(kBag, {.family = 6, .x_size = 1, .y_size = 1, .volume = 40});
    builder.npc(kAvatar, kBag, 9000, 9000, 0);
  }
  // Reads the item's stored record directly, so the number must name an item that exists.
  WorldPoint at(ItemNumber n) {
    const StoredItem& s = world::find(world(), n)->stored;
    return {s.x, s.y, s.z};
  }
};

// Closes the expected list when a legal move leaves the item somewhere new; an undone move has no
// such entry.
ScriptRequest moved(std::uint16_t n) { return {ScriptRequest::Moved{n}}; }

// At x 140 the cup covers 108..140 and so shares 136..140 with the table, while its z of 16 equals
// the table's top. At x 100 it covered 68..100 and touched nothing.
TEST(Movement, LegalMoveOntoAnItemHitsItThenTheMoverWithTheMovesForce) {
  MoveWorld g;
  const ItemNumber table = g.builder.add(kTable, 200, 100, 0);  // spans x 136..200, 16 high
  const ItemNumber mover = g.builder.add(kCup, 100, 100, 16);   // level with its top
  GameHost host = g.host();
  Caller c(movement_classes(), host);
  // (40, 0, 0) ends resting on the table: force (10 + 0 + 0 + 10) / 2.
  EXPECT_EQ(c.call(0x040, Args().dword(c.item(mover)).dword(c.point(140, 100, 16)).word(0)), 1);
  EXPECT_EQ(g.at(mover), (WorldPoint{140, 100, 16}));
  // Order matters in this comparison: the table's event comes first, then the mover's, each naming
  // the other item with the same force, and the Moved request last.
  EXPECT_EQ(c.requests(), (ScriptRequestList{probe(table, 6, mover, 10), probe(mover, 5, table, 10),
                                             moved(mover)}));
}

// The table covers 436..500 and the cup 448..480 at the height of its top, so the cup rests on it.
// At 800 nothing lies near, which leaves only release events, without another item or a force.
TEST(Movement, LegalMoveOffATableReleasesTheTableThenTheMovedItem) {
  MoveWorld g;
  const ItemNumber table = g.builder.add(kTable, 500, 500, 0);
  const ItemNumber cup = g.builder.add(kCup, 480, 480, 16);  // resting on its top
  GameHost host = g.host();
  Caller c(movement_classes(), host);
  EXPECT_EQ(c.call(0x040, Args().dword(c.item(cup)).dword(c.point(800, 800, 16)).word(1)), 1);
  EXPECT_EQ(c.requests(), (ScriptRequestList{probe(table, 9), probe(cup, 9), moved(cup)}));
}

TEST(Movement, ABlockedLegalMoveIsUndoneOnlyWithTheUndoFlag) {
  // 7 stands for any nonzero value: the flag need not be 1.
  for (const std::uint16_t undo : {std::uint16_t{0}, std::uint16_t{7}}) {
    MoveWorld g;
    const ItemNumber cup = g.builder.add(kCup, 100, 100, 0);
    g.builder.add(kTable, 236, 100, 0);  // spans x 172..236
    GameHost host = g.host();
    Caller c(movement_classes(), host);
    const std::int32_t r =
        c.call(0x040, Args().dword(c.item(cup)).dword(c.point(300, 100, 0)).word(undo));
    // A blocked move returns 0 even when the item got part of the way, so the script can't tell
    // from the result whether the item has moved.
    EXPECT_EQ(r, 0) << undo;
    if (undo != 0) {
      EXPECT_EQ(g.at(cup), (WorldPoint{100, 100, 0}));
      EXPECT_TRUE(c.requests().empty());
      continue;
    }
    // Stopped beside the table, which it neither rests on nor overlaps.
    EXPECT_EQ(g.at(cup), (WorldPoint{172, 100, 0}));
    EXPECT_EQ(c.requests(), ScriptRequestList{moved(cup)});
  }
}

TEST(Movement, LegalMoveOfAMissingItemDoesNothing) {
  MoveWorld g;
  GameHost host = g.host();
  Caller c(movement_classes(), host);
  EXPECT_EQ(c.call(0x040, Args().dword(c.item(4000)).dword(c.point(1, 2, 3)).word(0)), 0);
  EXPECT_TRUE(c.requests().empty());
}

// Both outcomes return 0, so only the request list tells a launch from a refusal. The list holds
// just the latest call's requests, which is why each case expects exactly one.
TEST(Movement, ShootLaunchesAlongTheThrowArcUnlessTheItemIsInAContainer) {
  MoveWorld g;
  const ItemNumber cup = g.builder.add(kCup, 1000, 1000, 0);
  const ItemNumber bag = g.builder.add(kBag, 2000, 2000, 0);
  const ItemNumber held = g.builder.put(bag, kCup);
  GameHost host = g.host();
  Caller c(movement_classes(), host);
  const WorldPoint from{1000, 1000, 0};
  const WorldPoint to{1100, 1000, 0};
  struct Case {
    Args args;
    std::int32_t speed;
  };
  // A speed of 0 is raised to 1. The last case passes only the two pointers, so speed and gravity
  // both count as 0 and the speed again becomes 1.
  const Case cases[] = {
      {Args().dword(c.item(cup)).dword(c.point(1100, 1000, 0)).word(20).word(2), 20},
      {Args().dword(c.item(cup)).dword(c.point(1100, 1000, 0)).word(0).word(2), 1},
      {Args().dword(c.item(cup)).dword(c.point(1100, 1000, 0)), 1},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(c.call(0x045, k.args), 0);
    // Two pointers and the speed take 4 + 4 + 2 = 10 bytes, so gravity was passed only when there
    // are more; the full cases have 12.
    const std::int32_t gravity = k.args.bytes.size() > 10 ? 2 : 0;
    // The expected velocities come from throw_arc itself, so this checks the start, target, speed
    // and gravity handed to it, not the arc's own arithmetic.
    const items::ThrowArc arc = items::throw_arc(from, to, k.speed, gravity);
    EXPECT_EQ(c.requests(),
              (ScriptRequestList{{ScriptRequest::Launch{cup, 0, arc.vx, arc.vy, arc.vz, gravity}}}))
        << k.speed;
  }
  EXPECT_EQ(c.call(0x045, Args().dword(c.item(held)).dword(c.point(1100, 1000, 0)).word(20)), 0);
  EXPECT_TRUE(c.requests().empty());
}

// Unlike shoot, whose Launch carries process 0, this call creates a process and returns its pid,
// and the request carries the same pid so that the two can be matched.
TEST(Movement, HurlHandsTheGameAFlightProcessToFinish) {
  RecordingHost host;
  Caller c("", host);
  const std::int32_t pid =
      c.call(0x044, Args().dword(c.item(300)).word(0xFFFB).word(6).word(7).word(3));
  ASSERT_NE(pid, 0);
  const Process* p = vm::find(c.vm, static_cast<std::uint16_t>(pid));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->item, 300);
  EXPECT_EQ(p->type, 515);
  EXPECT_TRUE(std::holds_alternative<NativeBody>(p->body));
  // The velocity words are signed: 0xFFFB arrives as -5.
  EXPECT_EQ(c.requests(), (ScriptRequestList{{ScriptRequest::Launch{
                              300, static_cast<std::uint16_t>(pid), -5, 6, 7, 3}}}));
}

TEST(Movement, RequestOnlyIntrinsicsAppendTheirRequestExactly) {
  struct Case {
    const char* what;
    std::uint16_t number;
    Bytes args;  // after the item pointer, when has_item
    bool has_item;
    ScriptRequest want;
  };
  // In receiveHit the argument order differs from the request's: 0xFFF9 is read as signed -7, and
  // 0x000F arrives last as 7. igniteChaos keeps 0xFFFF unsigned as 65535. Explode's first field is
  // 1 when the item pointer stands alone or the word at byte 6 is nonzero; with 6 or 7 bytes that
  // word is incomplete and the field is 0.
  const Case cases[] = {
      {"fall", 0x046, {}, true, {ScriptRequest::Fall{300}}},
      {"receiveHit",
       0x053,
       Args().word(1).word(0x000F).word(0xFFF9).word(42).bytes,
       true,
       {ScriptRequest::Hit{300, 1, 42, -7, 7}}},
      {"igniteChaos",
       0x0BD,
       Args().word(0xFFFF).word(10).bytes,
       false,
       {ScriptRequest::IgniteChaos{65535, 10}}},
      {"explode, the item alone", 0x054, {}, true, {ScriptRequest::Explode{1, 300}}},
      {"explode, 6 bytes", 0x054, Args().word(9).bytes, true, {ScriptRequest::Explode{0, 300}}},
      {"explode, 7 bytes",
       0x054,
       Args().word(9).byte(1).bytes,
       true,
       {ScriptRequest::Explode{0, 300}}},
      {"explode, w6 0",
       0x054,
       Args().word(9).word(0).bytes,
       true,
       {ScriptRequest::Explode{0, 300}}},
      {"explode, w6 3",
       0x054,
       Args().word(0).word(3).bytes,
       true,
       {ScriptRequest::Explode{1, 300}}},
  };
  for (const Case& k : cases) {
    RecordingHost host;
    Caller c("", host);
    Args args;
    if (k.has_item) args.dword(c.item(300));
    args.bytes.insert(args.bytes.end(), k.args.begin(), k.args.end());
    EXPECT_EQ(c.call(k.number, args), 0) << k.what;
    EXPECT_EQ(c.requests(), ScriptRequestList{k.want}) << k.what;
  }
}

// The host's answer is preset in host.raised: its flag becomes the return value, and each item in
// its list becomes one Fall request, in list order.
TEST(Movement, AscendMakesWhatItLeftBehindFall) {
  RecordingHost host;
  Caller c("", host);
  host.raised = {true, {7, 9}};
  EXPECT_EQ(c.call(0x02B, Args().dword(c.item(300)).word(0xFFF0)), 1);
  EXPECT_EQ(c.requests(), (ScriptRequestList{{ScriptRequest::Fall{7}}, {ScriptRequest::Fall{9}}}));
  host.raised = {false, {}};
  EXPECT_EQ(c.call(0x02B, Args().dword(c.item(300)).word(8)), 0);
  EXPECT_TRUE(c.requests().empty());
}

// Items 300 and 301 need records because their shapes lead to the classes that receive event 9; 3
// and 4 only become Fall requests. The releases follow the host's order and include the grabbed
// item itself, since the host lists it.
TEST(Movement, GrabDropsWhatLiesOnTopThenReleasesWhatItRestsOn) {
  RecordingHost host;
  host.items[300] = StoredItem{.shape = kCup};
  host.items[301] = StoredItem{.shape = kTable};
  host.on_top = {3, 4};
  host.below = {301, 300};
  Caller c(movement_classes(), host);
  EXPECT_EQ(c.call(0x047, Args().dword(c.item(300))), 0);
  EXPECT_EQ(c.requests(),
            (ScriptRequestList{
                {ScriptRequest::Fall{3}}, {ScriptRequest::Fall{4}}, probe(301, 9), probe(300, 9)}));
}

// Move takes x and y as words but z as a single byte. It places the cup at once and yields only
// event 18, with no Moved request as a legal move would.
TEST(Movement, MoveAndLegalMoveToContainerStartJustMoved) {
  MoveWorld g;
  const ItemNumber cup = g.builder.add(kCup, 100, 100, 0);
  const ItemNumber bag = g.builder.add(kBag, 2000, 2000, 0);
  const ItemNumber table = g.builder.add(kTable, 3000, 3000, 0);
  GameHost host = g.host();
  Caller c(movement_classes(), host);
  EXPECT_EQ(c.call(0x03E, Args().dword(c.item(cup)).word(600).word(700).byte(9)), 0);
  EXPECT_EQ(g.at(cup), (WorldPoint{600, 700, 9}));
  EXPECT_EQ(c.requests(), ScriptRequestList{probe(cup, 18)});

  // The container is passed as a pointer to a word holding its item number, so the number is
  // stored in the slot before each call. The table is refused with 0 and no event; the bag, a
  // family 6 shape with volume, accepts the cup and becomes its holder.
  c.set_word(itemcalls::kOutSlot, table);
  EXPECT_EQ(c.call(0x041, Args().dword(c.item(cup)).dword(c.at(itemcalls::kOutSlot))), 0);
  EXPECT_TRUE(c.requests().empty());
  c.set_word(itemcalls::kOutSlot, bag);
  EXPECT_EQ(c.call(0x041, Args().dword(c.item(cup)).dword(c.at(itemcalls::kOutSlot))), 1);
  EXPECT_EQ(world::find(g.world(), cup)->holder, (ItemHolder{holder::kContainer, bag}));
  EXPECT_EQ(c.requests(), ScriptRequestList{probe(cup, 18)});
}

}  // namespace
