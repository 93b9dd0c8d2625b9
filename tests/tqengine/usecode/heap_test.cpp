/*
 * Checks the script heap's ids, strings and lists through the functions of namespace heap, then
 * reads h.strings and h.lists directly to see what is still alive. Joining, comparing and
 * searching consume their operands, so the tests look at the leftovers as well as the result. A
 * list is raw bytes plus an element size, and a string list is one whose 2-byte elements are
 * string ids; the bool passed to the list calls says whether to treat them so. Two tests drive
 * IdMap::first_free on its own, one with chosen layouts and one against a plain walk.
 */
#include "tqengine/src/usecode/heap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/tqengine/usecode/heap_fixture.hpp"
#include "tqengine/src/world/random.hpp"

namespace {

using uctest::string_list;
using uctest::text;

// The marker keeps a missing string apart from an empty one, which reads as "".
std::string read(const UsecodeHeap& h, std::uint16_t id) {
  const auto s = heap::string(h, id);
  return s ? std::string(s->begin(), s->end()) : "<missing>";
}

// Packs each value low byte first, the order in which lists hold string ids: 300 becomes 0x2C,
// 0x01.
Bytes words(std::initializer_list<std::uint16_t> values) {
  Bytes out;
  for (const auto v : values) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  return out;
}

std::uint16_t word_list(UsecodeHeap& h, std::initializer_list<std::uint16_t> values) {
  return heap::new_list(h, HeapList{words(values), 2});
}

std::vector<std::string> texts_of(const UsecodeHeap& h, std::uint16_t list) {
  std::vector<std::string> out;
  for (const auto& b : heap::string_list_texts(h, list)) out.emplace_back(b.begin(), b.end());
  return out;
}

TEST(HeapIds, RunFromOneAndWrapPastLiveIdsInTwoSeparateSpaces) {
  UsecodeHeap h;
  EXPECT_EQ(heap::new_string(h, text("a")), 1);
  EXPECT_EQ(heap::new_string(h, text("b")), 2);
  EXPECT_EQ(heap::new_list(h, {}), 1) << "lists count on their own";
  heap::free_string(h, 1);
  EXPECT_EQ(heap::new_string(h, text("c")), 3) << "the search goes on from the last id";

  // Setting the counter by hand reaches the end of the id space without making 65,535 strings.
  // After 0xFFFF it goes to 1, since 0 is the id that means refusal.
  h.next_string_id = 0xFFFF;
  EXPECT_EQ(heap::new_string(h, text("d")), 0xFFFF);
  EXPECT_EQ(h.next_string_id, 1);
  EXPECT_EQ(heap::new_string(h, text("e")), 1) << "1 was freed";
  // The search starts at 2 and passes the live strings "b" and "c" before it finds 4.
  EXPECT_EQ(heap::new_string(h, text("f")), 4) << "2 and 3 are live";
  EXPECT_EQ(h.refused, 0u);
}

TEST(HeapIds, AFullIdSpaceRefusesWithIdZeroAndKeepsEveryLiveObject) {
  UsecodeHeap h;
  // The loop variable is wider than an id: a 16-bit one would wrap to 0 after 0xFFFF and the loop
  // would never end.
  for (std::uint32_t id = 1; id <= 0xFFFF; ++id) {
    h.strings[static_cast<std::uint16_t>(id)] = Bytes{1};
    h.lists[static_cast<std::uint16_t>(id)] = HeapList{{2}, 1};
  }
  h.next_string_id = 300;
  EXPECT_EQ(heap::new_string(h, text("x")), 0);
  EXPECT_EQ(heap::dup_string(h, 5), 0);
  EXPECT_EQ(heap::copy_list(h, 5, false), 0);
  // One refusal each for the new string, the duplicate and the list copy; strings and lists share
  // this counter.
  EXPECT_EQ(h.refused, 3u);
  EXPECT_EQ(h.strings.size(), 0xFFFFu);
  EXPECT_EQ(h.lists.size(), 0xFFFFu);
  EXPECT_EQ(h.strings.count(0), 0u);
  EXPECT_EQ(h.strings.at(300), Bytes{1}) << "no live string is replaced";

  // With 77 the only free id, the search from 300 has to run to the end and wrap to find it, and
  // the counter then moves on to 78.
  heap::free_string(h, 77);
  EXPECT_EQ(heap::new_string(h, text("y")), 77);
  EXPECT_EQ(h.next_string_id, 78);
}

TEST(HeapIds, CopyingAStringListIntoAFullListSpaceFreesTheDuplicatedStrings) {
  UsecodeHeap h;
  const std::uint16_t list = string_list(h, {"a", "b"});
  for (std::uint32_t id = 1; id <= 0xFFFF; ++id) {
    if (!h.lists.contains(static_cast<std::uint16_t>(id))) h.lists[static_cast<std::uint16_t>(id)];
  }
  EXPECT_EQ(heap::copy_list(h, list, true), 0);
  // Only the original "a" and "b" remain; duplicates left behind by the refused copy would make it
  // four.
  EXPECT_EQ(h.strings.size(), 2u);
}

// One layout of live ids and the search to run on it. A live_to below live_from, as in 1 to 0,
// leaves the map empty because the filling loop never runs.
struct FreeIdCase {
  const char* what;
  std::uint32_t live_from, live_to;  // the live ids, inclusive
  std::uint32_t except;              // one id of them that is free (0: none)
  std::uint16_t from;
  std::optional<std::uint16_t> found;
};

TEST(HeapIds, TheFreeIdSearchCrossesWordsAndWraps) {
  // The rows put gaps on both sides of the boundaries at 64 and 8192, where a search that skips
  // whole words or groups could be off by one. In the last row the search from 40001 must pass all
  // 65,534 live ids, round through 1, before it reaches 40000. Id 0 is not an answer in any row,
  // even when the search starts there.
  const FreeIdCase cases[] = {
      {"empty", 1, 0, 0, 1, 1},
      {"from 0 starts at 1", 1, 0, 0, 0, 1},
      {"past a full word", 1, 64, 0, 1, 65},
      {"a run across words", 60, 70, 0, 60, 71},
      {"first id of a word", 1, 63, 0, 64, 64},
      {"the last id", 1, 65534, 0, 65535, 65535},
      {"wrapping to the one gap", 1, 65535, 63, 100, 63},
      {"wrapping from the last id", 2, 65535, 0, 65535, 1},
      {"the gap ahead", 1, 65535, 500, 400, 500},
      {"every id live", 1, 65535, 0, 7, std::nullopt},
      {"past full groups of words", 1, 20000, 0, 1, 20001},
      {"a gap at a group's end", 1, 65535, 8191, 5000, 8191},
      {"a gap at a group's start", 1, 65535, 8192, 8193, 8192},
      {"the gap just behind", 1, 65535, 40000, 40001, 40000},
  };
  for (const auto& c : cases) {
    IdMap<int> ids;
    for (std::uint32_t id = c.live_from; id <= c.live_to; ++id) {
      if (id != c.except) ids[static_cast<std::uint16_t>(id)] = 1;
    }
    EXPECT_EQ(ids.first_free(c.from), c.found) << c.what;
  }
}

// Runs of ids made live and freed at random, some filling whole groups of
// words; every search gives the first free id a walk of the ids finds.
TEST(HeapIds, TheFreeIdSearchFindsWhatAWalkFinds) {
  // The fixed seed gives the same runs on every execution, so a failing step can be reproduced.
  XorShift32 random{0xC0FFEE};
  IdMap<int> ids;
  std::vector<bool> live(0x10000);
  // The reference answer, one id at a time. The arithmetic stays within 1 to 0xFFFF: from 0xFFFF,
  // i = 1 gives 0xFFFF % 0xFFFF + 1 = 1, so the walk wraps without visiting 0.
  const auto walk = [&](std::uint16_t from) -> std::optional<std::uint16_t> {
    if (from == 0) from = 1;
    for (std::uint32_t i = 0; i < 0xFFFF; ++i) {
      const auto id = static_cast<std::uint16_t>((from - 1 + i) % 0xFFFF + 1);
      if (!live[id]) return id;
    }
    return std::nullopt;
  };
  for (int step = 0; step < 300; ++step) {
    // A run may begin at id 0 and make it live or free; the walk does not look at it, so
    // first_free must not offer it either.
    const std::uint32_t first = random.next() % 0x10000;
    const bool fill = random.next() % 3 != 0;
    // Fills are more frequent and far longer (up to 8,999 ids) than frees (up to 79), so the space
    // soon becomes crowded and the searches have long live stretches to cross.
    const std::uint32_t length = fill ? random.next() % 9000 : random.next() % 80;
    for (std::uint32_t id = first; id < std::min<std::uint32_t>(first + length, 0x10000); ++id) {
      if (fill) {
        ids[static_cast<std::uint16_t>(id)] = 1;
      } else {
        ids.erase(static_cast<std::uint16_t>(id));
      }
      live[id] = fill;
    }
    for (int probe = 0; probe < 4; ++probe) {
      const auto from = static_cast<std::uint16_t>(random.next());
      ASSERT_EQ(ids.first_free(from), walk(from)) << "step " << step << " from " << from;
    }
  }
}

TEST(HeapIds, ClearEmptiesBothKindsButKeepsTheCounters) {
  UsecodeHeap h;
  heap::new_string(h, text("a"));
  word_list(h, {1});
  word_list(h, {2});
  heap::clear(h);
  EXPECT_TRUE(h.strings.empty());
  EXPECT_TRUE(h.lists.empty());
  // One string and two lists were made before the clear, so the next ids are 2 and 3; an id kept
  // from before is not handed out again at once.
  EXPECT_EQ(heap::new_string(h, text("b")), 2);
  EXPECT_EQ(word_list(h, {3}), 3);
}

// One join. A null text stands for an id with no string behind it, which is not the same as an
// empty string; when same is set, right is not used to make a string.
struct ConcatCase {
  const char* what;
  const char* left;   // nullptr: missing
  const char* right;  // nullptr: missing
  bool same;          // r is l
  std::string result;
};

TEST(HeapStrings, ConcatAppendsRToLAndConsumesR) {
  const ConcatCase cases[] = {
      {"two strings", "ab", "cd", false, "abcd"},
      {"missing l is made", nullptr, "cd", false, "cd"},
      {"missing r reads as empty", "ab", nullptr, false, "ab"},
      {"l equal to r doubles it", "ab", "ab", true, "abab"},
  };
  for (const auto& c : cases) {
    UsecodeHeap h;
    // Ids 40 and 41 are free here, because a fresh heap gives out 1 and 2. In the second row the
    // result is stored under 40 itself.
    const std::uint16_t l = c.left ? heap::new_string(h, text(c.left)) : 40;
    const std::uint16_t r = c.same ? l : c.right ? heap::new_string(h, text(c.right)) : 41;
    ASSERT_TRUE(heap::concat_strings(h, l, r)) << c.what;
    EXPECT_EQ(read(h, l), c.result) << c.what;
    // When r is l, that id holds the result and must survive, so only a separate r is checked for
    // being gone.
    if (!c.same) {
      EXPECT_FALSE(heap::string(h, r)) << c.what;
    }
    EXPECT_EQ(h.strings.size(), 1u) << c.what;
  }
}

TEST(HeapStrings, ADoublingLoopStopsAtTheCapWithAnError) {
  UsecodeHeap h;
  const std::uint16_t s = heap::new_string(h, text("x"));
  // One byte doubled 16 times is 65,536, exactly the cap; the next doubling would need 131,072.
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(heap::concat_strings(h, s, s));
  EXPECT_EQ(heap::string(h, s)->size(), heap::kMaxObjectBytes);
  const auto refused = heap::concat_strings(h, s, s);
  ASSERT_FALSE(refused);
  EXPECT_EQ(heap::message(refused.error()), "string longer than 65536 bytes");
  EXPECT_EQ(heap::string(h, s)->size(), heap::kMaxObjectBytes);

  // Each string is below the cap, but together they need 70,000 bytes. A refusal also leaves r
  // alive, although a successful join would consume it.
  const std::uint16_t l = heap::new_string(h, Bytes(40000, 'l'));
  const std::uint16_t r = heap::new_string(h, Bytes(30000, 'r'));
  EXPECT_FALSE(heap::concat_strings(h, l, r));
  EXPECT_EQ(heap::string(h, l)->size(), 40000u) << "a refused concat changes nothing";
  EXPECT_EQ(heap::string(h, r)->size(), 30000u);
}

TEST(HeapStrings, EqualityComparesTextsThenFreesBoth) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // A missing string compares as an empty one, so it equals "" and another missing string but not
  // "a".
  const Case cases[] = {{"a", "a", true},    {"a", "b", false},        {"ab", "a", false},
                        {nullptr, "", true}, {nullptr, nullptr, true}, {nullptr, "a", false}};
  for (const auto& c : cases) {
    UsecodeHeap h;
    const std::uint16_t a = c.a ? heap::new_string(h, text(c.a)) : 50;
    const std::uint16_t b = c.b ? heap::new_string(h, text(c.b)) : 51;
    EXPECT_EQ(heap::strings_equal(h, a, b), c.equal) << (c.a ? c.a : "-") << (c.b ? c.b : "-");
    EXPECT_TRUE(h.strings.empty());
  }
  UsecodeHeap h;
  // The same id on both sides must compare equal and be freed without trouble the second time.
  const std::uint16_t a = heap::new_string(h, text("same"));
  EXPECT_TRUE(heap::strings_equal(h, a, a));
  EXPECT_TRUE(h.strings.empty());
}

