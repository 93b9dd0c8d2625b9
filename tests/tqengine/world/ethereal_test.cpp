/*
 * Exercises EtherealStack, an ordered list of item numbers without repeats, first alone and then
 * as part of a World. Table cases apply one change to a start stack and compare the order from
 * bottom to top, and a long random run holds it against a vector that follows the same rules. The
 * last test hides three items, pushes their numbers and sends the middle one through a world or
 * contents function, to see whether that call also takes its number off w.ethereal.
 */
#include "tqengine/src/world/ethereal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/world.hpp"

namespace {

using Numbers = std::vector<ItemNumber>;

TEST(EtherealStack, PushesPopsAndErasesKeepTheStackOrder) {
  struct Case {
    const char* what;
    EtherealStack start;
    void (*change)(EtherealStack&);
    Numbers bottom_up;
  };
  const Case cases[] = {
      {"a push goes on top", {300, 301}, [](EtherealStack& s) { s.push(302); }, {300, 301, 302}},
      {"a pushed number leaves its place",
       {300, 301, 302},
       [](EtherealStack& s) { s.push(300); },
       {301, 302, 300}},
      {"a number stands once", {9, 300, 9}, [](EtherealStack&) {}, {300, 9}},
      {"an erase from the middle", {9, 300, 301}, [](EtherealStack& s) { s.erase(300); }, {9, 301}},
      {"an erase of the bottom and the top",
       {9, 300, 301},
       [](EtherealStack& s) {
         s.erase(9);
         s.erase(301);
       },
       {300}},
      {"erasing an absent number changes nothing",
       {300, 301},
       [](EtherealStack& s) { s.erase(999); },
       {300, 301}},
      {"a pop takes the top", {9, 300, 301}, [](EtherealStack& s) { s.pop(); }, {9, 300}},
      {"the last number out and in again",
       {300},
       [](EtherealStack& s) {
         s.pop();
         s.push(65535);
         s.push(0);
       },
       {65535, 0}},
      {"a pop of an empty stack", {}, [](EtherealStack& s) { s.pop(); }, {}},
  };
  for (const Case& c : cases) {
    // The change works on a copy, since the table is const and the start stack must stay as
    // written.
    EtherealStack s = c.start;
    c.change(s);
    EXPECT_EQ(s, c.bottom_up) << c.what;
    EXPECT_EQ(s.size(), c.bottom_up.size()) << c.what;
    // top() gives an optional, so an empty stack answers nullopt instead of some number.
    EXPECT_EQ(s.top(), c.bottom_up.empty() ? std::nullopt : std::optional(c.bottom_up.back()))
        << c.what;
    // The probes mix numbers that stand in some results with ones that don't, so contains() is
    // checked both ways: after 9 and 301 are erased, for instance, 300 must be found and 9 must
    // not.
    for (const ItemNumber n : {ItemNumber{0}, ItemNumber{9}, ItemNumber{300}, ItemNumber{302}}) {
      const bool listed = std::count(c.bottom_up.begin(), c.bottom_up.end(), n) > 0;
      EXPECT_EQ(s.contains(n), listed) << c.what << ": " << n;
    }
  }
}

// The stack against a plain list changed as the stack's rules say, over
// thousands of operations on a few numbers, so that every number comes and
// goes many times.
TEST(EtherealStack, AnswersAsAPlainListDoesUnderAnyMixOfOperations) {
  // The seed is fixed, so a failure comes back at the same step on each run.
  std::mt19937 rng(104);
  EtherealStack stack{5, 6};
  Numbers list{5, 6};
  for (int step = 0; step < 20000; ++step) {
    // A few numbers, the highest two among them.
    const std::uint32_t pick = rng() % 12;
    // Picks 0 to 9 stand for themselves; 10 and 11 become 65534 and 65535.
    const auto n = static_cast<ItemNumber>(pick < 10 ? pick : 65524 + pick);
    switch (rng() % 4) {
      case 0:
      case 1:
        stack.push(n);
        // Erasing before appending is the stack's push rule: a number already listed moves to the
        // top, so {5, 6} with 5 pushed becomes {6, 5}.
        std::erase(list, n);
        list.push_back(n);
        break;
      case 2:
        stack.erase(n);
        std::erase(list, n);
        break;
      default:
        stack.pop();
        // pop_back() on an empty vector is undefined, so the list needs a guard where the stack's
        // own pop() must cope by itself.
        if (!list.empty()) list.pop_back();
        break;
    }
    // Stops at the first difference, because the steps after it would differ too and hide where
    // things went wrong.
    ASSERT_EQ(stack, list) << "step " << step;
    ASSERT_EQ(stack.top(), list.empty() ? std::nullopt : std::optional(list.back()));
  }
}

// Every way the World puts an item somewhere takes it off the stack; hiding
// it and changing its record keep it there.
TEST(EtherealStack, TheWorldsMovesTakeTheItemOffTheStack) {
  struct Case {
    const char* what;
    void (*move)(World&, const WorldData&, ItemNumber item, ItemNumber bag);
    bool leaves;
  };
  const Case cases[] = {
      {"placed in the world",
       [](World& w, const WorldData& d, ItemNumber n, ItemNumber) {
         world::place_in_world(w, d, n, 50, 50, 0);
       },
       true},
      {"put back where it was",
       [](World& w, const WorldData&, ItemNumber n, ItemNumber) {
         world::set_off_map(w, n, false);
       },
       true},
      {"put into a container",
       [](World& w, const WorldData& d, ItemNumber n, ItemNumber bag) {
         contents::put_into(w, d, n, bag, 1, 1);
       },
       true},
      {"removed",
       [](World& w, const WorldData&, ItemNumber n, ItemNumber) { world::remove_item(w, n); },
       true},
      {"destroyed",
       [](World& w, const WorldData& d, ItemNumber n, ItemNumber) { world::destroy_item(w, d, n); },
       true},
      {"its holder destroyed: it lands in the world",
       [](World& w, const WorldData& d, ItemNumber n, ItemNumber bag) {
         // Going into the bag already takes the number off the stack. It is hidden and pushed
         // again so that only the bag's destruction is left to remove it.
         contents::put_into(w, d, n, bag, 1, 1);
         world::set_off_map(w, n, true);
         w.ethereal.push(n);
         world::destroy_item(w, d, bag);
       },
       true},
      {"hidden again",
       [](World& w, const WorldData&, ItemNumber n, ItemNumber) { world::set_off_map(w, n, true); },
       false},
      {"its record changed",
       [](World& w, const WorldData& d, ItemNumber n, ItemNumber) {
         // Works on a copy of the record and writes it back whole. The position changes by 64, yet
         // this isn't a placing, so the number must stay.
         StoredItem s = *world::stored_record(w, n);
         s.x += 64;
         world::set_record_of(w, d, n, s);
       },
       false},
  };
  for (const Case& c : cases) {
    // Each case gets a new world, since the moves remove, destroy or shift what stands in it.
    support::WorldBuilder b;
    b.shape(1, {.x_size = 1, .y_size = 1});
    b.shape(2, {.family = family::kContainer, .x_size = 1, .y_size = 1, .volume = 10});
    const ItemNumber bag = b.add(2, 500, 500);
    // The moved item is pushed between two others, so the check also shows that its neighbours
    // keep their order.
    const ItemNumber first = b.add(1, 10, 10), item = b.add(1, 20, 10), last = b.add(1, 30, 10);
    World& w = b.world();
    for (const ItemNumber n : {first, item, last}) {
      world::set_off_map(w, n, true);
      w.ethereal.push(n);
    }
    c.move(w, b.data(), item, bag);
    const Numbers left = c.leaves ? Numbers{first, last} : Numbers{first, item, last};
    EXPECT_EQ(w.ethereal, left) << c.what;
  }
}

}  // namespace
