/*
 * Stores and edits numbered lists as slices of one pool, addressed by offsets so that they survive
 * the pool's reallocation. `grow` must cover a list's number before the other calls use it. The
 * pool's size equals the sum of all rooms plus `unused`, which moving and packing both keep true.
 */
#include "tqrender/src/flat_lists.hpp"

#include <algorithm>

namespace flat_lists {

namespace {

// Moves the list to the pool's end with room for `room` entries.
void move_to_end(FlatLists& l, std::uint32_t list, std::uint32_t room) {
  FlatLists::Slice& s = l.slices[list];
  const auto start = static_cast<std::uint32_t>(l.pool.size());
  l.pool.resize(l.pool.size() + room);
  std::copy_n(l.pool.begin() + s.start, s.size, l.pool.begin() + start);
  l.unused += s.room;
  s.start = start;
  s.room = room;
}

// Half as much again spares repeated moves: a full list of 4 gets room for 7.
std::uint32_t room_for(std::uint32_t size) { return std::max<std::uint32_t>(4, size + size / 2); }

}  // namespace

void grow(FlatLists& l, std::size_t count) {
  if (l.slices.size() < count) l.slices.resize(count);
}

// The span dangles once the pool reallocates or is packed.
std::span<const std::uint32_t> items(const FlatLists& l, std::uint32_t list) {
  const FlatLists::Slice& s = l.slices[list];
  return {l.pool.data() + s.start, s.size};
}

void assign(FlatLists& l, std::uint32_t list, std::span<const std::uint32_t> values) {
  const auto size = static_cast<std::uint32_t>(values.size());
  if (size > l.slices[list].room) {
    // The old entries are about to be overwritten, so the move copies none.
    l.slices[list].size = 0;
    move_to_end(l, list, room_for(size));
  }
  FlatLists::Slice& s = l.slices[list];
  std::copy(values.begin(), values.end(), l.pool.begin() + s.start);
  s.size = size;
}

void push(FlatLists& l, std::uint32_t list, std::uint32_t value) {
  if (l.slices[list].size == l.slices[list].room) {
    move_to_end(l, list, room_for(l.slices[list].size + 1));
  }
  FlatLists::Slice& s = l.slices[list];
  l.pool[s.start + s.size++] = value;
}

void erase(FlatLists& l, std::uint32_t list, std::uint32_t value) {
  FlatLists::Slice& s = l.slices[list];
  for (std::uint32_t k = 0; k < s.size;) {
    std::uint32_t& at = l.pool[s.start + k];
    if (at == value) {
      // The last entry fills the gap and `k` stays, since that entry may match too: erasing 7 from
      // 7, 3, 7 leaves 3.
      at = l.pool[s.start + --s.size];
    } else {
      ++k;
    }
  }
}

void pack_if_sparse(FlatLists& l) {
  if (l.unused * 2 <= l.pool.size()) return;
  l.spare.clear();
  for (FlatLists::Slice& s : l.slices) {
    const auto start = static_cast<std::uint32_t>(l.spare.size());
    l.spare.insert(l.spare.end(), l.pool.begin() + s.start, l.pool.begin() + s.start + s.size);
    // Each list keeps its spare room, so packing does not force the next push to move it.
    l.spare.resize(l.spare.size() + (s.room - s.size));
    s.start = start;
  }
  std::swap(l.pool, l.spare);
  l.unused = 0;
}

}  // namespace flat_lists