TEST(HeapStrings, DuplicatesAreIndependentCopies) {
  UsecodeHeap h;
  const std::uint16_t a = heap::new_string(h, text("abc"));
  const std::uint16_t b = heap::dup_string(h, a);
  ASSERT_TRUE(heap::concat_strings(h, b, heap::new_string(h, text("d"))));
  EXPECT_EQ(read(h, a), "abc");
  EXPECT_EQ(read(h, b), "abcd");
  // The duplicate is a real new string with no bytes; a refused one would read as "<missing>".
  EXPECT_EQ(read(h, heap::dup_string(h, 99)), "") << "a missing string copies as empty";
}

TEST(HeapLists, ElementsAreReadAndWrittenOnlyWithinTheList) {
  UsecodeHeap h;
  const std::uint16_t l = word_list(h, {10, 20});
  EXPECT_EQ(heap::list_element(h, l, 1), words({20}));
  EXPECT_FALSE(heap::list_element(h, l, 2));
  EXPECT_FALSE(heap::list_element(h, 99, 0));
  // A value shorter than the element is accepted: 0xFF lands in the low byte and the element reads
  // 0x00FF.
  heap::set_list_element(h, l, 0, Bytes{0xFF});
  EXPECT_EQ(heap::list_element(h, l, 0), words({0x00FF}));
  // Only the first two of the four bytes fit the element, so 3 and 4 are dropped; the write at
  // index 2 is past the end and changes nothing.
  heap::set_list_element(h, l, 1, Bytes{1, 2, 3, 4});
  heap::set_list_element(h, l, 2, Bytes{9, 9});
  EXPECT_EQ(h.lists.at(l).bytes, (Bytes{0xFF, 0, 1, 2}));

  const std::uint16_t odd = heap::new_list(h, HeapList{Bytes{1, 2, 3, 4, 5}, 2});
  EXPECT_EQ(heap::element_count(h.lists.at(odd)), 2u) << "a trailing byte is no element";
  // An element size of 0 counts as 1, so three bytes are three elements and nothing is divided by
  // zero.
  EXPECT_EQ(heap::element_count(HeapList{Bytes{1, 2, 3}, 0}), 3u);
}

