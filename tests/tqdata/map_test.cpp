/*
 * Checks how a map's 16-byte records become items, and how contents are turned back into records.
 * Records are grouped first, so that contents lie under their container; then eggs at the top
 * level are expanded into the members of their glob. Other tests pack single items and flatten
 * lists of slots and parents into the same nested form, reading the result back with the parser.
 * The last ones feed in cycles, very deep chains and oversized globs, where the work must stay
 * bounded.
 */
#include "tqdata/src/map.hpp"

#include <gtest/gtest.h>

#include "tests/support/flex_writer.hpp"
#include "tests/support/hostile_writer.hpp"
#include "tests/support/map_writer.hpp"

namespace {

using support::MapEntryWriter;

constexpr std::uint16_t kPlain = 1;
constexpr std::uint16_t kEgg = 2;
constexpr std::uint16_t kBox = 3;

// Shape 1 plain, 2 a glob egg, 3 a container.
std::vector<ShapeInfo> infos() {
  // The index is the shape number. Four entries cover shapes 0 to 3, and a larger number such as
  // 999 has no information.
  std::vector<ShapeInfo> list(4);
  list[kEgg].family = family::kGlobEgg;
  list[kBox].family = family::kContainer;
  return list;
}

std::vector<std::uint16_t> depths_of(const Bytes& contents) {
  std::vector<std::uint16_t> out;
  for (const NestedItem& n : map::parse_contained(contents)) out.push_back(n.depth);
  return out;
}

TEST(MapRecords, UnpacksEveryFieldOfATopLevelRecord) {
  support::RecordSpec spec{0xFFFF, 0x1234, 0xFE, 0x07FF, 0xAB, 0x8001, 0xBEEF, 0x12, 0x34, 0x5678};
  const auto items = map::group_records(support::record_bytes(spec), infos());
  ASSERT_EQ(items.size(), 1u);
  // The stored item has its fields in another order than the record: 0x5678 comes before 0x12 and
  // 0x34, and the 0 in front of it has no counterpart in the record.
  StoredItem want{0xFFFF, 0x1234, 0xFE, 0x07FF, 0xAB, 0x8001, 0xBEEF, 0, 0x5678, 0x12, 0x34};
  EXPECT_EQ(items[0].item, want);
  EXPECT_TRUE(items[0].contents.empty());
}

TEST(MapRecords, GroupsNestedContentsUntilAFirstWordOfZero) {
  MapEntryWriter w;
  // The first word of a record is x for an item on the map and the depth for a contained one;
  // nothing else marks the difference. A box at depth 1 opens depth 2, and the next record may
  // return to depth 1.
  w.item(100, 100, 0, kBox).inside(1, 1, 1, kBox).inside(2, 2, 2, kPlain).inside(1, 3, 3, kPlain);
  // With x 0 the first word cannot be a depth, so this record ends the contents.
  w.item(0, 200, 0, kPlain);
  const auto items = map::group_records(w.bytes(), infos());
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(depths_of(items[0].contents), (std::vector<std::uint16_t>{1, 2, 1}));
  EXPECT_EQ(items[1].item.y, 200);
}

TEST(MapRecords, ReadsAnItemAtXOneAfterAContainerAsItsContent) {
  MapEntryWriter w;
  // After a box, x 1 reads the same as depth 1, so two records of 16 bytes go into it. Neither is
  // a container, so depth 2 is not open and the record at x 2 stands on the map.
  w.item(500, 500, 0, kBox).item(1, 700, 0, kPlain).item(1, 800, 0, kPlain).item(2, 900, 0, kPlain);
  const auto items = map::group_records(w.bytes(), infos());
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].contents.size(), 32u) << "both records at x 1";
  EXPECT_EQ(items[1].item.x, 2);
}

TEST(MapRecords, DepthAboveTheOpenedDepthStartsATopLevelItem) {
  MapEntryWriter w;
  // The box opens depth 1 only. Both records that start with 2 therefore become items of their
  // own, even the one written as contents.
  w.item(500, 500, 0, kBox).inside(2, 0, 0, kPlain).item(2, 9, 0, kPlain);
  const auto items = map::group_records(w.bytes(), infos());
  EXPECT_EQ(items.size(), 3u);
}

