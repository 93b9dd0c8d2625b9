/*
 * Checks two lookups on an empty World: the overlay kept in an actor's state record, and the draw
 * offset, which comes from the one smooth move the World holds.
 */
#include "tqengine/src/world/actor_queries.hpp"

#include <gtest/gtest.h>

#include "tqengine/src/world/world.hpp"

namespace {

TEST(Actors, OverlayIsTheStoredOneOrNone) {
  World w = world::empty_world(0);
  w.actors[7].overlay = ActorOverlay{300, 4, -2, 5, 1};
  const ActorOverlay held = actors::overlay(w, 7);
  EXPECT_TRUE(actors::has_overlay(held));
  EXPECT_EQ(held.shape, 300u);
  EXPECT_EQ(held.frame, 4u);
  EXPECT_EQ(held.dx, -2);
  EXPECT_EQ(held.dy, 5);
  EXPECT_EQ(held.mirrored, 1);
  EXPECT_FALSE(actors::has_overlay(actors::overlay(w, 8)));
  // An actor without an overlay answers 2, so absence differs from the 1 stored above.
  EXPECT_EQ(actors::overlay(w, 8).mirrored, 2);
}

TEST(Actors, DrawOffsetBelongsToTheItemMovedSmoothly) {
  World w = world::empty_world(0);
  w.smooth_move = {0, 1, 3, -4, 8};
  EXPECT_EQ(actors::draw_offset(w, 1), DrawOffset{});
  w.smooth_move.present = 1;
  EXPECT_EQ(actors::draw_offset(w, 1), (DrawOffset{3, -4, 8}));
  EXPECT_EQ(actors::draw_offset(w, 2), DrawOffset{});
}

}  // namespace