TEST(HeapLists, CopiesOfStringListsOwnTheirStrings) {
  UsecodeHeap h;
  const std::uint16_t l = string_list(h, {"a", "b"});
  const std::uint16_t copy = heap::copy_list(h, l, true);
  EXPECT_EQ(texts_of(h, copy), (std::vector<std::string>{"a", "b"}));
  // The bytes are string ids, so they differ while the texts agree: the copy names strings of its
  // own.
  EXPECT_NE(h.lists.at(copy).bytes, h.lists.at(l).bytes);
  heap::free_list(h, l, true);
  EXPECT_EQ(h.strings.size(), 2u) << "only the original's strings went";
  EXPECT_EQ(texts_of(h, copy), (std::vector<std::string>{"a", "b"}));

  // Without the flag only the ids are copied, so both lists name the same strings, and freeing one
  // of them with its strings would leave the other naming dead ids.
  const std::uint16_t plain = heap::copy_list(h, copy, false);
  EXPECT_EQ(h.lists.at(plain), h.lists.at(copy));
  // Copying a missing list gives an empty list of 2-byte elements.
  EXPECT_EQ(h.lists.at(heap::copy_list(h, 999, false)), (HeapList{{}, 2}));
}

TEST(HeapLists, AppendMovesRIntoL) {
  UsecodeHeap h;
  const std::uint16_t l = word_list(h, {1, 2});
  const std::uint16_t r = word_list(h, {2, 3});
  ASSERT_TRUE(heap::append_list(h, l, r, false));
  EXPECT_EQ(h.lists.at(l).bytes, words({1, 2, 2, 3})) << "duplicates stay";
  EXPECT_EQ(h.lists.count(r), 0u);

  const std::uint16_t orphan = word_list(h, {4});
  // Unlike concat_strings, which makes a missing l, this append makes no list, yet it still
  // reports success.
  ASSERT_TRUE(heap::append_list(h, 999, orphan, false));
  EXPECT_EQ(h.lists.count(orphan), 0u) << "r goes even without an l";
  EXPECT_EQ(h.lists.count(999), 0u);
}

