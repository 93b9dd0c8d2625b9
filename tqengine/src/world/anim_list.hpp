#pragma once
// The running animations of a World, in start order, at most one per actor.
// A map may hold as many actors as items and scripts start, stop and ask
// after animations in loops, so a record is found by its actor, never by
// walking the list. A listed record's actor is never changed in place.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>

#include "tqengine/src/world/actors.hpp"

class AnimationList {
  using Order = std::map<std::uint64_t, ActorAnimation>;

  // Walks the records of the map, not its pairs.
  template <class Base, class Value>
  class Records {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = ActorAnimation;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;

    Records() = default;
    explicit Records(Base at) : at_(at) {}
    Value& operator*() const { return at_->second; }
    Value* operator->() const { return &at_->second; }
    Records& operator++() {
      ++at_;
      return *this;
    }
    Records operator++(int) { return Records(at_++); }
    Records& operator--() {
      --at_;
      return *this;
    }
    Records operator--(int) { return Records(at_--); }
    bool operator==(const Records& other) const { return at_ == other.at_; }

   private:
    Base at_{};
  };

 public:
  using iterator = Records<Order::iterator, ActorAnimation>;
  using const_iterator = Records<Order::const_iterator, const ActorAnimation>;

  bool empty() const { return order_.empty(); }
  std::size_t size() const { return order_.size(); }

  // The records in start order.
  iterator begin() { return iterator(order_.begin()); }
  iterator end() { return iterator(order_.end()); }
  const_iterator begin() const { return const_iterator(order_.begin()); }
  const_iterator end() const { return const_iterator(order_.end()); }
  ActorAnimation& front() { return order_.begin()->second; }
  const ActorAnimation& front() const { return order_.begin()->second; }
  ActorAnimation& back() { return order_.rbegin()->second; }
  const ActorAnimation& back() const { return order_.rbegin()->second; }
  // The record at this place in start order, walking there from the first:
  // for reports and tests, as the game finds records by their actor.
  ActorAnimation& operator[](std::size_t place) { return *std::next(begin(), to_step(place)); }
  const ActorAnimation& operator[](std::size_t place) const {
    return *std::next(begin(), to_step(place));
  }

  // The actor's record, or null.
  ActorAnimation* find(ItemNumber actor);
  const ActorAnimation* find(ItemNumber actor) const;
  bool contains(ItemNumber actor) const { return at_.contains(actor); }

  // Appends the record after all others; the actor's earlier record, if
  // any, goes first.
  void push_back(ActorAnimation record);
  // Takes out the actor's record.
  void erase(ItemNumber actor);
  void clear();
  // Keeps, in their order, the records for which keep(record) is true; keep
  // may change a record but not its actor.
  template <class Keep>
  void keep_if(Keep keep) {
    for (auto it = order_.begin(); it != order_.end();) {
      if (keep(it->second)) {
        ++it;
        continue;
      }
      at_.erase(it->second.actor);
      it = order_.erase(it);
    }
  }
  // Appends every record of `more`, in its order, as push_back does.
  void append(AnimationList&& more);

 private:
  static std::ptrdiff_t to_step(std::size_t place) { return static_cast<std::ptrdiff_t>(place); }

  // Each record under the count of the start that filed it.
  Order order_;
  std::map<ItemNumber, std::uint64_t> at_;  // where each actor's record stands
  std::uint64_t starts_ = 0;
};
