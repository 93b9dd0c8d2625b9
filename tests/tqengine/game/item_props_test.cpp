// The item property intrinsics, run from assembled scripts against the
// game's script host on a small World: an item in a backpack carried by the
// Avatar, a mirrored item, quality and quantity items, a stack of two boxes.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/tqengine/game/host_fixture.hpp"
#include "tqengine/src/usecode/intrinsics/item_props.hpp"

namespace {

using hosttest::call_intrinsic;
using hosttest::run_script;

// No item in PropsGame carries this number, so a row that uses it asks the intrinsic about an item
// the World does not hold.
constexpr std::uint16_t kMissing = 9999;

// The shapes are declared before the items that use them, and a holder is laid before what goes
// into it, since each put needs the number the step before handed back. The members start at 0
// before the constructor body runs, so the numbers assigned there stay.
struct PropsGame : hosttest::HostGame {
  PropsGame() {
    shape(1, {.family = 0, .x_size = 1, .y_size = 1, .z_size = 4});
    shape(10, {.family = 6, .x_size = 2, .y_size = 2, .z_size = 2, .volume = 60});
    shape(20, {.family = 1, .x_size = 2, .y_size = 1, .z_size = 3, .weight = 4});
    shape(21, {.family = 0, .x_size = 3, .y_size = 1, .z_size = 2});
    shape(31, {.family = 2, .x_size = 1, .y_size = 1, .weight = 3});
    shape(32, {.family = 9, .x_size = 1, .y_size = 1, .weight = 2});
    // The only shape with an extra type bit: intrinsic 0x03D answers 1 for the item of this shape
    // and 0 for the coin.
    shape(33, {.family = 0, .x_size = 1, .y_size = 1, .z_size = 1, .weight = 5},
          support::kTypeBit45);
    shape(34, {.family = 4, .x_size = 1, .y_size = 1});
    shape(40, {.flags = shapeflag::kSolid, .x_size = 2, .y_size = 2, .z_size = 2});
    builder.npc(kAvatar, 1, 1000, 2000, 8);
    bag = builder.put(kAvatar, 10);
    // Two levels deep, Avatar then bag then coin, so that the direct container (the bag) and the
    // outermost one (the Avatar) are different answers.
    coin = builder.put(bag, StoredItem{.shape = 20, .quality = 7});
    // Flag 0x0020 marks it mirrored, which swaps the 3 by 1 footprint to 1 by 3. At 32 units a
    // cell the box then runs from y 5000 down to 4904, instead of down to 4968.
    mirrored = builder.add(StoredItem{.x = 5000, .y = 5000, .shape = 21, .flags = 0x0020});
    // At y 4940 its box lies below 4968 and above 4904, so it meets the mirrored item only if the
    // footprint was swapped.
    small = builder.add(33, 5000, 4940, 0);
    gold = builder.add(StoredItem{.x = 600, .y = 600, .shape = 31, .quality = 7});
    arrows = builder.add(StoredItem{.x = 600, .y = 700, .shape = 32, .quality = 50});
    egg = builder.add(StoredItem{
        .x = 700, .y = 600, .shape = 34, .quality = 0x0123, .npc_array = 0x5A, .map_array = 0x2B});
    // Three boxes of height 2, which is 16 units. The second at 16 stands exactly on the first;
    // its own top is at 32, so the third at 33 leaves a gap of one unit.
    lower = builder.add(40, 3000, 3000, 0);
    upper = builder.add(40, 3000, 3000, 16);
    higher = builder.add(40, 3000, 3000, 33);
  }
  ItemNumber bag = 0, coin = 0, mirrored = 0, small = 0, gold = 0, arrows = 0, egg = 0;
  ItemNumber lower = 0, upper = 0, higher = 0;
};

// One call and its answer: the intrinsic's number, the item passed by pointer, the words that
// follow that pointer in the argument block, and the 32-bit result.
struct Case {
  std::uint16_t number;
  ItemNumber item;
  std::vector<std::uint16_t> words;
  std::int32_t want;
};

// One World serves all the rows, so only intrinsics that leave the items as they are belong in
// this table; setters have a test of their own.
TEST(ItemProperties, GettersAnswerFromTheRecordTheShapeAndTheOutermostContainer) {
  PropsGame g;
  GameHost host = g.host();
  const Case cases[] = {
      // In a backpack carried by the Avatar: the Avatar's position; the
      // centre subtracts the coin's own footprint (2 by 1, height 3).
      {0x003, g.coin, {}, 1000},
      {0x004, g.coin, {}, 2000},
      {0x005, g.coin, {}, 8},
      {0x006, g.coin, {}, 1000 - 32},
      {0x007, g.coin, {}, 2000 - 16},
      {0x008, g.coin, {}, 8 + 12},
      {0x015, g.coin, {}, g.bag},
      {0x016, g.coin, {}, kAvatar},
      {0x016, g.lower, {}, 0},
      {0x00D, g.coin, {}, 20},
      {0x019, g.coin, {}, 7},
      {0x011, g.coin, {}, 7},
      {0x013, g.coin, {}, 0},
      {0x013, g.gold, {}, 7},
      {0x011, g.gold, {}, 0},
      {0x013, g.arrows, {}, 50},
      {0x012, g.egg, {}, 0x0123},
      {0x012, g.coin, {}, 0},
      {0x01E, g.coin, {}, 1},
      {0x01E, g.bag, {}, 6},
      {0x01F, g.coin, {12}, 1},
      {0x01F, g.coin, {13}, 0},
      {0x01F, g.coin, {64}, 0},
      {0x03D, g.small, {}, 1},
      {0x03D, g.coin, {}, 0},
      {0x020, g.mirrored, {}, 0x0020},
      {0x051, g.egg, {}, 0x5A},
      {0x050, g.egg, {}, 0x2B},
      {0x076, g.egg, {}, 0x2B},
      {0x072, g.egg, {}, 5},
      {0x073, g.egg, {}, 0xA},
      {0x07A, g.egg, {}, 0x2B >> 3},
      {0x042, kAvatar, {}, 1},
      {0x042, g.coin, {}, 0},
      // Weights: family 2 rounds up the tenths, family 9 multiplies, the
      // others count ten a unit; contents are not added.
      {0x02C, g.gold, {}, 3},
      {0x02C, g.arrows, {}, 100},
      {0x02C, g.small, {}, 50},
      {0x02C, g.coin, {}, 40},
      // A missing item gives 0 everywhere.
      {0x003, kMissing, {}, 0},
      {0x006, kMissing, {}, 0},
      {0x00D, kMissing, {}, 0},
      {0x01E, kMissing, {}, 0},
      {0x016, kMissing, {}, 0},
  };
  // EXPECT lets the remaining rows run after a wrong one, and the number is printed in hex to
  // match the table.
  for (const Case& c : cases) {
    EXPECT_EQ(call_intrinsic(host, c.number, c.item, c.words), c.want)
        << std::hex << c.number << std::dec << " item " << c.item;
  }
}

// call_intrinsic puts a pointer to an item first in the block, which does not fit here: the
// argument is the shape number itself, a block of two bytes. Hence the hand-written script.
TEST(ItemProperties, FamilyOfTypeTakesTheShapeByValue) {
  PropsGame g;
  GameHost host = g.host();
  const ProcessStack s = run_script(host, " push.w 32\n calli 2 0xD7\n push ret.d\n");
  // The result was pushed last, so it lies at sp. Shape 32 was declared with family 9.
  EXPECT_EQ(bytes::load_u32(s.buffer.data() + s.sp), 9u);
}

TEST(ItemProperties, SettersChangeOneFieldAndFamilySettersCheckTheFamily) {
  PropsGame g;
  GameHost host = g.host();
  // Reads the record anew and returns a copy, so each check sees the item as it is after the call
  // just made. The number must be that of an item in the World, as the result is dereferenced
  // unchecked.
  auto record = [&](ItemNumber n) { return *host.item_record(n); };
  call_intrinsic(host, 0x01B, g.small, {99});  // family 0: no quality to set
  EXPECT_EQ(record(g.small).quality, 0);
  // The same quality field serves as quality in family 1 and as quantity in family 2, so a wrong
  // family must leave the 7 alone.
  call_intrinsic(host, 0x01D, g.coin, {99});  // a family-1 item has no quantity
  EXPECT_EQ(record(g.coin).quality, 7);
  call_intrinsic(host, 0x01B, g.coin, {8});
  EXPECT_EQ(record(g.coin).quality, 8);
  call_intrinsic(host, 0x01D, g.gold, {12});
  EXPECT_EQ(record(g.gold).quality, 12);
  // Unlike 0x01B, which left this family-0 item at 0 above, 0x01A writes the field whatever the
  // family.
  call_intrinsic(host, 0x01A, g.small, {3});
  EXPECT_EQ(record(g.small).quality, 3);
  call_intrinsic(host, 0x010, g.small, {2});
  EXPECT_EQ(record(g.small).frame, 2u);
  // Of the two bits given first, 0x0100 and 0x0004, the second call keeps the one in its word and
  // drops the other.
  call_intrinsic(host, 0x021, g.small, {0x0104});
  call_intrinsic(host, 0x022, g.small, {0x0100});
  EXPECT_EQ(record(g.small).flags, 0x0100);

  // Only the low four bits of the word count, and they go to the high half: 0x5A with 0x1F becomes
  // 0xFA, the low A kept. The next setter does the same for the low half, 0xFA to 0xF3.
  call_intrinsic(host, 0x074, g.egg, {0x1F});
  EXPECT_EQ(record(g.egg).npc_array, 0xFA);
  call_intrinsic(host, 0x075, g.egg, {0x3});
  EXPECT_EQ(record(g.egg).npc_array, 0xF3);
  // Six bytes are the four of the pointer and the two of one whole word, the least block from
  // which the value is read.
  call_intrinsic(host, 0x077, g.egg, {0x44}, 6);
  EXPECT_EQ(record(g.egg).map_array, 0x44);
  // A block of five bytes holds the byte, but the setters do not read it.
  call_intrinsic(host, 0x077, g.egg, {0x45}, 5);
  // The write still takes place with 0 for the value that was not read, so the earlier 0x44 does
  // not survive.
  EXPECT_EQ(record(g.egg).map_array, 0);
}

// The four pointers are pushed last to first and fill 16 bytes: the item, then where x, y and z
// go. The item's number sits at bp -2 and the three results at bp -4, -6 and -8, which uses up the
// 8 bytes of locals.
TEST(ItemProperties, FootpadAndOverlapUseTheExchangedFootprintOfAMirroredItem) {
  PropsGame g;
  GameHost host = g.host();
  const ProcessStack s = run_script(host, fmt::format(R"( init 8
 push.w {}
 pop.w bp -2
 push addr bp -8
 push addr bp -6
 push addr bp -4
 push addr bp -2
 calli 16 0x23
)",
                                                      g.mirrored));
  // The suspend leaves main's frame in place, so its locals can still be read through the saved
  // bp.
  const std::uint8_t* at = s.buffer.data() + s.bp;
  EXPECT_EQ(bytes::load_u16(at - 4), 1);  // x: was 3
  EXPECT_EQ(bytes::load_u16(at - 6), 3);  // y: was 1
  // The height is not exchanged; only x and y are.
  EXPECT_EQ(bytes::load_u16(at - 8), 2);
  // The small item lies 60 units in y from the corner: inside only the
  // exchanged footprint.
  EXPECT_EQ(call_intrinsic(host, 0x025, g.mirrored, {g.small}), 1);
  // Asked from either side the answer is the same, so the swap must be applied to the argument as
  // well as to the item.
  EXPECT_EQ(call_intrinsic(host, 0x025, g.small, {g.mirrored}), 1);
  EXPECT_EQ(call_intrinsic(host, 0x025, g.small, {g.coin}), 0);
}

