// What script calls over the World cost their process: a call that walks a
// crowded cell or a full container is charged for the records it looks at,
// as instructions are, so a script looping on it runs fewer calls a tick.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/anim_writer.hpp"
#include "tests/tqengine/game/host_fixture.hpp"
#include "tests/tqengine/usecode/item_calls_fixture.hpp"
#include "tqengine/src/world/contents.hpp"

namespace {

using itemcalls::Args;
using itemcalls::Caller;
using itemcalls::kOutSlot;

constexpr std::uint32_t kSolid = 30;
constexpr std::uint32_t kBox = 31;
constexpr std::uint32_t kCoin = 32;
constexpr std::uint32_t kWalker = 33;
constexpr std::uint32_t kCrowd = 400;
constexpr std::uint16_t kStand = 2;
constexpr std::uint16_t kFeign = 14;

struct CostWorld : hosttest::HostGame {
  explicit CostWorld(std::uint32_t crowd) {
    shape(kSolid, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 1});
    shape(kBox,
          {.family = family::kContainer, .x_size = 1, .y_size = 1, .z_size = 1, .volume = 255});
    shape(kCoin, {.x_size = 1, .y_size = 1, .weight = 1, .volume = 1});
    shape(kWalker, {.x_size = 1, .y_size = 1, .z_size = 4});
    builder.npc(kAvatar, kCoin, 5000, 5000, 0);
    walker = builder.npc(7, kWalker, 3000, 3000, 0);
    box = builder.add(kBox, 2000, 2000, 0);
    empty_box = builder.add(kBox, 2100, 2000, 0);
    coin = builder.add(kCoin, 2200, 2000, 0);
    for (std::uint32_t i = 0; i < crowd; ++i) {
      builder.add(kSolid, 1000, 1000, 0);
      builder.add(kCoin, 1500, 1500, 0);
      builder.put(box, kCoin);
    }
    builder.data();
    const Bytes table = support::AnimWriter()
                            .action(kWalker, kStand, support::simple_action(2))
                            .action(kWalker, kFeign, support::simple_action(2))
                            .build();
    data.anim = anim::parse(table, anim::shape_count(table.size()));
  }
  ItemNumber box = 0, empty_box = 0, coin = 0, walker = 0;
};

// The work a call charged its process.
std::uint64_t charged(CostWorld& g, std::uint16_t number, auto args_of) {
  GameHost host = g.host();
  Caller c("", host);
  const std::uint64_t before = c.vm.tick_work;
  c.call(number, args_of(c, g));
  return c.vm.tick_work - before;
}

TEST(WorldCallCost, CallsOverCrowdedCellsAndFullBoxesAreChargedForWhatTheyWalk) {
  using ArgsOf = Args (*)(Caller&, CostWorld&);
  struct Case {
    const char* what;
    std::uint16_t number;
    ArgsOf args;
  };
  const Case cases[] = {
      {"Item::legalCreateAtCoords where the crowd stands", 0x031,
       [](Caller& c, CostWorld&) {
         return Args().dword(c.at(kOutSlot)).word(kSolid).word(0).word(1000).word(1000).byte(0);
       }},
      {"Actor::getEquip of the box", 0x0B2,
       [](Caller& c, CostWorld& g) { return Args().dword(c.item(g.box)).byte(0).byte(0); }},
      {"Item::getWeightIncludingContents of the box", 0x02D,
       [](Caller& c, CostWorld& g) { return Args().dword(c.item(g.box)); }},
      {"Item::legalMoveToContainer into the box", 0x041,
       [](Caller& c, CostWorld& g) {
         c.set_word(kOutSlot, g.box);
         return Args().dword(c.item(g.coin)).dword(c.at(kOutSlot));
       }},
      {"Item::closeGump of the box with its window open", 0x04D,
       [](Caller& c, CostWorld& g) {
         StoredItem s = *world::stored_record(g.world(), g.box);
         s.flags |= itemflag::kWindowOpen;
         world::set_record_of(g.world(), g.builder.data(), g.box, s);
         return Args().dword(c.item(g.box));
       }},
  };
  for (const Case& k : cases) {
    CostWorld plain(0);
    CostWorld crowded(kCrowd);
    const std::uint64_t little = charged(plain, k.number, k.args);
    const std::uint64_t much = charged(crowded, k.number, k.args);
    EXPECT_LE(little, 4u) << k.what;
    EXPECT_GE(much, kCrowd / 4) << k.what;
  }
}

// A move into a pile starts events on every item it touches: each is
// charged, besides the walk that found them.
TEST(WorldCallCost, AMoveIntoAPileIsChargedForEveryItemItTouches) {
  const auto move_onto_crowd = [](Caller& c, CostWorld& g) {
    return Args().dword(c.item(g.coin)).dword(c.point(1500, 1500, 0)).word(0);
  };
  CostWorld plain(0);
  CostWorld crowded(kCrowd);
  const std::uint64_t little = charged(plain, 0x040, move_onto_crowd);
  const std::uint64_t much = charged(crowded, 0x040, move_onto_crowd);
  // The move itself is charged as any put into the world.
  EXPECT_LE(little, 16u);
  EXPECT_GE(much, 4 * kCrowd);
}

// Work that costs dozens of instructions whatever the map holds: an
// animation start tests the actor's first step and changes its record and
// cells, a move refiles the item's cells.
TEST(WorldCallCost, AnimationStartsAndMovesAreChargedForTheirFixedWork) {
  using ArgsOf = Args (*)(Caller&, CostWorld&);
  struct Case {
    const char* what;
    std::uint16_t number;
    ArgsOf args;
    std::uint64_t least;  // at least this much; at most twice as much
  };
  const Case cases[] = {
      {"Actor::doAnim", 0x09F,
       [](Caller& c, CostWorld& g) { return Args().dword(c.item(g.walker)).word(kStand).word(0); },
       32},
      {"Actor::setFeignDeath", 0x096,
       [](Caller& c, CostWorld& g) { return Args().dword(c.item(g.walker)); }, 32},
      {"Item::move", 0x03E,
       [](Caller& c, CostWorld& g) {
         return Args().dword(c.item(g.coin)).word(2300).word(2000).byte(0);
       },
       8},
      {"Actor::getDir, as a plain call", 0x09C,
       [](Caller& c, CostWorld& g) { return Args().dword(c.item(g.walker)); }, 0},
  };
  for (const Case& k : cases) {
    CostWorld g(0);
    const std::uint64_t work = charged(g, k.number, k.args);
    EXPECT_GE(work, k.least) << k.what;
    EXPECT_LE(work, 2 * k.least + 1) << k.what;
  }
}

}  // namespace
