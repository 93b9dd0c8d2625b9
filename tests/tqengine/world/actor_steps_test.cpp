/*
 * Exercises trial steps, facing, overlays and nearby searches on the fixture's floor, wall and
 * walker. Facing is worked out from the frame an actor shows, and trial steps give an end point
 * while the World stays as it was. Overlay changes are counted by draining the World's changes,
 * and each drain leaves nothing behind for the next check. The nearby searches put crates just on
 * and just off the edge of the searched square, then nest them to fix the order and the end of the
 * walk through contents.
 */
#include "tqengine/src/world/actor_steps.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/tqengine/world/actor_fixture.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/touching.hpp"

namespace {

using namespace actor_test;
using Numbers = std::vector<ItemNumber>;

// Works on its own copy and touches just the mirror bit, so the item's other flags survive when
// the record is written back.
StoredItem showing(StoredItem s, std::uint32_t frame, bool mirrored) {
  s.frame = frame;
  s.flags = static_cast<std::uint16_t>(mirrored ? (s.flags | anim::kMirroredFlag)
                                                : (s.flags & ~anim::kMirroredFlag));
  return s;
}

// --- facing ------------------------------------------------------------------------

TEST_F(ActorAnim, FacingMatchesTheMirrorFlagThenTheLastDirectionThenTheFrame) {
  struct Case {
    const char* what;
    std::uint32_t frame;
    bool mirrored;
    std::optional<std::uint16_t> last_dir;
    std::optional<std::uint64_t> expected;
  };
  // Frame 102 is the standing frame 100 + d % 4 of directions 2 and 6; the mirror flag picks
  // between them and outranks last direction 5. Frame 65 is walking direction 3, entry 5 (20 * 3 +
  // 5), stored unmirrored. Shown mirrored it matches no entry exactly, so the last direction
  // decides, and without one the frame alone gives 3. Frame 1999 is in no action.
  const Case cases[] = {
      {"standing, plain", 102, false, 5, 2},
      {"standing, mirrored", 102, true, 5, 6},
      {"walking frame", 65, false, std::nullopt, 3},
      {"mirrored walking frame, last direction", 65, true, 5, 5},
      {"mirrored walking frame, no last direction", 65, true, std::nullopt, 3},
      {"unknown frame, last direction", 1999, false, 7, 7},
      {"unknown frame", 1999, false, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    world::set_record_of(w(), b.data(), walker, showing(at(walker), c.frame, c.mirrored));
    world::change_actor(w(), walker, [&c](ActorState& s) { s.last_direction = c.last_dir; });
    EXPECT_EQ(actors::facing(w(), table(), walker), c.expected) << c.what;
  }
  EXPECT_EQ(actors::facing(w(), table(), 999), std::nullopt);
}

// --- trial -------------------------------------------------------------------------

TEST_F(ActorAnim, TryStepsGivesTheEndWithoutChangingTheWorld) {
  const StoredItem before = at(walker);
  // The whole walk is 8 entries of 4 units, so x goes from 640 to 672; a limit of 3 entries ends
  // at 652.
  EXPECT_EQ(actors::try_steps(w(), table(), walker, kWalk, 2), (WorldPoint{672, 700, kTop}));
  EXPECT_EQ(actors::try_steps(w(), table(), walker, kWalk, 2, 3), (WorldPoint{652, 700, kTop}));
  EXPECT_EQ(at(walker), before);
  EXPECT_TRUE(w().animations.empty());
  EXPECT_TRUE(w().actors.empty()) << "no last action, nor any other state";
}

TEST_F(ActorAnim, TryStepsRefusesAWallAndWhatTheTableLacks) {
  // An item's x is its high edge, so this body starts 8 units short of the wall. Two entries bring
  // it to x 768, touching the wall, which is allowed; the full 8 would end inside it, at 792.
  const ItemNumber near = b.npc(22, kBody, kWallX0 - 8, 700, kTop);
  EXPECT_EQ(actors::try_steps(w(), table(), near, kWalk, 2), std::nullopt);
  EXPECT_EQ(actors::try_steps(w(), table(), near, kWalk, 2, 2), (WorldPoint{kWallX0, 700, kTop}));
  EXPECT_EQ(actors::try_steps(w(), table(), near, kMissing, 2), std::nullopt);
  EXPECT_EQ(actors::try_steps(w(), table(), near, kEmpty, 2), std::nullopt);
  EXPECT_EQ(actors::try_steps(w(), table(), 999, kWalk, 2), std::nullopt);
}

// --- overlays and the small queries --------------------------------------------------

TEST_F(ActorAnim, SetOverlayStoresReplacesAndClearsAndRedrawsOnlyOnAChange) {
  // Throws away changes left from building the World, so the counts below come from set_overlay
  // alone.
  world::drain_changed(w());
  const ActorOverlay sword{300, 4, -2, 3, 0};
  actors::set_overlay(w(), walker, sword);
  EXPECT_EQ(actors::overlay(w(), walker).frame, 4u);
  EXPECT_EQ(world::drain_changed(w()).size(), 1u);
  actors::set_overlay(w(), walker, sword);
  EXPECT_TRUE(world::drain_changed(w()).empty());
  actors::set_overlay(w(), walker, {300, 5, -2, 3, 1});
  EXPECT_EQ(actors::overlay(w(), walker).mirrored, 1);
  EXPECT_EQ(world::drain_changed(w()).size(), 1u);
  actors::set_overlay(w(), walker, ActorOverlay{});
  EXPECT_FALSE(actors::has_overlay(actors::overlay(w(), walker)));
  EXPECT_EQ(world::drain_changed(w()).size(), 1u);
  // Clearing an overlay that is already gone counts as no change, just like storing an equal one.
  actors::set_overlay(w(), walker, ActorOverlay{});
  EXPECT_TRUE(world::drain_changed(w()).empty());
  actors::set_overlay(w(), 999, sword);  // stored, nothing to redraw
  EXPECT_TRUE(actors::has_overlay(actors::overlay(w(), 999)));
}

TEST_F(ActorAnim, QueriesAnswerDefaultsForActorsWithoutState) {
  EXPECT_FALSE(actors::is_animating(w(), walker));
  // Action 2 is kStand, the answer for an actor that has not started anything.
  EXPECT_EQ(actors::last_action(w(), walker), 2u);
  EXPECT_EQ(actors::blocked_count(w(), walker), 0u);
}

// --- nearby --------------------------------------------------------------------------

TEST_F(ActorAnim, NearbyIsASquareOfSideTwiceTheRadiusPlusOne) {
  // Radius 10 around (600, 660) covers x 590 to 610 and y 650 to 670, both ends included. These
  // two crates sit on opposite corners; the three after them are one unit outside.
  const ItemNumber in_low = b.add(kCrate, 590, 650);
  const ItemNumber in_high = b.add(kCrate, 610, 670);
  b.add(kCrate, 589, 660);
  b.add(kCrate, 611, 660);
  b.add(kCrate, 600, 671);
  const Numbers found = actors::nearby(w(), 600, 660, 10, 0, 0, false);
  EXPECT_EQ(found, (Numbers{in_high, in_low}));  // later items sort first in a block
}

TEST_F(ActorAnim, NearbyExtendsTheLowSidesByTheExtras) {
  const ItemNumber west = b.add(kCrate, 570, 660);
  const ItemNumber north = b.add(kCrate, 600, 645);
  // An extra of 20 moves the low x side from 590 to 570, and an extra of 5 moves the low y side
  // from 650 to 645. Each crate lies right on its moved edge and is missed when the other side is
  // extended.
  EXPECT_EQ(actors::nearby(w(), 600, 660, 10, 20, 0, false), (Numbers{west}));
  EXPECT_EQ(actors::nearby(w(), 600, 660, 10, 0, 5, false), (Numbers{north}));
}

TEST_F(ActorAnim, NearbyWithContentsFollowsEachItemByItsContentsDepthFirst) {
  const ItemNumber bag = b.add(kCrate, 600, 660);
  const ItemNumber pouch = b.put(bag, kCrate);
  const ItemNumber coin = b.put(pouch, kCrate);
  // The gem goes into the bag after the pouch, so the coin inside the pouch has to be listed
  // before it.
  const ItemNumber gem = b.put(bag, kCrate);
  EXPECT_EQ(actors::nearby(w(), 600, 660, 4, 0, 0, true), (Numbers{bag, pouch, coin, gem}));
  EXPECT_EQ(actors::nearby(w(), 600, 660, 4, 0, 0, false), (Numbers{bag}));
}

// Damaged data can nest containers in a loop; the walk still ends and lists
// each item once.
TEST_F(ActorAnim, AppendContentsEndsOnAContainmentLoop) {
  const ItemNumber bag = b.add(kCrate, 600, 660);
  const ItemNumber pouch = b.put(bag, kCrate);
  const ItemNumber box = b.put(pouch, kCrate);
  // Closes the loop: the bag holds the pouch, the pouch the box, and the box the bag. The bag is
  // where the walk starts, so it is not listed among its own contents.
  world::set_holder(w(), *world::index_of(w(), bag), {holder::kContainer, box});
  Numbers out;
  actors::append_contents(w(), bag, out);
  EXPECT_EQ(out, (Numbers{pouch, box}));
}

TEST_F(ActorAnim, AppendContentsStopsAtTheDepthLimit) {
  ItemNumber outer = b.add(kCrate, 600, 660);
  const ItemNumber top = outer;
  // Each level holds a single crate, so the number of items listed equals the number of levels
  // walked.
  for (int level = 0; level < 100; ++level) outer = b.put(outer, kCrate);
  Numbers out;
  actors::append_contents(w(), top, out);
  EXPECT_EQ(out.size(), actors::kMaxStackDepth);
}

}  // namespace
