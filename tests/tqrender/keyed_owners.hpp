#pragma once
// Owners of a still picture as the animated sprites' draws over it read
// them, laid out by the tests themselves.

#include <cstdint>
#include <vector>

#include "tqrender/src/canvas.hpp"

// An owner far enough from its neighbours that a block tells them apart.
constexpr std::uint32_t own(std::uint32_t n) { return n << canvas::OwnerPlane::kCoarse; }

// The plane of owners a draw over them reads, with each block's lowest
// found as the layer finds them.
struct KeyedOwners {
  KeyedOwners(std::uint32_t w, std::uint32_t h, std::uint32_t owner = 0)
      : width(w), height(h), words(std::size_t{w} * h, owner) {}
  // The columns [x0, x1) of the rows [y0, y1) to `owner`.
  void set(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
           std::uint32_t owner) {
    for (std::uint32_t y = y0; y < y1; ++y) {
      for (std::uint32_t x = x0; x < x1; ++x) words[std::size_t{y} * width + x] = owner;
    }
  }
  canvas::OwnerPlane plane() {
    constexpr std::uint32_t kBlock = canvas::OwnerPlane::kBlock;
    const std::uint32_t columns = (width + kBlock - 1) / kBlock;
    lowest.assign(std::size_t{columns} * height, 0);
    std::vector<std::uint8_t> px(words.size() * 4);
    Canvas c = *canvas::make(px, width, height);
    c.owners = words.data();
    canvas::find_lowest_owners(c, lowest, 0, 0, width, height);
    return {words.data(), lowest.data(), columns, width};
  }
  std::uint32_t width;
  std::uint32_t height;
  std::vector<std::uint32_t> words;
  std::vector<std::uint16_t> lowest;
};
