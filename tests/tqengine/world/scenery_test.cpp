/*
 * Checks how scenery frames advance tick by tick, and how an animation table is searched. Most
 * tests build a small world, call scenery::tick with a chosen tick number and read back the stored
 * frame. The tick works from the world's animated set, an ascending list of record indices, and
 * its return value lists the scripted items that are due. It also draws from the world's random
 * state and marks changed records, so the tests compare those as well. The AnimLookups tests need
 * no world: they query one hand-made table.
 */
#include "tqengine/src/world/scenery.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

using ::testing::ElementsAre;

using Frames = std::vector<std::uint32_t>;
using Numbers = std::vector<ItemNumber>;

const std::vector<std::uint32_t> kEightFrames(8, 8);

// With the default period of 1 an item is due on every tick, so a case need only choose kind and
// param.
ShapeInfo animation(std::uint8_t kind, std::uint8_t param, std::uint8_t period = 1) {
  return {.anim_kind = kind, .anim_param = param, .anim_period = period};
}

// The frames one item goes through over the ticks 0, 1, 2, ...
Frames run(std::uint8_t kind, std::uint8_t param, std::uint32_t frames, std::uint32_t start,
           int ticks) {
  // A fresh world for each call keeps one case's frame and random state out of the next.
  support::WorldBuilder b;
  b.shape(1, animation(kind, param), std::vector<std::uint32_t>(frames, 8));
  StoredItem s;
  s.shape = 1;
  s.frame = start;
  const ItemNumber n = b.add(s);
  Frames seen;
  for (int t = 0; t < ticks; ++t) {
    scenery::tick(b.world(), b.data(), static_cast<std::uint32_t>(t));
    // Read after the tick, so the first entry is the frame after one step, not the start frame.
    seen.push_back(b.item(n).stored.frame);
  }
  return seen;
}

TEST(Scenery, FrameCyclesByKind) {
  struct Case {
    std::uint8_t kind, param;
    std::uint32_t frames, start;
    Frames expected;
  };
  // A param that divides the frame count splits the frames into groups, and an item cycles within
  // its own: with param 4 of 8 frames, start 4 gives 5, 6, 7, 4. Param 0 takes all frames as one
  // group. Kind 6 rests on a group's first frame and leaves it out of the loop: start 5 gives 6,
  // 7, 5, while start 4 stays at 4. With param 3 of 8 frames there are no groups: frame 6 climbs
  // to 7 and stays there.
  const Case cases[] = {
      {1, 0, 3, 0, {1, 2, 0, 1}},    {3, 0, 3, 1, {2, 0, 1, 2}},
      {1, 4, 8, 0, {1, 2, 3, 0, 1}}, {1, 4, 8, 4, {5, 6, 7, 4, 5}},
      {1, 3, 8, 7, {7, 7, 7}},  // 8 is no multiple of 3 and not below 8
      {1, 3, 8, 6, {7, 7, 7}},       {6, 4, 8, 1, {2, 3, 1, 2}},
      {6, 4, 8, 0, {0, 0, 0}},       {6, 4, 8, 4, {4, 4}},
      {6, 4, 8, 5, {6, 7, 5}},       {6, 0, 4, 1, {2, 3, 1, 2}},
      {6, 0, 4, 0, {0, 0}},          {6, 1, 4, 0, {0, 0}},
      {1, 0, 1, 0, {0, 0}},  // one frame: not animated at all
      {7, 0, 4, 0, {0, 0}},  // no such kind
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.kind, c.param, c.frames, c.start, static_cast<int>(c.expected.size())),
              c.expected)
        << "kind " << int{c.kind} << " p " << int{c.param} << " from " << c.start;
  }
}

// The random kinds against the generator's own draws.
TEST(Scenery, RandomKindsFollowTheWorldsDraws) {
  support::WorldBuilder b(3);
  b.shape(1, animation(1, 1), kEightFrames);
  b.shape(2, animation(2, 0), kEightFrames);
  b.shape(4, animation(4, 3), kEightFrames);
  const ItemNumber coin_flip = b.add(1, 10, 10);
  const ItemNumber jumpy = b.add(2, 20, 20);
  const ItemNumber rest = b.add(4, 30, 30);
  // This copy must begin in the state the builder gives a world seeded with 3, or every later draw
  // differs.
  XorShift32 rng{3u ^ 0x12345678u};
  std::uint32_t f1 = 0, f2 = 0, f4 = 0;
  for (std::uint32_t t = 0; t < 200; ++t) {
    // The three lines follow the order in which the items were added, since all share one stream
    // of draws. The number of draws varies: the second item takes another only after an odd first
    // one, and the third draws only while at frame 0, where it leaves on one value in five and
    // then runs through to 0 again. Swapping lines or drawing unconditionally would shift all that
    // follows.
    if (rng.next() & 1) f1 = (f1 + 1) % 8;
    if (rng.next() & 1) f2 = (rng.next() >> 8) % 8;
    if (f4 != 0 || (rng.next() >> 8) % 5 == 0) f4 = (f4 + 1) % 8;
    scenery::tick(b.world(), b.data(), t);
    ASSERT_EQ(b.item(coin_flip).stored.frame, f1) << t;
    ASSERT_EQ(b.item(jumpy).stored.frame, f2) << t;
    ASSERT_EQ(b.item(rest).stored.frame, f4) << t;
  }
  // Equal states show that the tick made exactly as many draws as the model, even where a surplus
  // draw would not yet show in a frame.
  EXPECT_EQ(b.world().rng.state, rng.state);
}