TEST(MapRecords, IgnoresAShortLastPiece) {
  MapEntryWriter w;
  w.item(1, 2, 3, kPlain).item(4, 5, 6, kPlain);
  const Bytes tail(8, 0xEE);
  w.raw(tail);
  // Two whole records of 16 bytes and 8 bytes left over, which are dropped.
  ASSERT_EQ(w.size(), 40u);
  EXPECT_EQ(map::group_records(w.bytes(), infos()).size(), 2u);
  EXPECT_TRUE(map::group_records(ByteView(tail), infos()).empty());
}

TEST(MapRecords, ShapesWithoutInformationOpenNoContainer) {
  MapEntryWriter w;
  w.item(10, 10, 0, 999).item(1, 10, 0, kPlain);
  EXPECT_EQ(map::group_records(w.bytes(), infos()).size(), 2u);
}

TEST(Globs, ExpandMembersBeforeTheEggIntoTheEggsBlock) {
  MapEntryWriter w;
  w.item(50, 50, 0, kPlain).item(1000, 1500, 7, kEgg, 0, 1).item(60, 60, 0, kPlain);
  // The egg's quality, 1, picks the second glob. Its position is rounded down to blocks of 512,
  // giving 512 and 1024, and a member lies at twice its own coordinate plus 1 from there: x is 512
  // + 2 * 10 + 1 = 533 and y is 1024 + 2 * 3 + 1 = 1031. The heights add up, 7 + 2 = 9.
  const std::vector<Glob> globs = {Glob{}, Glob{{{10, 3, 2, 40, 5}, {0, 255, 0, 41, 6}}}};
  const auto items = *map::expand_globs(w.bytes(), globs, infos());
  ASSERT_EQ(items.size(), 5u);
  StoredItem first;
  first.x = 533;
  first.y = 1024 + 6 + 1;
  first.z = 9;
  first.shape = 40;
  first.frame = 5;
  first.flags = 0x0082;
  EXPECT_EQ(items[1].item, first);
  // The extremes stay inside the block: 0 gives offset 1 and 255 gives 2 * 255 + 1 = 511.
  EXPECT_EQ(items[2].item.x, 513);
  EXPECT_EQ(items[2].item.y, 1024 + 511);
  EXPECT_EQ(items[3].item.shape, kEgg);
  EXPECT_EQ(items[3].item.quality, 1);
}

TEST(Globs, EggWithAGlobNumberPastTheListIsKeptAlone) {
  MapEntryWriter w;
  // Quality 7 is past a list of two globs, so there is nothing to expand and the number must not
  // be used as an index.
  w.item(1000, 1000, 0, kEgg, 0, 7);
  const std::vector<Glob> globs(2, Glob{{{1, 1, 1, 9, 0}}});
  const auto items = *map::items_from_bytes(w.bytes(), globs, infos());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].shape, kEgg);
}

TEST(Globs, OnlyTopLevelEggsExpandAndContentsAreDropped) {
  MapEntryWriter w;
  // The egg is inside the box. It neither adds a member nor appears itself, since the plain item
  // list leaves contents out.
  w.item(100, 100, 0, kBox).inside(1, 1, 1, kEgg);
  const std::vector<Glob> globs(1, Glob{{{1, 1, 1, 9, 0}}});
  const auto items = *map::items_from_bytes(w.bytes(), globs, infos());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].shape, kBox);
}

TEST(Globs, ParseEntriesWithTheirCountCutToTheBytesPresent) {
  support::FlexWriter flex;
  flex.add(support::glob_entry({{1, 2, 3, 0x0123, 4}, {5, 6, 7, 8, 9}}));
  // An absent entry still yields an empty glob. Eggs pick globs by number, so the ones behind it
  // must not move up.
  flex.add_absent();
  flex.add(support::glob_entry({{1, 2, 3, 4, 5}}, 50));
  flex.add(Bytes{7});
  flex.add(support::glob_entry({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}, 1));
  auto archive = flex::parse(flex.build());
  ASSERT_TRUE(archive);
  const auto globs = map::parse_globs(*archive);
  ASSERT_EQ(globs.size(), 5u);
  EXPECT_EQ(globs[0].members, (std::vector<GlobMember>{{1, 2, 3, 0x0123, 4}, {5, 6, 7, 8, 9}}));
  EXPECT_TRUE(globs[1].members.empty());
  EXPECT_EQ(globs[2].members.size(), 1u) << "count 50, one member present";
  EXPECT_TRUE(globs[3].members.empty()) << "one byte: too short for its count";
  EXPECT_EQ(globs[4].members.size(), 1u) << "count 1 of two present";
}

