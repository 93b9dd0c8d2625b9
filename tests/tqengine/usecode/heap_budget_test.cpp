// The script heap's total byte budget and its count of the bytes held.

#include <gtest/gtest.h>

#include <string_view>

#include "tests/tqengine/usecode/heap_fixture.hpp"
#include "tqengine/src/usecode/heap.hpp"

namespace {

using uctest::string_list;
using uctest::text;

// A refused allocation returns id 0 and records the reason in h.failure, which take_failure hands
// over and resets, whereas a refused concat reports through its return value.
TEST(HeapBudget, AllObjectsTogetherStayWithinTheBudget) {
  EXPECT_EQ(UsecodeHeap{}.budget, std::uint64_t{64} << 20);
  UsecodeHeap h;
  h.budget = 10;
  const std::uint16_t a = heap::new_string(h, text("abcdefgh"));
  ASSERT_NE(a, 0);
  EXPECT_EQ(h.bytes_held, 8u);
  // Eight bytes are held and three more would make 11, over the budget of 10.
  EXPECT_EQ(heap::new_string(h, text("xyz")), 0);
  EXPECT_EQ(h.failure, HeapError::OverBudget);
  EXPECT_EQ(heap::take_failure(h), HeapError::OverBudget);
  EXPECT_FALSE(h.failure);
  EXPECT_EQ(heap::new_list(h, HeapList{Bytes(3, 0), 1}), 0);
  // Doubling a would need 16 bytes, so a keeps its eight.
  const auto doubled = heap::concat_strings(h, a, a);
  ASSERT_FALSE(doubled);
  EXPECT_EQ(heap::message(doubled.error()), "script heap over its byte budget");
  EXPECT_EQ(heap::string(h, a)->size(), 8u) << "a refused concat changes nothing";
  EXPECT_EQ(h.strings.size(), 1u);
  EXPECT_EQ(h.lists.size(), 0u);
}

TEST(HeapBudget, BytesHeldFollowEveryOperation) {
  UsecodeHeap h;
  const std::uint16_t a = heap::new_string(h, text("ab"));
  const std::uint16_t b = heap::new_string(h, text("cde"));
  ASSERT_TRUE(heap::concat_strings(h, a, b));  // b moves into a
  EXPECT_EQ(h.bytes_held, 5u);
  const std::uint16_t l = string_list(h, {"x", "yy"});
  // The list costs 3 bytes of text plus two 2-byte ids, 7 on top of the 5; a copy with its own
  // strings costs another 7.
  EXPECT_EQ(h.bytes_held, 5u + 3 + 4);
  const std::uint16_t copy = heap::copy_list(h, l, true);
  EXPECT_EQ(h.bytes_held, 5u + 2 * (3 + 4));
  ASSERT_TRUE(heap::append_list(h, l, copy, true));  // every text is there already
  EXPECT_EQ(h.bytes_held, 5u + 3 + 4);
  heap::free_list(h, l, true);
  // Comparing frees both operands; 77 names nothing, so only a's five bytes go.
  heap::strings_equal(h, a, 77);
  EXPECT_EQ(h.bytes_held, 0u);
  heap::new_string(h, text("q"));
  heap::clear(h);
  EXPECT_EQ(h.bytes_held, 0u);
}

}  // namespace