TEST(Scenery, PeriodCountsOnTheGlobalTick) {
  support::WorldBuilder b;
  // Period 4 steps when the tick number is a multiple of 4, here at 4 and 8, not four ticks after
  // the item was added. Period 0, on the next line, acts like 1.
  b.shape(1, animation(1, 0, 4), kEightFrames);
  b.shape(2, animation(1, 0, 0), kEightFrames);
  const ItemNumber slow = b.add(1, 10, 10);
  const ItemNumber every = b.add(2, 10, 10);
  Frames slow_seen, every_seen;
  for (std::uint32_t t = 1; t <= 9; ++t) {
    scenery::tick(b.world(), b.data(), t);
    slow_seen.push_back(b.item(slow).stored.frame);
    every_seen.push_back(b.item(every).stored.frame);
  }
  EXPECT_EQ(slow_seen, (Frames{0, 0, 0, 1, 1, 1, 1, 2, 2}));
  EXPECT_EQ(every_seen, (Frames{1, 2, 3, 4, 5, 6, 7, 0, 1}));
}

TEST(Scenery, ScriptedItemsAreReturnedOnDueTicksAndHeldOrHiddenOnesNeverMove) {
  support::WorldBuilder b;
  // One frame is enough here: unlike the cycling kinds, kind 5 is reported to the caller rather
  // than stepped.
  b.shape(5, animation(5, 0, 2), {8});
  b.shape(1, animation(1, 0), kEightFrames);
  b.shape(6, {.family = 6});
  const ItemNumber first = b.add(5, 10, 10);
  const ItemNumber hidden = b.add(5, 10, 10, 0, false);
  const ItemNumber bag = b.add(6, 50, 50);
  const ItemNumber held = b.put(bag, 1);
  const ItemNumber second = b.add(5, 90, 90);
  const ItemNumber gone = b.add(5, 90, 90);
  const ItemNumber hidden_cycler = b.add(1, 10, 10, 0, false);
  world::remove_item(b.world(), gone);
  // Tick 4 is a multiple of the period 2 and tick 5 is not, so the second call returns nothing.
  // The hidden and the removed item are missing from the first list although their shape is due.
  EXPECT_EQ(scenery::tick(b.world(), b.data(), 4), (Numbers{first, second}));
  EXPECT_EQ(scenery::tick(b.world(), b.data(), 5), Numbers{});
  EXPECT_EQ(b.item(first).stored.frame, 0u);
  // An item created inside a container is not in the animated set; one put
  // there later stays in it but is skipped.
  contents::put_into(b.world(), b.data(), hidden_cycler, bag, 1, 1);
  // Shape 1 has period 1 and would be due on this tick, so an unchanged frame can only come from
  // the skipping.
  scenery::tick(b.world(), b.data(), 6);
  EXPECT_EQ(b.item(hidden_cycler).stored.frame, 0u);
  EXPECT_EQ(b.item(held).stored.frame, 0u);
  (void)hidden;
}

TEST(Scenery, FrameChangesAreMarkedAndShapesThatStopAnimatingLeaveTheSet) {
  support::WorldBuilder b;
  b.shape(1, animation(1, 0), kEightFrames);
  b.shape(2, {}, kEightFrames);
  const ItemNumber n = b.add(1, 10, 10);
  World& w = b.world();
  // Adding the item may leave marks of its own; draining them first means that what is found below
  // comes from the tick. The marks are record indices, hence 0 and not the item's number.
  world::drain_changed(w);
  scenery::tick(w, b.data(), 0);
  EXPECT_THAT(w.changed(), ElementsAre(0u));
  // The copy is taken after the first tick and carries frame 1, so the final check for 1 means
  // that the second tick did not step it.
  StoredItem still = b.item(n).stored;
  still.shape = 2;
  world::set_record_of(w, b.data(), n, still);
  EXPECT_EQ(w.animated().size(), 1u) << "a replacement never takes an index out";
  scenery::tick(w, b.data(), 1);
  EXPECT_TRUE(w.animated().empty());
  EXPECT_EQ(b.item(n).stored.frame, 1u);
}