TEST(RecordPacking, ClampsPositionsInBothForms) {
  // On the map -5 becomes 0 and 70000 becomes 0xFFFF. The shape is cut to its low 16 bits instead
  // of clamped, 0x12345 to 0x2345, and the 9 is not stored in either form.
  StoredItem item{-5, 70000, 300, 0x12345, 0x1FF, 0xA0A0, 0x0B0B, 9, 0xC0C0, 0x11, 0x22};
  const ItemRecord top = map::pack_item_record(item);
  const ItemRecord want_top = {0,    0,    0xFF, 0xFF, 0xFF, 0x45, 0x23, 0xFF,
                               0xA0, 0xA0, 0x0B, 0x0B, 0x11, 0x22, 0xC0, 0xC0};
  EXPECT_EQ(top, want_top);
  const ItemRecord inner = map::pack_contained_record(item, 70000);
  // Here the depth takes the first two bytes and x and y shrink to one byte each, so y 70000 ends
  // at 0xFF.
  const ItemRecord want_inner = {0xFF, 0xFF, 0,    0xFF, 0xFF, 0x45, 0x23, 0xFF,
                                 0xA0, 0xA0, 0x0B, 0x0B, 0x11, 0x22, 0xC0, 0xC0};
  EXPECT_EQ(inner, want_inner);
}

TEST(RecordPacking, ContainedRecordsReadBackWithDepthZeroAsOne) {
  StoredItem item{12, 34, 5, 77, 3, 0x10, 99, 0, 4, 1, 2};
  // Depth 0 would read back as the end of the contents, so it is written as 1.
  ItemRecord r = map::pack_contained_record(item, 0);
  const auto back = map::parse_contained(ByteView(r.data(), r.size()));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].depth, 1);
  EXPECT_EQ(back[0].item, item);
}

// The parent is the slot number of the item that holds this one; the container being written is
// named by its own slot in the same way.
ContainedItem contained(std::uint16_t slot, std::uint16_t parent, std::uint32_t shape) {
  ContainedItem c;
  c.slot = slot;
  c.parent = parent;
  c.item.shape = shape;
  return c;
}

std::vector<std::pair<std::uint16_t, std::uint32_t>> listing(const Bytes& bytes) {
  std::vector<std::pair<std::uint16_t, std::uint32_t>> out;
  for (const NestedItem& n : map::parse_contained(bytes)) out.emplace_back(n.depth, n.item.shape);
  return out;
}

TEST(Contents, SerialiseDepthFirstInListOrder) {
  // Slot 1 holds 10 and 12, 10 holds 11 and 11 holds 13, so a branch is finished before the next
  // one starts. Slot 14 belongs to 99, which cannot be reached from 1, and is left out.
  const std::vector<ContainedItem> items = {contained(10, 1, 100), contained(11, 10, 101),
                                            contained(12, 1, 102), contained(13, 11, 103),
                                            contained(14, 99, 104)};
  using L = std::vector<std::pair<std::uint16_t, std::uint32_t>>;
  EXPECT_EQ(listing(map::serialise_contents(items, 1)),
            (L{{1, 100}, {2, 101}, {3, 103}, {1, 102}}));
  EXPECT_TRUE(map::serialise_contents(items, 5).empty());
}

TEST(Contents, SerialisedContentsGroupBackUnderTheirContainer) {
  std::vector<ShapeInfo> list = infos();
  // Slot 10 has to be a box: only a container opens depth 2, and otherwise slot 11 would come back
  // as an item on the map.
  const std::vector<ContainedItem> items = {contained(10, 1, kBox), contained(11, 10, kPlain),
                                            contained(12, 1, kPlain)};
  MapEntryWriter w;
  w.item(300, 300, 0, kBox);
  const Bytes contents = map::serialise_contents(items, 1);
  w.raw(contents);
  const auto grouped = map::group_records(w.bytes(), list);
  ASSERT_EQ(grouped.size(), 1u);
  EXPECT_EQ(grouped[0].contents, contents);
}

