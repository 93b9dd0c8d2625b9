#pragma once
// The unfinished slots of the process table by item and by type, in table
// order, so that counting them and finding those a reset ends costs a
// lookup rather than a walk of up to 1024 slots: scripts may ask in a loop.
//
// Slots are known by a number the table gives each in the order it
// appends them; removal keeps the order of the rest, so these numbers run
// in table order.

#include <cstdint>
#include <map>
#include <unordered_map>

class LiveIndex {
 public:
  // In queries, item 0 is any item and type 6 any type.
  static constexpr std::uint16_t kAnyType = 6;

  void add(std::uint64_t seq, std::uint16_t pid, std::uint16_t item, std::uint16_t type);
  void remove(std::uint64_t seq, std::uint16_t item, std::uint16_t type);
  void clear();

  // The unfinished slots of the item and type.
  std::size_t count(std::uint16_t item, std::uint16_t type) const;
  // Calls f with the pid of each unfinished slot of the item and type that
  // belongs to an item (item not 0), in table order.
  template <class F>
  void for_each_owned(std::uint16_t item, std::uint16_t type, F&& f) const {
    if (const Members* members = owned(item, type)) {
      for (const auto& [seq, pid] : *members) f(pid);
    }
  }

 private:
  using Members = std::map<std::uint64_t, std::uint16_t>;  // seq -> pid, in table order
  // Looked up by key only, never walked.
  using ByKey = std::unordered_map<std::uint32_t, Members>;

  static std::uint32_t pair_key(std::uint16_t item, std::uint16_t type) {
    return (std::uint32_t{item} << 16) | type;
  }
  static std::size_t size_of(const ByKey& m, std::uint32_t key);
  static void drop(ByKey& m, std::uint32_t key, std::uint64_t seq);
  const Members* owned(std::uint16_t item, std::uint16_t type) const;

  std::size_t live_ = 0;
  ByKey by_item_;  // every item, 0 included
  ByKey by_pair_;  // pair_key, every item
  // Slots of items other than 0 only: a reset never ends item 0's own, and
  // they must not cost it a step each.
  ByKey owned_by_type_;
  Members owned_;
};
