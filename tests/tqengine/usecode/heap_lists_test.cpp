/*
 * Checks two lookups that copy heap data out as plain vectors: list_elements cuts a byte list into
 * elements of a given size over a half-open range, and strings_of_ids turns ids into texts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tqengine/src/usecode/heap.hpp"

namespace {

TEST(ListElements, CopiesTheElementsOfTheRange) {
  const Bytes list = {1, 2, 3, 4, 5, 6, 7};  // three 2-byte elements and a spare byte
  EXPECT_EQ(heap::list_elements(list, 2, 0, 3), (std::vector<Bytes>{{1, 2}, {3, 4}, {5, 6}}));
  EXPECT_EQ(heap::list_elements(list, 2, 1, 2), (std::vector<Bytes>{{3, 4}}));
  EXPECT_EQ(heap::list_elements(list, 3, 1, 2), (std::vector<Bytes>{{4, 5, 6}}));
}

TEST(ListElements, ClampsAScriptsRangeToTheElementCount) {
  const Bytes list = {1, 2, 3, 4, 5, 6, 7};
  struct Row {
    std::uint64_t first, last;
    std::vector<Bytes> elements;
  };
  // Seven bytes hold three whole elements, so last is cut to 3; a first at or past the count, or
  // past last, gives nothing.
  const std::vector<Row> rows = {
      {2, 9, {{5, 6}}}, {0, 0xFFFFFFFFFFFFFFFFull, {{1, 2}, {3, 4}, {5, 6}}},
      {3, 4, {}},       {7, 100, {}},
      {2, 1, {}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(heap::list_elements(list, 2, r.first, r.last), r.elements)
        << r.first << ".." << r.last;
  }
  EXPECT_TRUE(heap::list_elements({}, 2, 0, 5).empty());
}

// Size 0 counts three elements in three bytes, so the range 1 to 10 becomes 1 to 3: two entries of
// no bytes each.
TEST(ListElements, CountsAZeroSizeAsOneButCopiesEmptyElements) {
  const Bytes list = {1, 2, 3};
  EXPECT_EQ(heap::list_elements(list, 0, 1, 10), (std::vector<Bytes>{{}, {}}));
}

TEST(StringsOfIds, KeepsOneEntryPerIdRepeatsAndMissingIdsIncluded) {
  UsecodeHeap h;
  const std::uint16_t a = heap::new_string(h, {'a', 'b'});
  const std::uint16_t b = heap::new_string(h, {'c'});
  const std::vector<std::uint16_t> ids = {b, 0, a, b, 999};
  EXPECT_EQ(heap::strings_of_ids(ids, h.strings),
            (std::vector<Bytes>{{'c'}, {}, {'a', 'b'}, {'c'}, {}}));
}

}  // namespace
