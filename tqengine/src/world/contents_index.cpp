/*
 * Keeps ascending, duplicate-free record indices per container, as one short block or as a row of
 * blocks. Insertion splits a block that grows too long, and removal joins short neighbours and
 * falls back to the single block when only one remains. Lookups by binary search depend on order
 * both inside the blocks and between them.
 */
#include "tqengine/src/world/contents_index.hpp"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// A block past this many entries is cut in two; one emptied below a
// quarter of it joins a neighbour that has room.
constexpr std::size_t kBlock = 512;

}  // namespace

// Needs at least one block, because it reads the last one before searching.
std::size_t IndexList::block_for(std::uint32_t index) const {
  // New records have the highest index, so the common case is the last.
  if (blocks_.back().back() < index) return blocks_.size() - 1;
  // Compares last entries only: with blocks ending at 40, 90 and 150, index 60 falls to the
  // second. The check above ensures that a block is found.
  const auto found =
      std::lower_bound(blocks_.begin(), blocks_.end(), index,
                       [](const Block& b, std::uint32_t wanted) { return b.back() < wanted; });
  return static_cast<std::size_t>(found - blocks_.begin());
}

void IndexList::insert(std::uint32_t index) {
  const bool small = blocks_.empty();
  const std::size_t b = small ? 0 : block_for(index);
  Block& block = small ? small_ : blocks_[b];
  const auto at = std::lower_bound(block.begin(), block.end(), index);
  // A repeated index leaves before size_ is raised, so the count stays that of distinct entries.
  if (at != block.end() && *at == index) return;
  block.insert(at, index);
  ++size_;
  if (block.size() <= kBlock) return;
  // At 513 entries the lower block keeps 256 and the upper takes 257.
  const auto half = block.begin() + static_cast<std::ptrdiff_t>(block.size() / 2);
  Block upper(half, block.end());
  block.erase(half, block.end());
  if (small) {
    blocks_.push_back(std::exchange(small_, {}));
    blocks_.push_back(std::move(upper));
    return;
  }
  // The new block goes right after its lower half to keep the order. The insertion may move the
  // blocks, so the reference `block` must not be used after it.
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
}

void IndexList::erase(std::uint32_t index) {
  if (!blocks_.empty()) {
    erase_from_blocks(index);
    return;
  }
  const auto at = std::lower_bound(small_.begin(), small_.end(), index);
  if (at == small_.end() || *at != index) return;
  small_.erase(at);
  --size_;
}

void IndexList::erase_from_blocks(std::uint32_t index) {
  const std::size_t b = block_for(index);
  Block& block = blocks_[b];
  const auto at = std::lower_bound(block.begin(), block.end(), index);
  if (at == block.end() || *at != index) return;
  block.erase(at);
  --size_;
  // Below 128 entries. The call can remove this block, so `block` is not touched again.
  if (block.size() < kBlock / 4) join_or_drop(b);
  // One block left is a short list again.
  if (blocks_.size() == 1) {
    // Restores the rule that blocks_ holds either none or at least two.
    small_ = std::move(blocks_.front());
    blocks_.clear();
  }
}

void IndexList::join_or_drop(std::size_t b) {
  // Into the next block where the two fit in one, else into the one before.
  const auto fits = [&](std::size_t first) {
    return blocks_[first].size() + blocks_[first + 1].size() <= kBlock;
  };
  std::optional<std::size_t> into;
  // 127 entries join a neighbour of 385, making 512, but not one of 386; without a fitting
  // neighbour the block simply stays short.
  if (b + 1 < blocks_.size() && fits(b)) {
    into = b;
  } else if (b > 0 && fits(b - 1)) {
    into = b - 1;
  }
  if (into) {
    Block& kept = blocks_[*into];
    const auto from = blocks_.begin() + static_cast<std::ptrdiff_t>(*into) + 1;
    // The later block is appended to the earlier one, so the result is still ascending without
    // sorting.
    kept.insert(kept.end(), from->begin(), from->end());
    blocks_.erase(from);
  } else if (blocks_[b].empty()) {
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
  }
}

const IndexList& ContentsIndex::of(ItemNumber container) const {
  // One shared empty list lets an unknown container return a reference without gaining an entry in
  // the map.
  static const IndexList kEmpty;
  const auto found = lists_.find(container);
  return found == lists_.end() ? kEmpty : found->second;
}

void ContentsIndex::link(ItemNumber container, std::uint32_t index) {
  lists_[container].insert(index);
}

void ContentsIndex::unlink(ItemNumber container, std::uint32_t index) {
  const auto found = lists_.find(container);
  if (found != lists_.end()) found->second.erase(index);
}