// r is taken out before l is looked at, so a list that is both operands
// is gone afterwards; only a removal by text takes the strings with it.
TEST(HeapLists, AListThatIsBothOperandsIsGone) {
  struct Case {
    const char* what;
    bool append;
    bool strings;
    std::size_t strings_left;
  };
  // In the first three rows both strings outlive the list with no list naming them any more.
  const Case cases[] = {
      {"plain append", true, false, 2},
      {"string append", true, true, 2},
      {"plain remove", false, false, 2},
      {"string remove", false, true, 0},
  };
  for (const Case& c : cases) {
    UsecodeHeap h;
    const std::uint16_t list = string_list(h, {"a", "b"});
    if (c.append) {
      ASSERT_TRUE(heap::append_list(h, list, list, c.strings)) << c.what;
    } else {
      heap::remove_list_elements(h, list, list, c.strings);
    }
    EXPECT_EQ(h.lists.count(list), 0u) << c.what;
    EXPECT_EQ(h.strings.size(), c.strings_left) << c.what;
    // Gone means gone: a later append to it does nothing.
    ASSERT_TRUE(heap::append_list(h, list, word_list(h, {7}), false)) << c.what;
    EXPECT_TRUE(h.lists.empty()) << c.what;
  }
}

// l and r naming the same string: its text is present, so r's string goes
// although l names it, and from then on l's element reads empty, which
// makes an empty text of r count as present too.
TEST(HeapLists, AStringThatBothListsNameIsFreedByTheAppend) {
  UsecodeHeap h;
  const std::uint16_t l = string_list(h, {"a"});
  const std::uint16_t shared = heap::element_id(h.lists.at(l).bytes);
  const std::uint16_t empty = heap::new_string(h, text(""));
  const std::uint16_t r = word_list(h, {shared, empty});
  // With l naming string 1 and r naming 1 and 2, "a" is found and string 1 freed; l's element now
  // reads empty, so string 2 is found as well and freed.
  ASSERT_TRUE(heap::append_list(h, l, r, true));
  EXPECT_EQ(h.lists.at(l).bytes, words({shared}));
  EXPECT_TRUE(h.strings.empty());
  EXPECT_EQ(h.lists.count(r), 0u);
}

