#pragma once
// What blocks the items a lift carries (collision::move_checked): each is
// tested at its new height in turn, against the solid items lying there and
// the carried ones already put back. collision::blocked_at would search the
// cells under each item, so a pile on the lifted item would be searched
// again for every item of it; here the cells are searched once and the
// solid items they hold put in a tree (box_tree.hpp).

#include <cstdint>
#include <span>
#include <vector>

#include "tqengine/src/world/box_tree.hpp"
#include "tqengine/src/world/world.hpp"

namespace collision {

class CarriedBlocks {
 public:
  // The carried items' records, hidden off the map, and the boxes they will
  // be tested at, in the same order. Charges the World's walk count for the
  // cells searched and the trees made.
  CarriedBlocks(const World& w, std::span<const std::uint32_t> carried,
                std::span<const WorldBox> boxes);

  // Whether a solid item lying in the world on the map overlaps the box,
  // the k-th carried one aside: what collision::blocked_at answers for it
  // while the World changes only by the carried items put back. Charges the
  // nodes looked at.
  bool blocked(const World& w, std::size_t k, const WorldBox& box);
  // The k-th carried item now lies in the world on the map at the box.
  void placed(std::size_t k, const WorldBox& box);

 private:
  boxes::BoxTree lying_;              // the solid items in the cells, all on
  boxes::BoxTree carried_;            // the solid carried ones, on once put back
  std::vector<std::uint32_t> where_;  // each carried item's entry in carried_
  std::vector<std::uint32_t> records_;
};

}  // namespace collision
