#pragma once
// The running animations of a World, in start order, at most one per actor.
// A map may hold as many actors as items and scripts start, stop and ask
// after animations in loops, so a record is found by its actor, never by
// walking the list. A listed record's actor is never changed in place.
//
// The records lie in one block in start order; a record taken out leaves a
// hole that the walks pass over, and the block closes up once the holes
// outnumber the records, so every operation costs the same on average
// however many actors animate, and the tick's walk reads one block.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tqengine/src/world/actors.hpp"

class AnimationList {
  using Slots = std::vector<std::optional<ActorAnimation>>;

  // Walks the records of the block, passing over its holes.
  template <class Base, class Value>
  class Records {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ActorAnimation;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;

    Records() = default;
    Records(Base at, Base end) : at_(at), end_(end) { skip_holes(); }
    Value& operator*() const { return **at_; }
    Value* operator->() const { return &**at_; }
    Records& operator++() {
      ++at_;
      skip_holes();
      return *this;
    }
    Records operator++(int) {
      Records was = *this;
      ++*this;
      return was;
    }
    bool operator==(const Records& other) const { return at_ == other.at_; }

   private:
    void skip_holes() {
      while (at_ != end_ && !at_->has_value()) ++at_;
    }

    Base at_{};
    Base end_{};
  };

 public:
  using iterator = Records<Slots::iterator, ActorAnimation>;
  using const_iterator = Records<Slots::const_iterator, const ActorAnimation>;

  bool empty() const { return at_.empty(); }
  std::size_t size() const { return at_.size(); }

  // The records in start order.
  iterator begin() { return {slots_.begin(), slots_.end()}; }
  iterator end() { return {slots_.end(), slots_.end()}; }
  const_iterator begin() const { return {slots_.begin(), slots_.end()}; }
  const_iterator end() const { return {slots_.end(), slots_.end()}; }
  ActorAnimation& front() { return *begin(); }
  const ActorAnimation& front() const { return *begin(); }
  ActorAnimation& back() { return const_cast<ActorAnimation&>(std::as_const(*this).back()); }
  const ActorAnimation& back() const;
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
    for (std::optional<ActorAnimation>& slot : slots_) {
      if (!slot || keep(*slot)) continue;
      at_.erase(slot->actor);
      slot.reset();
      ++holes_;
    }
    close_up_if_hollow();
  }
  // Appends every record of `more`, in its order, as push_back does.
  void append(AnimationList&& more);

 private:
  static std::ptrdiff_t to_step(std::size_t place) { return static_cast<std::ptrdiff_t>(place); }
  void close_up_if_hollow();

  Slots slots_;
  // Where each actor's record lies in the block. Looked up by key only,
  // never walked, so its order cannot be seen.
  std::unordered_map<ItemNumber, std::size_t> at_;
  std::size_t holes_ = 0;
};
