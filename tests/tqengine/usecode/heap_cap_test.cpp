// The cap on one script string or list around 65,536 bytes: a join may not
// make an object longer than the cap, unless one of the two it joins was
// already that long (a search's list), so a join that adds nothing never
// fails.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "tests/tqengine/usecode/heap_fixture.hpp"
#include "tqengine/src/usecode/heap.hpp"

namespace {

using uctest::text;

struct Join {
  const char* what;
  std::optional<std::size_t> l;  // bytes of l; none: missing
  std::optional<std::size_t> r;
  bool joins;
};

// Lengths either side of the cap; 66,000 bytes is what a search over
// 33,000 items hands out.
const Join kJoins[] = {
    {"up to the cap", 65534, 2, true},
    {"a full object and nothing", 65536, 0, true},
    {"a full object and one element", 65536, 2, false},
    {"two bytes past the cap", 65534, 4, false},
    {"a search's list and nothing", 66000, 0, true},
    {"a search's list and a missing one", 66000, std::nullopt, true},
    {"a search's list and one element", 66000, 2, false},
    {"nothing and a search's list", 0, 66000, true},
    {"one element and a search's list", 2, 66000, false},
    {"a missing list and a search's list", std::nullopt, 66000, true},
    {"two search lists", 66000, 66000, false},
};

std::size_t list_size(const UsecodeHeap& h, std::uint16_t id) {
  const HeapList* l = h.lists.find(id);
  return l != nullptr ? l->bytes.size() : 0;
}

TEST(HeapCap, AListJoinPassesTheCapOnlyAsFarAsItsLongerOperand) {
  for (const Join& c : kJoins) {
    SCOPED_TRACE(c.what);
    UsecodeHeap h;
    const auto make = [&](std::optional<std::size_t> n) -> std::uint16_t {
      return n ? heap::new_list(h, HeapList{Bytes(*n, 7), 2}) : 999;
    };
    const std::uint16_t l = make(c.l);
    const std::uint16_t r = make(c.r);
    const auto done = heap::append_list(h, l, r, false);
    ASSERT_EQ(static_cast<bool>(done), c.joins);
    if (!c.joins) {
      EXPECT_EQ(heap::message(done.error()), "list longer than 65536 bytes");
      EXPECT_EQ(list_size(h, l), *c.l) << "a refused join changes nothing";
      EXPECT_EQ(list_size(h, r), *c.r);
      continue;
    }
    EXPECT_EQ(list_size(h, l), c.l ? *c.l + c.r.value_or(0) : 0);
    EXPECT_EQ(h.lists.find(r), nullptr);
  }
}

TEST(HeapCap, AStringJoinPassesTheCapOnlyAsFarAsItsLongerOperand) {
  for (const Join& c : kJoins) {
    SCOPED_TRACE(c.what);
    UsecodeHeap h;
    const auto make = [&](std::optional<std::size_t> n) -> std::uint16_t {
      return n ? heap::new_string(h, Bytes(*n, 'x')) : 999;
    };
    const std::uint16_t l = make(c.l);
    const std::uint16_t r = make(c.r);
    const auto done = heap::concat_strings(h, l, r);
    ASSERT_EQ(static_cast<bool>(done), c.joins);
    if (!c.joins) {
      EXPECT_EQ(heap::message(done.error()), "string longer than 65536 bytes");
      continue;
    }
    EXPECT_EQ(heap::string(h, l)->size(), c.l.value_or(0) + c.r.value_or(0));
  }
}

// A string list as long as a search's: texts already in it add nothing,
// a new one is refused.
TEST(HeapCap, AStringListPastTheCapTakesOnlyTextsItHoldsAlready) {
  UsecodeHeap h;
  const std::uint16_t known = heap::new_string(h, text("known"));
  Bytes ids;
  for (int i = 0; i < 33000; ++i) {
    ids.push_back(static_cast<std::uint8_t>(known));
    ids.push_back(static_cast<std::uint8_t>(known >> 8));
  }
  const std::uint16_t l = heap::new_list(h, HeapList{ids, 2});
  const std::uint16_t again = uctest::string_list(h, {"known", "known"});
  ASSERT_TRUE(heap::append_list(h, l, again, true));
  EXPECT_EQ(list_size(h, l), 66000u);
  EXPECT_EQ(h.strings.size(), 1u) << "the repeated texts' strings are freed";

  const std::uint16_t fresh = uctest::string_list(h, {"new"});
  const auto refused = heap::append_list(h, l, fresh, true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(heap::message(refused.error()), "list longer than 65536 bytes");
  EXPECT_EQ(list_size(h, l), 66000u);
}

}  // namespace
