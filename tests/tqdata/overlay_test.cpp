/*
 * Runs overlay::parse and overlay::record_at on an archive and an animation table built in memory.
 * Parsing gives one optional overlay per archive entry, in the same order, and an entry counts
 * when shape 1 has an action of the same number with frames. That action's frame count then enters
 * the record number that record_at works out, so the 5 frames of action 0 below decide which
 * record a step reaches.
 */
#include "tqdata/src/overlay.hpp"

#include <gtest/gtest.h>

#include "tests/support/anim_writer.hpp"
#include "tests/support/flex_writer.hpp"

namespace {

using support::OverlaySpec;

AnimTable avatar_anims() {
  support::AnimWriter w;
  w.action(1, 0, support::simple_action(5)).action(1, 2, support::simple_action(0));
  const Bytes file = w.build();
  return anim::parse(file, anim::shape_count(file.size()));
}

FlexArchive archive_of(const std::vector<std::optional<Bytes>>& entries) {
  support::FlexWriter flex;
  for (const auto& e : entries) e ? (void)flex.add(*e) : (void)flex.add_absent();
  auto parsed = flex::parse(flex.build());
  EXPECT_TRUE(parsed);
  return std::move(*parsed);
}

TEST(Overlays, EntryNeedsShapeOnesActionWithFrames) {
  const Bytes data = support::overlay_entry({{1, 2, 3}});
  const FlexArchive archive = archive_of({data, data, data, std::nullopt});
  const WeaponOverlays overlays = overlay::parse(archive, avatar_anims());
  ASSERT_EQ(overlays.size(), 4u);
  ASSERT_TRUE(overlays[0]);
  EXPECT_EQ(overlays[0]->frame_count, 5u);
  EXPECT_EQ(overlays[0]->data, data);
  EXPECT_FALSE(overlays[1]) << "shape 1 has no action 1";
  EXPECT_FALSE(overlays[2]) << "action 2 has no frames";
  EXPECT_FALSE(overlays[3]) << "absent entry";
  // The list keeps the archive's length even without animations, so an entry number can index it
  // directly.
  EXPECT_TRUE(overlay::parse(archive, AnimTable{}).size() == 4u);
  for (const auto& o : overlay::parse(archive, AnimTable{})) EXPECT_FALSE(o);
}

TEST(Overlays, EntriesPastActionSixtyThreeAreNone) {
  std::vector<std::optional<Bytes>> entries(65, support::overlay_entry({{1, 1, 1}}));
  support::AnimWriter w;
  for (std::uint32_t a = 0; a < 64; ++a) w.action(1, a, support::simple_action(1));
  const Bytes file = w.build();
  // Entries 63 and 64 hold the same bytes; they differ in that actions run from 0 to 63, so the
  // last entry has no partner.
  const WeaponOverlays overlays = overlay::parse(archive_of(entries), anim::parse(file, 2));
  EXPECT_TRUE(overlays[63]);
  EXPECT_FALSE(overlays[64]);
}

TEST(Overlays, RecordNumberFollowsHoldDirectionAndStep) {
  std::vector<OverlaySpec> records(100);
  // Hold 2, direction 3 and step 7 lead here with 5 frames: (2 * 8 + 3) * 5 + 7 % 5 = 97. Step 6
  // gives 96, which is left zero, and hold 3 gives 3 * 8 * 5 = 120, past the 100 records.
  records[97] = {-7, 4, 0x0203};
  const FlexArchive archive = archive_of({support::overlay_entry(records)});
  const WeaponOverlays overlays = overlay::parse(archive, avatar_anims());
  const auto r = overlay::record_at(overlays, 0, 2, 3, 7, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (OverlayRecord{-7, 4, 0x0203}));
  EXPECT_EQ(overlay::record_at(overlays, 0, 2, 3, 7, true)->dx, 7);
  EXPECT_FALSE(overlay::record_at(overlays, 0, 2, 3, 6, false)) << "all-zero record";
  EXPECT_FALSE(overlay::record_at(overlays, 0, 3, 0, 0, false)) << "record 120 past the data";
  EXPECT_FALSE(overlay::record_at(overlays, 1, 0, 0, 0, false)) << "past the list";
}

TEST(Overlays, MirroringTheSmallestDxGivesItsPositive) {
  const FlexArchive archive = archive_of({support::overlay_entry({{-128, 0, 1}})});
  const WeaponOverlays overlays = overlay::parse(archive, avatar_anims());
  // -128 is the lowest signed byte and 128 does not fit one, so the mirrored dx needs a wider
  // type.
  EXPECT_EQ(overlay::record_at(overlays, 0, 0, 0, 0, true)->dx, 128);
}

}  // namespace
