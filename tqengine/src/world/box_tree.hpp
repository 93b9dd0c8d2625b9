#pragma once
// A tree over a fixed set of boxes, for the walks that ask again and again
// which of many items meet a box: the items resting on each item of a pile,
// or what blocks each item a lift carries. A cell search there looks at the
// whole crowd of a cell for every question; the tree looks at what meets the
// box and little besides, however many items share a spot.
//
// The entries come in groups of consecutive entries, each group a tree of
// its own split in turn on the four sides of the footprints (x0, y0, x1,
// y1). Each node keeps, over the entries below it that are switched on, how
// many they are and the extremes of their sides, so that a search goes down
// only where some box may meet its bounds. An entry switched on or off
// updates the nodes above it.

#include <cstdint>
#include <span>
#include <vector>

#include "tqengine/src/world/item.hpp"

namespace boxes {

struct Entry {
  WorldBox box;
  std::uint32_t index = 0;  // the user's number for it: a record, a place in a list
};

// Consecutive entries searched as one tree: from lo up to hi.
struct Group {
  std::uint32_t lo = 0;
  std::uint32_t hi = 0;
};

// What a search must meet, each side exclusive: a box meets the bounds when
// x0 < bounds.x1 and bounds.x0 < x1, the same for y and z. The bounds may
// lie past the 32-bit range, to leave an axis open.
struct Bounds {
  std::int64_t x0 = 0;
  std::int64_t y0 = 0;
  std::int64_t z0 = 0;
  std::int64_t x1 = 0;
  std::int64_t y1 = 0;
  std::int64_t z1 = 0;
};
inline constexpr std::int64_t kOpen = std::int64_t{1} << 40;

class BoxTree {
 public:
  // The groups must cover the entries in order. Charges nothing; the work
  // of the build is build_work().
  BoxTree(std::vector<Entry> entries, std::span<const Group> groups, bool on);

  std::uint32_t size() const { return static_cast<std::uint32_t>(entries_.size()); }
  const Entry& entry(std::uint32_t at) const { return entries_[at]; }
  // The entry takes the box, which must keep its footprint.
  void switch_on(Group g, std::uint32_t at, const WorldBox& box);
  void switch_off(Group g, std::uint32_t at);
  // Entries looked at while building.
  std::uint64_t build_work() const { return build_work_; }

  // Calls visit(at) for entries of the group that are on, in no particular
  // order, going down only where the extremes below meet the bounds, until
  // visit returns false; the visit may switch entries off. Answers the
  // number of nodes looked at.
  template <class Visit>
  std::uint64_t each(Group g, const Bounds& b, Visit visit);

 private:
  // Of the entries switched on below a node, the node's own included.
  struct Node {
    std::int32_t x0 = 0;  // least
    std::int32_t y0 = 0;
    std::int32_t z0 = 0;
    std::int32_t x1 = 0;  // greatest
    std::int32_t y1 = 0;
    std::int32_t z1 = 0;
    std::uint32_t on = 0;
  };

  static std::uint32_t middle(Group g) { return g.lo + (g.hi - g.lo) / 2; }
  bool meets(const Node& n, const Bounds& b) const {
    return n.on != 0 && n.x0 < b.x1 && b.x0 < n.x1 && n.y0 < b.y1 && b.y0 < n.y1 && n.z0 < b.z1 &&
           b.z0 < n.z1;
  }
  // Puts the middle entry in its place along the depth's side; answers the
  // entries looked at.
  std::uint64_t split(Group g, std::uint32_t depth);
  // The node of g from its own entry and its two children.
  void close(Group g);
  // Closes the nodes from the entry's up to the group's root.
  void close_above(Group g, std::uint32_t at);

  std::vector<Entry> entries_;
  std::vector<std::uint8_t> on_;  // parallel to entries_
  std::vector<Node> nodes_;       // parallel to entries_: the node whose middle it is
  std::vector<Group> path_;       // of close_above, kept for the next
  std::vector<Group> stack_;      // of each, kept for the next
  std::uint64_t build_work_ = 0;
};

template <class Visit>
std::uint64_t BoxTree::each(Group g, const Bounds& b, Visit visit) {
  std::uint64_t looked = 0;
  // As deep as the tree: about log2 of the group's size.
  stack_.assign(1, g);
  while (!stack_.empty()) {
    const Group s = stack_.back();
    stack_.pop_back();
    if (s.lo == s.hi) continue;
    ++looked;
    const std::uint32_t mid = middle(s);
    if (!meets(nodes_[mid], b)) continue;
    if (on_[mid] && !visit(mid)) break;
    stack_.push_back({s.lo, mid});
    stack_.push_back({mid + 1, s.hi});
  }
  return looked;
}

}  // namespace boxes
