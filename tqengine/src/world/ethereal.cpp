/*
 * Keeps a stack as a doubly linked chain whose links are array slots indexed by item number, so
 * finding, moving or removing a number takes constant time. size_ alone tells whether bottom_ and
 * top_ mean anything, since 0 also fills unused links.
 */
#include "tqengine/src/world/ethereal.hpp"

namespace {

constexpr std::size_t kItemNumbers = 0x10000;

}  // namespace

EtherealStack::EtherealStack(std::initializer_list<ItemNumber> bottom_up) {
  for (const ItemNumber n : bottom_up) push(n);
}

std::optional<ItemNumber> EtherealStack::top() const {
  if (size_ == 0) return std::nullopt;
  return top_;
}

void EtherealStack::push(ItemNumber n) {
  // Taking the number out first makes a repeated push a move to the top, and updates top_ before
  // the new link copies it.
  erase(n);
  if (links_.empty()) links_.resize(kItemNumbers);
  Links& l = links_[n];
  l = {top_, 0, size_ != 0, false, true};
  if (size_ != 0) {
    links_[top_].above = n;
    links_[top_].has_above = true;
  } else {
    bottom_ = n;
  }
  top_ = n;
  ++size_;
}

void EtherealStack::erase(ItemNumber n) {
  if (!contains(n)) return;
  const Links l = links_[n];
  if (l.has_below) {
    links_[l.below].above = l.above;
    links_[l.below].has_above = l.has_above;
  } else {
    bottom_ = l.above;
  }
  if (l.has_above) {
    links_[l.above].below = l.below;
    links_[l.above].has_below = l.has_below;
  } else {
    top_ = l.below;
  }
  // Clearing the slot makes contains() false again.
  links_[n] = Links{};
  --size_;
}

void EtherealStack::pop() {
  if (size_ != 0) erase(top_);
}

std::vector<ItemNumber> EtherealStack::bottom_up() const {
  return std::vector<ItemNumber>(begin(), end());
}

EtherealStack::Iterator EtherealStack::begin() const {
  return {this, size_ == 0 ? std::nullopt : std::optional<ItemNumber>(bottom_)};
}

EtherealStack::Iterator EtherealStack::end() const { return {this, std::nullopt}; }
