// The work the heap counts for the machine to charge: copies count their
// bytes, and the operations over string lists look each string's text up
// once, however many elements name it, so that a list naming one long text
// 32,768 times costs what its elements cost, not 2 GiB of comparisons.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "tests/tqengine/usecode/heap_fixture.hpp"

namespace {

constexpr std::size_t kLong = 65536;
constexpr std::size_t kElements = 32768;

// A string of kLong bytes ending in `last`.
std::uint16_t long_string(UsecodeHeap& h, std::uint8_t last) {
  Bytes bytes(kLong, 'a');
  bytes.back() = last;
  return heap::new_string(h, std::move(bytes));
}

// A list of kElements elements naming the string.
std::uint16_t naming(UsecodeHeap& h, std::uint16_t string) {
  Bytes ids;
  for (std::size_t i = 0; i < kElements; ++i) {
    ids.push_back(static_cast<std::uint8_t>(string));
    ids.push_back(static_cast<std::uint8_t>(string >> 8));
  }
  return heap::new_list(h, HeapList{ids, 2});
}

TEST(HeapWork, CopiesCountTheirBytes) {
  UsecodeHeap h;
  const std::uint16_t s = long_string(h, 'b');
  h.work = 0;
  heap::free_string(h, heap::dup_string(h, s));
  EXPECT_GE(h.work, kLong);
  EXPECT_LT(h.work, kLong + 4 * heap::kElementWork);
}

// Each operation over a list of 32,768 elements naming one long text, with
// another long text that differs from it in its last byte.
TEST(HeapWork, AListNamingOneLongTextManyTimesLooksItUpOnce) {
  struct Case {
    const char* what;
    std::function<void(UsecodeHeap&, std::uint16_t list, std::uint16_t other)> run;
  };
  const Case cases[] = {
      {"whether it holds the other text",
       [](UsecodeHeap& h, std::uint16_t list, std::uint16_t other) {
         const std::uint8_t probe[] = {static_cast<std::uint8_t>(other),
                                       static_cast<std::uint8_t>(other >> 8)};
         EXPECT_FALSE(heap::list_contains(h, list, probe, true));
       }},
      {"removing the other text from it",
       [](UsecodeHeap& h, std::uint16_t list, std::uint16_t other) {
         const std::uint16_t r = naming(h, other);
         heap::remove_list_elements(h, list, r, true);
         EXPECT_EQ(heap::element_count(*h.lists.find(list)), kElements);
       }},
      {"appending a list of the other text to it",
       [](UsecodeHeap& h, std::uint16_t list, std::uint16_t other) {
         const std::uint16_t r = naming(h, other);
         EXPECT_FALSE(heap::append_list(h, list, r, true));  // past 64 KiB
         const std::uint16_t one = uctest::string_list(h, {"x"});
         EXPECT_TRUE(heap::append_list(h, one, naming(h, other), true));
       }},
  };
  for (const Case& c : cases) {
    UsecodeHeap h;
    const std::uint16_t list = naming(h, long_string(h, 'b'));
    const std::uint16_t other = long_string(h, 'c');
    h.work = 0;
    c.run(h, list, other);
    // The elements' bookkeeping and a few looks at each text; comparing
    // every element's text would count 2 GiB.
    EXPECT_LT(h.work, 8 * kElements * heap::kElementWork) << c.what;
  }
}

}  // namespace