// The set stays ascending and each record in it once however records join
// it, and an entry leaving it during a step does not make the step pass
// over the next one.
TEST(Scenery, TheSetStaysInOrderAndTheStepGoesOnPastAnEntryThatLeaves) {
  support::WorldBuilder b;
  b.shape(1, animation(1, 0), kEightFrames);
  b.shape(2, {}, kEightFrames);
  const ItemNumber first = b.add(2, 10, 10);
  const ItemNumber second = b.add(1, 20, 10);
  const ItemNumber third = b.add(1, 30, 10);
  World& w = b.world();
  // The set holds record indices: the first item has index 0 but an unanimated shape, so only 1
  // and 2 are in it.
  EXPECT_EQ(w.animated(), (std::vector<std::uint32_t>{1, 2}));
  StoredItem s = b.item(first).stored;
  s.shape = 1;
  world::set_record_of(w, b.data(), first, s);                     // joins before the others
  world::set_record_of(w, b.data(), third, b.item(third).stored);  // already in
  EXPECT_EQ(w.animated(), (std::vector<std::uint32_t>{0, 1, 2}));
  s = b.item(second).stored;
  s.shape = 2;
  // The entry at index 1 is now stale but still in the set; the tick below drops it while going
  // through the set.
  world::set_record_of(w, b.data(), second, s);
  scenery::tick(w, b.data(), 0);
  EXPECT_EQ(w.animated(), (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(b.item(first).stored.frame, 1u);
  EXPECT_EQ(b.item(second).stored.frame, 0u);
  EXPECT_EQ(b.item(third).stored.frame, 1u) << "the entry after the one that left";
}

// Shape 3: action 2 shows frames 4 (direction 0), 9 and 10 mirrored
// (direction 5); action 0 shows frame 9 in direction 1; action 1 is empty.
AnimTable scenery_table() {
  auto make_action =
      [](std::initializer_list<std::pair<std::uint32_t, std::vector<AnimFrame>>> dirs) {
        auto a = std::make_shared<AnimAction>();
        // Directions not named keep an empty frame list, which the lookups must treat as having no
        // step.
        for (const auto& [d, frames] : dirs) a->directions[d] = frames;
        return a;
      };
  auto shape = std::make_shared<AnimShape>();
  shape->actions[2] =
      make_action({{0, {{.frame = 4}}}, {5, {{.frame = 9, .frame_flags = 0x20}, {.frame = 10}}}});
  // Flags 0x22 still count as mirrored: only the 0x20 bit decides, whatever else is set.
  shape->actions[0] = make_action({{1, {{.frame = 9}, {.frame = 11, .frame_flags = 0x22}}}});
  shape->actions[1] = make_action({});
  AnimTable t;
  // The position is the shape number, so shape 3 needs three null entries before it. Lookups must
  // cope with both a null entry and a number past the end, such as 40.
  t.shapes = {nullptr, nullptr, nullptr, shape};
  return t;
}

TEST(AnimLookups, StepWrapsAroundTheFrameList) {
  const AnimTable t = scenery_table();
  struct Case {
    std::uint32_t shape;
    std::uint64_t action, direction, k;
    std::optional<AnimStep> step;
  };
  // Script numbers are wide: past 32 bits is past the table, not wrapped.
  constexpr std::uint64_t kWide = std::uint64_t{1} << 32;
  // The step number wraps by the length of the list: k = 3 over two frames takes entry 1, frame
  // 10. The wide cases would find real entries if cut to 32 bits, as kWide + 2 would become action
  // 2.
  const Case cases[] = {
      {3, 2, 5, 0, AnimStep{9, true}},    {3, 2, 5, 3, AnimStep{10, false}},
      {3, 0, 1, 5, AnimStep{11, true}},   {3, 2, 1, 0, std::nullopt},  // an empty list
      {3, 1, 0, 0, std::nullopt},         {3, 7, 0, 0, std::nullopt},  // no such action
      {3, 2, 8, 0, std::nullopt},         {3, 99, 0, 0, std::nullopt},
      {2, 0, 0, 0, std::nullopt},         {40, 0, 0, 0, std::nullopt},
      {3, kWide + 2, 5, 0, std::nullopt}, {3, 2, kWide + 5, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(world::anim_step(t, c.shape, c.action, c.direction, c.k), c.step)
        << c.shape << " " << c.action << " " << c.direction << " " << c.k;
  }
}

TEST(AnimLookups, DirectionFromTheFramePrefersActionTwo) {
  const AnimTable t = scenery_table();
  struct Case {
    std::uint32_t shape, frame;
    std::uint16_t flags;
    bool match_mirror;
    std::optional<std::uint8_t> direction;
  };
  const Case cases[] = {
      {3, 9, 0, false, 5},  // action 2 before action 0
      {3, 9, 0, true, 1},   // mirror must match: action 2's is mirrored
      {3, 9, 0x20, true, 5},
      {3, 4, 0, false, 0},
      {3, 11, 0, true, std::nullopt},  // action 0's frame 11 is mirrored
      {3, 11, 0x20, true, 1},
      {3, 12, 0, false, std::nullopt},
      {1, 4, 0, false, std::nullopt},  // no animations
  };
  for (const Case& c : cases) {
    StoredItem s;
    s.shape = c.shape;
    s.frame = c.frame;
    s.flags = c.flags;
    // The item's own 0x20 flag matters only when match_mirror is set. Without it, an item with
    // flags 0 and frame 9 still matches the mirrored entry of action 2 and gets direction 5.
    EXPECT_EQ(world::anim_for_item(t, s, c.match_mirror), c.direction)
        << c.frame << " " << c.match_mirror;
  }
}

}  // namespace