TEST(ItemProperties, GetPointWritesTheOutermostPositionAsFiveBytes) {
  PropsGame g;
  GameHost host = g.host();
  const ProcessStack s = run_script(host, fmt::format(R"( init 8
 push.w {}
 pop.w bp -2
 push addr bp -8
 push addr bp -2
 calli 8 0x0C
)",
                                                      g.coin));
  // The five bytes fill bp -8 to bp -4: two words and one byte. The item's number at bp -2 lies
  // clear of them.
  const std::uint8_t* at = s.buffer.data() + s.bp - 8;
  EXPECT_EQ(bytes::load_u16(at), 1000);
  EXPECT_EQ(bytes::load_u16(at + 2), 2000);
  EXPECT_EQ(at[4], 8);
}

TEST(ItemProperties, IsOnNeedsTheExactTopAndOverlapsNeedsSharedHeight) {
  PropsGame g;
  GameHost host = g.host();
  // The lower box runs from 0 to 16 and the upper one begins at 16.
  EXPECT_EQ(call_intrinsic(host, 0x027, g.upper, {g.lower}), 1);
  EXPECT_EQ(call_intrinsic(host, 0x027, g.higher, {g.upper}), 0);  // one unit above its top
  EXPECT_EQ(call_intrinsic(host, 0x027, g.lower, {g.upper}), 0);
  // Boxes that only meet at height 16 share no height, so resting on an item is not overlapping
  // it.
  EXPECT_EQ(call_intrinsic(host, 0x025, g.upper, {g.lower}), 0);
  EXPECT_EQ(call_intrinsic(host, 0x025, g.upper, {g.upper}), 1);
}

