#pragma once
// Many short lists of numbers, one for each item, kept in one pool: the
// painter's draw-order edges. A list lives in a slice of the pool with room
// to grow; one that outgrows it moves to the pool's end, and the pool is
// packed again once more than half of it is left behind. After the first
// frames the pool has the room it needs, and a steady frame allocates
// nothing, where a vector each would be allocated for every item coming
// into view.

#include <cstdint>
#include <span>
#include <vector>

struct FlatLists {
  struct Slice {
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    std::uint32_t room = 0;
  };

  std::vector<Slice> slices;  // by list
  std::vector<std::uint32_t> pool;
  std::vector<std::uint32_t> spare;  // where the pool is packed; kept for its room
  std::size_t unused = 0;            // pool entries no list holds
};

namespace flat_lists {

// At least `count` lists; new ones are empty.
void grow(FlatLists& l, std::size_t count);
std::span<const std::uint32_t> items(const FlatLists& l, std::uint32_t list);
void assign(FlatLists& l, std::uint32_t list, std::span<const std::uint32_t> values);
void push(FlatLists& l, std::uint32_t list, std::uint32_t value);
// Removes every entry equal to the value; the others may change places.
void erase(FlatLists& l, std::uint32_t list, std::uint32_t value);
// Packs the pool when more than half of it is left behind.
void pack_if_sparse(FlatLists& l);

}  // namespace flat_lists