TEST(Contents, ACycleOrASelfParentIsListedOnce) {
  // Slot 10 turns up again under its own content, and so does the root, slot 1; both are left out.
  // Slot 12 is its own parent and cannot be reached from 1.
  const std::vector<ContainedItem> items = {contained(10, 1, 100), contained(11, 10, 101),
                                            contained(10, 11, 102), contained(1, 11, 103),
                                            contained(12, 12, 104)};
  using L = std::vector<std::pair<std::uint16_t, std::uint32_t>>;
  EXPECT_EQ(listing(map::serialise_contents(items, 1)), (L{{1, 100}, {2, 101}}));
  EXPECT_TRUE(map::serialise_contents({contained(12, 12, 104)}, 12).empty());
}

TEST(Contents, AChainDeeperThanAnyStackIsSerialisedWithoutRecursion) {
  // 60,000 items each inside the one before: a recursive walk would need a
  // frame per level.
  std::vector<ContainedItem> items;
  // Slots 2 to 60001 each name the slot before as parent, so slot n lies at depth n - 1. Both the
  // slot numbers and the deepest level, 60000, fit in 16 bits.
  for (std::uint16_t n = 2; n < 60002; ++n)
    items.push_back(contained(n, static_cast<std::uint16_t>(n - 1), 7));
  const Bytes out = map::serialise_contents(items, 1);
  ASSERT_EQ(out.size(), 60000u * 16);
  const auto back = map::parse_contained(out);
  EXPECT_EQ(back[0].depth, 1);
  EXPECT_EQ(back[59999].depth, 60000);
}

TEST(Globs, ExpansionPastWhatAMapCanHoldFails) {
  struct Case {
    std::uint32_t plain;  // records before the egg
    std::size_t members;
    bool fits;
  };
  // The bound of 65280 counts records and members together but is applied only when a member is
  // added. In the third case 65280 plain records and the egg make 65281 items and still pass.
  const Case cases[] = {
      {0, 65'279, true},   // the egg and its members: 65,280 items
      {0, 65'280, false},  // one more
      {65'280, 0, true},   // records alone never fail; the world numbers what it can
      {65'279, 1, false},  // records and one member past the bound
  };
  for (const Case& c : cases) {
    MapEntryWriter w;
    for (std::uint32_t k = 0; k < c.plain; ++k) w.item(50, 50, 0, kPlain);
    w.item(1000, 1000, 0, kEgg);
    const std::vector<Glob> globs = {Glob{std::vector<GlobMember>(c.members)}};
    const auto items = map::expand_globs(w.bytes(), globs, infos());
    ASSERT_EQ(items.ok(), c.fits) << c.plain << " " << c.members;
    if (!c.fits) {
      EXPECT_EQ(items.error().message, "globs expand to more than 65280 items");
    }
  }
}

TEST(Globs, TenThousandEggsOfATenThousandMemberGlobFail) {
  // 220 KB of files that would otherwise expand to a hundred million items.
  const Bytes fixed = support::glob_egg_map(10'000, kEgg);
  const Bytes glob_file = support::one_large_glob(10'000);
  EXPECT_LT(fixed.size() + glob_file.size(), 230'000u);
  auto map_archive = flex::parse(fixed);
  auto glob_archive = flex::parse(glob_file);
  ASSERT_TRUE(map_archive && glob_archive);
  const auto globs = map::parse_globs(*glob_archive);
  ASSERT_EQ(globs.at(0).members.size(), 10'000u);
  // The failure inside the expansion has to come through the plain item list as well, with its
  // message unchanged.
  const auto items = map::items_from_bytes(*flex::entry(*map_archive, 0), globs, infos());
  ASSERT_FALSE(items);
  EXPECT_EQ(items.error().message, "globs expand to more than 65280 items");
}

}  // namespace