TEST(ItemProperties, DirectionRuleGivesOneOnTheOriginAndOneStepStraightWest) {
  struct Dir {
    std::int32_t dx, dy;
    std::uint8_t want;
  };
  // Directions run from 0 at falling y through 2 at rising x, 4 and 6. A diagonal starts where the
  // smaller difference is half the larger: (10, 5) gives 3 but (10, 4) gives 2, and (3, 6) gives 3
  // but (3, 7) gives 4. One step along falling x gives 1, two give 6.
  const Dir cases[] = {{0, 0, 1},   {-1, 0, 1}, {2, 0, 2},  {10, 5, 3},   {10, 4, 2},
                       {0, -9, 0},  {0, 9, 4},  {-9, 0, 6}, {-10, -6, 7}, {-10, 6, 5},
                       {10, -6, 1}, {-2, 0, 6}, {3, 7, 4},  {3, 6, 3}};
  for (const Dir& c : cases) {
    EXPECT_EQ(intrinsics::direction_between(100, 100, 100 + c.dx, 100 + c.dy), c.want)
        << c.dx << "," << c.dy;
  }
  PropsGame g;
  GameHost host = g.host();
  // The lower box stands at (3000, 3000).
  EXPECT_EQ(call_intrinsic(host, 0x058, g.lower, {2999, 3000}), 1);
  EXPECT_EQ(call_intrinsic(host, 0x058, g.lower, {3010, 3005}), 3);
  // 0x059 turns the answer of 0x058 round by four of the eight steps: 3 becomes 7.
  EXPECT_EQ(call_intrinsic(host, 0x059, g.lower, {3010, 3005}), 7);
  // Both boxes stand at the same x and y, so this is the case of no difference at all: 1, and 5
  // when turned round.
  EXPECT_EQ(call_intrinsic(host, 0x05A, g.lower, {g.upper}), 1);
  EXPECT_EQ(call_intrinsic(host, 0x05B, g.lower, {g.upper}), 5);
  EXPECT_EQ(call_intrinsic(host, 0x05A, g.lower, {g.mirrored}), 3);
  // 0 is also a real direction, so the answer alone does not tell a missing item from one that
  // lies that way.
  EXPECT_EQ(call_intrinsic(host, 0x058, kMissing, {1, 1}), 0);
}

