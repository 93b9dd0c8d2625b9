#pragma once
// The ethereal stack: the items scripts took out of their place, the last
// taken on top, each number at most once. Scripts push and take out items
// in loops and the stack may hold every item of the map, so it is a chain
// through a slot for each item number: a push or an erase never walks it.
// The slots are made on the first push (half a megabyte), so the Worlds of
// maps left, whose stacks are emptied, keep none.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <vector>

#include "tqengine/src/world/item.hpp"

class EtherealStack {
 public:
  class Iterator;

  EtherealStack() = default;
  // Bottom first, as pushed one after the other.
  EtherealStack(std::initializer_list<ItemNumber> bottom_up);

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  bool contains(ItemNumber n) const { return !links_.empty() && links_[n].listed; }
  std::optional<ItemNumber> top() const;
  // Takes the number out wherever it stands, then puts it on top.
  void push(ItemNumber n);
  // Takes the number out; nothing when it is not there.
  void erase(ItemNumber n);
  // Takes the top off; nothing when empty.
  void pop();
  std::vector<ItemNumber> bottom_up() const;

  // The numbers, bottom first.
  Iterator begin() const;
  Iterator end() const;

  friend bool operator==(const EtherealStack& a, const EtherealStack& b) {
    return a.bottom_up() == b.bottom_up();
  }
  friend bool operator==(const EtherealStack& s, const std::vector<ItemNumber>& bottom_up) {
    return s.bottom_up() == bottom_up;
  }

 private:
  // Where a number stands: the numbers under and over it, while listed.
  struct Links {
    ItemNumber below = 0;
    ItemNumber above = 0;
    bool has_below = false;
    bool has_above = false;
    bool listed = false;
  };

  std::vector<Links> links_;  // by item number; empty until the first push
  ItemNumber bottom_ = 0;
  ItemNumber top_ = 0;
  std::size_t size_ = 0;
};

class EtherealStack::Iterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = ItemNumber;
  using difference_type = std::ptrdiff_t;
  using pointer = const ItemNumber*;
  using reference = ItemNumber;

  Iterator() = default;
  Iterator(const EtherealStack* stack, std::optional<ItemNumber> at) : stack_(stack), at_(at) {}

  ItemNumber operator*() const { return *at_; }
  Iterator& operator++() {
    const Links& l = stack_->links_[*at_];
    at_ = l.has_above ? std::optional<ItemNumber>(l.above) : std::nullopt;
    return *this;
  }
  Iterator operator++(int) {
    Iterator was = *this;
    ++*this;
    return was;
  }
  bool operator==(const Iterator& o) const { return at_ == o.at_; }

 private:
  const EtherealStack* stack_ = nullptr;
  std::optional<ItemNumber> at_;
};
