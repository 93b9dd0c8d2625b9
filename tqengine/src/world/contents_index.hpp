#pragma once
// The live items directly inside each container, by container number, in
// record order. The World keeps it in step with every holder change so that
// listing a container's contents never scans the whole item list.
//
// A container may hold nearly every item of the map, so a list lies in
// blocks of at most a few hundred entries: an item goes in or out by moving
// the entries of one block, while a container of a few items keeps one
// small block that is walked as an array.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "tqengine/src/world/item.hpp"

// Record indices, ascending, each once.
class IndexList {
  using Block = std::vector<std::uint32_t>;

 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::uint32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::uint32_t*;
    using reference = const std::uint32_t&;

    const_iterator() = default;
    explicit const_iterator(const Block* block) : block_(block) {}
    reference operator*() const { return (*block_)[at_]; }
    const_iterator& operator++() {
      if (++at_ == block_->size()) {
        ++block_;
        at_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++*this;
      return was;
    }
    bool operator==(const const_iterator& o) const { return block_ == o.block_ && at_ == o.at_; }

   private:
    const Block* block_ = nullptr;
    std::size_t at_ = 0;
  };

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // No block is ever empty, so the first entry is at the first block's start.
  const_iterator begin() const { return const_iterator(first_block()); }
  const_iterator end() const { return const_iterator(first_block() + block_count()); }

  // Calls f(entry) from the last entry to the first.
  template <class F>
  void each_backward(F&& f) const {
    for (const Block* b = first_block() + block_count(); b != first_block();) {
      --b;
      for (auto it = b->rbegin(); it != b->rend(); ++it) f(*it);
    }
  }

  void insert(std::uint32_t index);
  void erase(std::uint32_t index);

 private:
  // The block that holds `index` or would: the first whose last entry is
  // not below it, else the last.
  std::size_t block_for(std::uint32_t index) const;

  // A short list is the one block `small_`, so that it costs what a plain
  // array does to copy and walk; a long one lies in `blocks_`.
  const Block* first_block() const { return blocks_.empty() ? &small_ : blocks_.data(); }
  std::size_t block_count() const {
    return blocks_.empty() ? (small_.empty() ? 0 : 1) : blocks_.size();
  }
  void erase_from_blocks(std::uint32_t index);
  // A block grown short joins a neighbour it fits with; an empty one goes.
  void join_or_drop(std::size_t block);

  Block small_;
  std::vector<Block> blocks_;  // none empty, never one alone
  std::size_t size_ = 0;
};

class ContentsIndex {
 public:
  // Record indices of the items inside the container, ascending.
  const IndexList& of(ItemNumber container) const;
  void link(ItemNumber container, std::uint32_t index);
  void unlink(ItemNumber container, std::uint32_t index);

 private:
  // Only looked up by key, never walked, so its order cannot be seen.
  std::unordered_map<ItemNumber, IndexList> lists_;
};
