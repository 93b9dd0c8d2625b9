#include "tqrender/src/flat_lists.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

std::vector<std::uint32_t> sorted(std::span<const std::uint32_t> s) {
  std::vector<std::uint32_t> v(s.begin(), s.end());
  std::sort(v.begin(), v.end());
  return v;
}

// Lists filled, grown past their room, shrunk, emptied and packed again at
// random hold what a vector each holds, as sets (erase may reorder).
TEST(FlatLists, HoldWhatAVectorEachHoldsThroughGrowthErasesAndPacking) {
  std::mt19937 rng(3);
  FlatLists l;
  std::vector<std::vector<std::uint32_t>> model(50);
  flat_lists::grow(l, 20);
  flat_lists::grow(l, 50);
  bool packed = false;
  for (int step = 0; step < 4000; ++step) {
    // Late on, one list grows long and leaves its old slices behind.
    const bool growing = step >= 3000;
    const std::uint32_t list = growing ? 7 : rng() % 50;
    const std::uint32_t value = rng() % 30;
    switch (growing ? 1 : rng() % 4) {
      case 0: {
        std::vector<std::uint32_t> values(rng() % 25);
        for (std::uint32_t& v : values) v = rng() % 30;
        flat_lists::assign(l, list, values);
        model[list] = values;
        break;
      }
      case 1:
      case 2:
        flat_lists::push(l, list, value);
        model[list].push_back(value);
        break;
      default: flat_lists::erase(l, list, value); std::erase(model[list], value);
    }
    const std::size_t before = l.pool.size();
    flat_lists::pack_if_sparse(l);
    packed = packed || l.pool.size() < before;
    ASSERT_LE(l.unused * 2, l.pool.size() + 1) << "step " << step;
    for (std::uint32_t k = 0; k < 50; ++k) {
      ASSERT_EQ(sorted(flat_lists::items(l, k)), sorted(model[k]))
          << "step " << step << " list " << k;
    }
  }
  EXPECT_TRUE(packed);
}

// A list that keeps its size reuses its slice: the pool stops growing.
TEST(FlatLists, AListRefilledToTheSameSizeLeavesThePoolAsItWas) {
  FlatLists l;
  flat_lists::grow(l, 3);
  const std::vector<std::uint32_t> three = {4, 5, 6};
  for (std::uint32_t k = 0; k < 3; ++k) flat_lists::assign(l, k, three);
  const std::size_t size = l.pool.size();
  const std::size_t capacity = l.pool.capacity();
  for (int round = 0; round < 100; ++round) {
    flat_lists::assign(l, round % 3, three);
    flat_lists::erase(l, 1, 5);
    flat_lists::push(l, 1, 5);
    flat_lists::pack_if_sparse(l);
  }
  EXPECT_EQ(l.pool.size(), size);
  EXPECT_EQ(l.pool.capacity(), capacity);
  EXPECT_EQ(sorted(flat_lists::items(l, 1)), three);
}

}  // namespace