// The expected values are asked of the host rather than written out, so this checks that the
// intrinsics pass on the right items and words, not how the host works out its numbers.
TEST(ItemProperties, RangeReachAndWeightsComeFromTheHost) {
  PropsGame g;
  GameHost host = g.host();
  // The coin's box is carried to the Avatar's position; the gold lies apart.
  const auto range = host.item_range(g.coin, g.gold);
  // Must stop the test here, since the value is dereferenced below.
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(call_intrinsic(host, 0x056, g.coin, {g.gold}), *range);
  EXPECT_EQ(call_intrinsic(host, 0x056, g.coin, {kMissing}), 0);
  EXPECT_EQ(call_intrinsic(host, 0x02D, g.bag, {}),
            static_cast<std::int32_t>(host.total_weight(g.bag)));
  // Without this the comparison above would also pass if both sides were 0.
  EXPECT_GT(host.total_weight(g.bag), 0u);
  EXPECT_EQ(call_intrinsic(host, 0x02E, g.lower, {}),
            static_cast<std::int32_t>(host.weight_on_top(g.lower)));
  EXPECT_EQ(call_intrinsic(host, 0x055, g.lower, {g.upper, 64}),
            host.can_reach(g.lower, g.upper, 64) ? 1 : 0);
}

}  // namespace
