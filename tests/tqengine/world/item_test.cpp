/*
 * Builds single items from stored records with world::make_item and compares the derived fields
 * with worked values: the box, the swap of sizes when mirrored, the flag bytes, the egg and actor
 * marks, and whether the item can be drawn or animates. Most tests describe shapes in a
 * WorldBuilder, pass its data() and a stored record to make_item, and read the returned Item. The
 * last two build a WorldData view themselves, one over a hand-made shape archive and one over a
 * GameData, to tie each answer to the table it comes from.
 */
#include "tqengine/src/world/item.hpp"

#include <gtest/gtest.h>

#include "tests/support/flex_writer.hpp"
#include "tests/support/shape_writer.hpp"
#include "tests/support/world_builder.hpp"

namespace {

using support::stored_at;

TEST(ItemRecord, BoxReachesTowardSmallerXAndYAndUpward) {
  support::WorldBuilder b;
  b.shape(5, {.x_size = 4, .y_size = 2, .z_size = 3});
  const Item item = world::make_item(b.data(), stored_at(5, 1000, 2000, 16));
  // A size unit is 32 in x and y but 8 in z, and the stored position is the far corner: x0 = 1000
  // - 4 * 32, y0 = 2000 - 2 * 32, z1 = 16 + 3 * 8.
  EXPECT_EQ(item.x0, 872);
  EXPECT_EQ(item.y0, 1936);
  EXPECT_EQ(item.z1, 40);
  EXPECT_EQ(item.box(), (WorldBox{872, 1936, 16, 1000, 2000, 40}));
  EXPECT_FALSE(item.flat);
}

TEST(ItemRecord, MirroredItemSwapsItsSizes) {
  support::WorldBuilder b;
  b.shape(5, {.x_size = 4, .y_size = 2, .z_size = 3});
  const Item item = world::make_item(b.data(), stored_at(5, 1000, 2000, 16, itemflag::kMirrored));
  // The sizes trade axes before the box is taken: x0 = 1000 - 2 * 32 = 936 and y0 = 2000 - 4 * 32
  // = 1872.
  EXPECT_EQ(item.x0, 936);
  EXPECT_EQ(item.y0, 1872);
}

TEST(ItemRecord, ShapeBeyondTheTableIsAZeroSizedPlainItem) {
  support::WorldBuilder b;
  // The one described shape has every flag bit set and a container family, so a lookup that fell
  // back to a neighbouring entry would show up in the checks below.
  b.shape(1, {.flags = 0xFFFF, .family = 6, .x_size = 1});
  const Item item = world::make_item(b.data(), stored_at(400, 50, 60, 7));
  EXPECT_EQ(item.box(), (WorldBox{50, 60, 7, 50, 60, 7}));
  EXPECT_TRUE(item.flat);
  EXPECT_EQ(item.family, 0);
  EXPECT_FALSE(item.egg);
  EXPECT_FALSE(item.solid || item.walkable || item.roof || item.cut_visible || item.covers ||
               item.translucent || item.order_flag || item.solid_only || item.animated);
}

TEST(ItemRecord, BigNeedsASquareFootprintWiderThan127) {
  struct Case {
    std::uint8_t x, y;
    std::uint16_t flags;
    bool big;
  };
  // Four units span 4 * 32 = 128, just over 127, while three span 96. A 4 by 2 footprint fails in
  // both orientations, because swapping the sizes never makes it square.
  const Case cases[] = {
      {4, 4, 0, true},
      {3, 3, 0, false},
      {4, 2, 0, false},
      {4, 2, itemflag::kMirrored, false},
      {2, 4, itemflag::kMirrored, false},
      {5, 5, itemflag::kMirrored, true},
  };
  for (const Case& c : cases) {
    support::WorldBuilder b;
    b.shape(3, {.x_size = c.x, .y_size = c.y});
    EXPECT_EQ(world::make_item(b.data(), stored_at(3, 0, 0, 0, c.flags)).big, c.big)
        << int(c.x) << "x" << int(c.y) << " flags " << c.flags;
  }
}

TEST(ItemRecord, FlagBytesCopyTheirShapeFlagBits) {
  struct Case {
    unsigned bit;
    std::uint8_t Item::*field;
  };
  const Case cases[] = {
      {1, &Item::solid}, {3, &Item::walkable},     {4, &Item::covers},      {8, &Item::cut_visible},
      {10, &Item::roof}, {11, &Item::translucent}, {12, &Item::solid_only}, {13, &Item::order_flag},
  };
  for (const Case& c : cases) {
    support::WorldBuilder b;
    b.shape(2, {.flags = static_cast<std::uint16_t>(1u << c.bit)});
    const Item item = world::make_item(b.data(), stored_at(2, 0, 0, 0));
    EXPECT_EQ(item.*c.field, 1) << "bit " << c.bit;
    // Each field holds 0 or 1, so a sum of 1 shows that the bit set its own field and leaked into
    // none of the other seven.
    int set = item.solid + item.walkable + item.covers + item.cut_visible + item.roof +
              item.translucent + item.solid_only + item.order_flag;
    EXPECT_EQ(set, 1) << "bit " << c.bit;
  }
}

TEST(ItemRecord, EggFamiliesAndActorsAreMarked) {
  support::WorldBuilder b;
  for (std::uint8_t f = 0; f < 12; ++f) b.shape(f, {.family = f});
  for (std::uint8_t f = 0; f < 12; ++f) {
    const bool egg = f == 3 || f == 4 || f == 7 || f == 8;
    EXPECT_EQ(world::make_item(b.data(), stored_at(f, 0, 0, 0)).egg, egg) << int(f);
  }
  // A nonzero npc field is what makes the record an actor, and it also decides the holder class.
  // The same shape without it is a non-fixed item.
  StoredItem npc = stored_at(1, 0, 0, 0);
  npc.npc = 5;
  const Item actor = world::make_item(b.data(), npc);
  EXPECT_EQ(actor.actor, 1);
  EXPECT_EQ(actor.holder_class, holderclass::kNpc);
  EXPECT_EQ(world::make_item(b.data(), stored_at(1, 0, 0, 0)).holder_class, holderclass::kNonFixed);
}

TEST(ItemRecord, DrawableNeedsTheFrameOrForAnimatedShapesAnyFrame) {
  support::WorldBuilder b;
  // The list gives the shape's frames, with 0 for an empty one. Frame 1 exists but has nothing to
  // draw, and frames 3 and 900 are past the end.
  b.shape(1, {}, {8, 0, 8});
  // Frame 0 is empty and frame 40 does not exist, yet both records are drawable, because frame 1
  // has pixels and an animated shape may reach it.
  b.shape(2, {.anim_kind = 2}, {0, 6});  // animated: two frames
  b.shape(3, {.anim_kind = 2}, {0, 0});
  struct Case {
    std::uint32_t shape, frame;
    bool drawable;
  };
  const Case cases[] = {
      {1, 0, true},    {1, 1, false}, {1, 2, true},  {1, 3, false},
      {1, 900, false}, {2, 0, true},  {2, 40, true}, {3, 1, false},
  };
  for (const Case& c : cases) {
    StoredItem s = stored_at(c.shape, 0, 0, 0);
    s.frame = c.frame;
    EXPECT_EQ(world::make_item(b.data(), s).drawable, c.drawable) << c.shape << "/" << c.frame;
  }
}

TEST(ItemRecord, AnimatesByKindAndFrameCount) {
  support::WorldBuilder b;
  // Kind 5 animates even with a single frame, whereas kind 2 needs at least two, as shapes 2 and 3
  // show.
  b.shape(1, {.anim_kind = 5}, {8});
  b.shape(2, {.anim_kind = 2}, {8});
  b.shape(3, {.anim_kind = 2}, {8, 8});
  b.shape(4, {.anim_kind = 0}, {8, 8});
  b.shape(5, {.anim_kind = 7}, {8, 8});
  b.shape(6, {.anim_kind = 6}, {8, 8});
  const WorldData& d = b.data();
  EXPECT_TRUE(d.animates(1));
  EXPECT_FALSE(d.animates(2));
  EXPECT_TRUE(d.animates(3));
  EXPECT_FALSE(d.animates(4));
  EXPECT_FALSE(d.animates(5));
  EXPECT_TRUE(d.animates(6));
  EXPECT_FALSE(d.animates(7)) << "beyond the table";
  EXPECT_EQ(world::make_item(d, stored_at(3, 0, 0, 0)).animated, 1);
}

TEST(ItemRecord, AShapeWhoseFramesDoNotDecodeHasNoFramesToAnimateOrDraw) {
  // Two frames with sound headers; the last one's row runs past the shape's
  // end, so the archive gives the shape no frames at all.
  const Bytes whole = support::raw_frame(0, 2, 1, {Bytes{0, 2, 7, 7}});
  support::ShapeWriter broken;
  broken.add_encoded(whole);
  broken.add_encoded(support::raw_frame(0, 2, 1, {Bytes{0, 2, 7}}));
  support::ShapeWriter sound;
  sound.add_encoded(whole);
  sound.add_encoded(whole);
  support::FlexWriter flex;
  // The order of the add calls sets the shape numbers: the broken shape becomes 0 and the sound
  // one 1.
  flex.add(broken.build());
  flex.add(sound.build());
  const ShapeArchive shapes = shape::new_archive(std::move(*flex::parse(flex.build())));
  // Both shapes get the same animation kind, so the difference in the results can come only from
  // their frame counts, 0 and 2.
  const std::vector<ShapeInfo> infos(2, ShapeInfo{.anim_kind = 2});
  const WeaponTable weapons;
  const WorldData view(infos, shapes, weapons);
  struct Case {
    std::uint32_t shape;
    std::uint32_t frames;
    std::uint8_t animated;
    std::uint8_t drawable;
  };
  for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 2, 1, 1}}) {
    SCOPED_TRACE(c.shape);
    EXPECT_EQ(view.frame_count(c.shape), c.frames);
    const Item item = world::make_item(view, stored_at(c.shape, 0, 0, 0));
    EXPECT_EQ(item.animated, c.animated);
    EXPECT_EQ(item.drawable, c.drawable);
  }
}

TEST(ItemRecord, ViewOverGameDataReadsItsTables) {
  GameData game;
  // Only the info table is filled. Shape 2 therefore has a family but no frames, as the two
  // lookups read separate tables.
  game.shape_info.resize(3);
  game.shape_info[2].family = 6;
  game.weapons.weapons.push_back({0, 9, 1, 2, 0, 0, 0, 0});
  const WorldData view(game);
  EXPECT_EQ(view.info(2).family, 6);
  EXPECT_EQ(view.weapons().weapons.size(), 1u);
  EXPECT_EQ(view.frame_count(2), 0u) << "an empty shape archive";
}

}  // namespace
