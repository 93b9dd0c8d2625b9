#pragma once
// An index of the items lying in the world on the map, made for one long
// walk along stacks: which items rest on a top, or hold up a bottom, found
// without searching the cells again for each item of the walk.
//
// The items are grouped by the height of one face: their bottom (for the
// items resting on a top) or their top (for those a bottom rests on), each
// group a tree of their footprints (box_tree.hpp) from which the walk takes
// what it finds.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tqengine/src/world/box_tree.hpp"
#include "tqengine/src/world/world.hpp"

namespace stacks {

// The record indices a walk has taken, a bit each; made at the first, as
// most walks take nothing.
class Taken {
 public:
  explicit Taken(std::size_t records) : words_((records + 63) / 64) {}
  bool has(std::uint32_t index) const {
    return !bits_.empty() && ((bits_[index >> 6] >> (index & 63)) & 1);
  }
  void add(std::uint32_t index) {
    if (bits_.empty()) bits_.resize(words_);
    bits_[index >> 6] |= std::uint64_t{1} << (index & 63);
  }

 private:
  std::size_t words_;
  std::vector<std::uint64_t> bits_;
};

// The face of the indexed items that meets the face of the box searched.
enum class Face : std::uint8_t { kBottom, kTop };

class StackIndex {
 public:
  // Over the World as it is now, without the records already taken.
  // Charges the World's walk count for the records it reads and sorts.
  StackIndex(const World& w, Face face, const Taken& taken);

  // Takes the items of the group at height z not taken before whose
  // footprint overlaps the box's with area; appends their record indices
  // in no particular order. Charges the World's walk count for the
  // heights and nodes it looks at, the nodes it closes and the items it
  // takes.
  //
  // A cell search over the box meets the same items: each is filed in every
  // cell under its footprint, and two footprints that overlap with area
  // share a point. A footprint whose corners wrap past the ends of the range
  // lies in no cell, and overlaps nothing either.
  void take(const World& w, std::int32_t z, const WorldBox& box, Taken& taken,
            std::vector<std::uint32_t>& out);

 private:
  // The group at height z, and the heights looked at to find it.
  std::pair<std::optional<boxes::Group>, std::uint64_t> group_at(std::int32_t z);

  // What the tree's work costs, in looks at a cell entry: a node looked at
  // (a close counted as two), where the search jumps from node to node of
  // a tree larger than the caches while a cell's list is read in order; and
  // an item taken, whose record the walk then reads for its box, its sort
  // and its number, as scattered as the items lie. Measured on lattices
  // and towers of 4,000 to 60,000 items.
  static constexpr std::uint64_t kNodeWork = 3;
  static constexpr std::uint64_t kTakenWork = 16;

  std::vector<std::int32_t> heights_;  // ascending, one a group
  std::vector<boxes::Group> groups_;   // parallel to heights_
  std::optional<boxes::BoxTree> tree_;
  std::optional<std::pair<std::int32_t, std::optional<boxes::Group>>> last_;  // of group_at
};

}  // namespace stacks
