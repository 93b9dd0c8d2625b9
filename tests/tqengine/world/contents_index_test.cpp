/*
 * Runs IndexList, an ascending list of distinct numbers, beside a std::set that gets the same
 * random inserts and erases, and compares the two in both directions. ContentsIndex is then
 * checked as a map from a container's number to such a list of records.
 */
#include "tqengine/src/world/contents_index.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

std::vector<std::uint32_t> entries_of(const IndexList& list) { return {list.begin(), list.end()}; }

// The list against an ordered set through growth past many blocks, then
// shrinking to nothing, with every kind of position: the ends, the middle,
// entries already there and entries never there.
TEST(IndexList, KeepsItsEntriesAscendingAsAnOrderedSetDoesThroughSplitsAndJoins) {
  struct Case {
    std::uint32_t range;  // entries drawn below this
    int inserts;
    int erases;
  };
  // In the smallest range most inserts repeat an entry; the largest makes the list tens of
  // thousands long.
  const Case cases[] = {{16, 200, 200}, {3000, 6000, 9000}, {70000, 60000, 90000}};
  for (const Case& c : cases) {
    // Seeding with the range gives the same draws on each run.
    std::mt19937 rng(c.range);
    IndexList list;
    std::set<std::uint32_t> model;
    auto check = [&](const char* when) {
      ASSERT_EQ(list.size(), model.size()) << c.range << " " << when;
      ASSERT_EQ(entries_of(list), std::vector<std::uint32_t>(model.begin(), model.end()))
          << c.range << " " << when;
      std::vector<std::uint32_t> backward;
      list.each_backward([&](std::uint32_t v) { backward.push_back(v); });
      ASSERT_EQ(backward, std::vector<std::uint32_t>(model.rbegin(), model.rend()))
          << c.range << " " << when;
    };
    for (int i = 0; i < c.inserts; ++i) {
      const std::uint32_t v = rng() % c.range;
      list.insert(v);
      model.insert(v);
      // A check copies the whole list, so it runs only on every 997th step, the first included.
      if (i % 997 == 0) check("growing");
    }
    check("grown");
    for (int i = 0; i < c.erases; ++i) {
      const std::uint32_t v = rng() % c.range;
      list.erase(v);
      model.erase(v);
      if (i % 997 == 0) check("shrinking");
    }
    // Random erases may leave entries behind. This loop walks a copy, since erasing from the set
    // would invalidate the iterator in use.
    for (const std::uint32_t v : std::vector<std::uint32_t>(model.begin(), model.end())) {
      list.erase(v);
      model.erase(v);
    }
    check("emptied");
    EXPECT_EQ(list.begin(), list.end());
  }
}

// Records come in ascending order as a map loads: each goes last.
TEST(IndexList, TakesAscendingEntriesAtTheEnd) {
  IndexList list;
  for (std::uint32_t v = 0; v < 5000; ++v) list.insert(v * 3);
  EXPECT_EQ(list.size(), 5000u);
  std::uint32_t want = 0;
  for (const std::uint32_t v : list) {
    ASSERT_EQ(v, want);
    want += 3;
  }
}

TEST(ContentsIndex, ListsEachContainersRecordsAndForgetsThoseTakenOut) {
  ContentsIndex index;
  index.link(7, 30);
  index.link(7, 10);
  index.link(8, 20);
  // Linking a record twice lists it once, and 10 comes before 30 although it was linked later.
  index.link(7, 10);
  EXPECT_EQ(entries_of(index.of(7)), (std::vector<std::uint32_t>{10, 30}));
  index.unlink(7, 30);
  // Unlinking from a container that was never linked changes nothing.
  index.unlink(9, 1);
  EXPECT_EQ(entries_of(index.of(7)), (std::vector<std::uint32_t>{10}));
  EXPECT_EQ(entries_of(index.of(8)), (std::vector<std::uint32_t>{20}));
  EXPECT_TRUE(index.of(9).empty());
}

}  // namespace