TEST(HeapLists, AppendingStringListsSkipsTextsAlreadyPresentAndFreesTheirStrings) {
  UsecodeHeap h;
  const std::uint16_t l = string_list(h, {"a"});
  const std::uint16_t r = string_list(h, {"b", "a", "b"});
  // "b" is added, "a" is already there, and the second "b" matches the one just added. Four
  // strings were made and two stay.
  ASSERT_TRUE(heap::append_list(h, l, r, true));
  EXPECT_EQ(texts_of(h, l), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(h.strings.size(), 2u);
  EXPECT_TRUE(h.lists.count(r) == 0);

  // An element naming no live string reads as empty, so an empty text in r
  // counts as present.
  const std::uint16_t dead = heap::new_list(h, HeapList{words({999}), 2});
  const std::uint16_t empty = string_list(h, {""});
  ASSERT_TRUE(heap::append_list(h, dead, empty, true));
  EXPECT_EQ(h.lists.at(dead).bytes, words({999}));
  // These are the strings of l from above; the one made for the empty text was freed.
  EXPECT_EQ(h.strings.size(), 2u);
}

TEST(HeapLists, AppendingPastTheCapFailsAndChangesNothing) {
  UsecodeHeap h;
  const std::uint16_t big = heap::new_list(h, HeapList{Bytes(heap::kMaxObjectBytes, 1), 2});
  const std::uint16_t r = word_list(h, {5});
  const auto refused = heap::append_list(h, big, r, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(heap::message(refused.error()), "list longer than 65536 bytes");
  EXPECT_EQ(h.lists.at(big).bytes.size(), heap::kMaxObjectBytes);
  EXPECT_EQ(h.lists.count(r), 1u);
  EXPECT_FALSE(heap::append_list(h, big, heap::copy_list(h, big, false), false));

  const std::uint16_t l = word_list(h, {1});
  // Appends a fresh copy, because a list appended to itself would be gone afterwards.
  const auto double_l = [&] {
    return heap::append_list(h, l, heap::copy_list(h, l, false), false);
  };
  // Two bytes doubled 15 times make 65,536, so the sixteenth doubling is refused.
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(double_l());
  EXPECT_EQ(h.lists.at(l).bytes.size(), heap::kMaxObjectBytes);
  EXPECT_FALSE(double_l());
}

TEST(HeapLists, RemoveDropsTheElementsOfLThatRHoldsAndConsumesR) {
  UsecodeHeap h;
  const std::uint16_t l = word_list(h, {1, 2, 3, 2});
  const std::uint16_t r = word_list(h, {2, 9});
  // Both 2s leave l, not just the first; the 9 matches nothing and is ignored.
  heap::remove_list_elements(h, l, r, false);
  EXPECT_EQ(h.lists.at(l).bytes, words({1, 3}));
  EXPECT_EQ(h.lists.count(r), 0u);

  const std::uint16_t bytes = heap::new_list(h, HeapList{Bytes{1, 3}, 1});
  heap::remove_list_elements(h, l, bytes, false);
  EXPECT_EQ(h.lists.at(l).bytes, words({1, 3})) << "other element sizes match nothing";
}

TEST(HeapLists, RemovingByTextFreesTheStringsOfBothLists) {
  UsecodeHeap h;
  const std::uint16_t l = string_list(h, {"a", "b", "a"});
  const std::uint16_t r = string_list(h, {"a", "c"});
  // Of five strings only "b" is left: both "a" strings of l go, and so do the two that r named,
  // matched or not.
  heap::remove_list_elements(h, l, r, true);
  EXPECT_EQ(texts_of(h, l), (std::vector<std::string>{"b"}));
  EXPECT_EQ(h.strings.size(), 1u);
}

TEST(HeapLists, ContainsAnswersThenFreesTheListAndTheProbe) {
  struct Case {
    const char* what;
    Bytes probe;
    bool found;
  };
  const Case cases[] = {
      {"an element", words({20}), true},
      {"no element", words({30}), false},
      {"a probe of another size", Bytes{20}, false},
  };
  for (const auto& c : cases) {
    UsecodeHeap h;
    const std::uint16_t l = word_list(h, {10, 20});
    EXPECT_EQ(heap::list_contains(h, l, c.probe, false), c.found) << c.what;
    EXPECT_TRUE(h.lists.empty()) << c.what;
  }
  UsecodeHeap h;
  EXPECT_FALSE(heap::list_contains(h, 5, words({1}), false)) << "missing list";
}

TEST(HeapLists, ContainsByTextFreesTheListsStringsWhateverTheAnswer) {
  for (const char* wanted : {"b", "z"}) {
    UsecodeHeap h;
    const std::uint16_t l = string_list(h, {"a", "b"});
    const std::uint16_t probe = heap::new_string(h, text(wanted));
    // The probe holds the id of a separate string, so "b" can only be found by its text, not by
    // comparing ids.
    EXPECT_EQ(heap::list_contains(h, l, words({probe}), true), std::string(wanted) == "b");
    EXPECT_TRUE(h.strings.empty()) << wanted;
    EXPECT_TRUE(h.lists.empty()) << wanted;
  }
  UsecodeHeap h;
  const std::uint16_t probe = heap::new_string(h, text("a"));
  EXPECT_FALSE(heap::list_contains(h, 9, words({probe}), true));
  EXPECT_TRUE(h.strings.empty()) << "the probe goes even without a list";
}

TEST(HeapLists, StringListTextsReadMissingStringsAsEmpty) {
  UsecodeHeap h;
  const std::uint16_t l = string_list(h, {"yes", "no"});
  h.lists.at(l).bytes.push_back(77);  // names string 77, which does not exist
  h.lists.at(l).bytes.push_back(0);
  EXPECT_EQ(texts_of(h, l), (std::vector<std::string>{"yes", "no", ""}));
  EXPECT_TRUE(heap::string_list_texts(h, 500).empty());
}

}  // namespace
