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
#include <utility>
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
  // Entries looked at while building.
  std::uint64_t build_work() const { return build_work_; }

  // Calls visit(at) for entries of the group that are on, in no particular
  // order, going down only where the extremes below meet the bounds, until
  // visit returns false. Answers the number of nodes looked at.
  template <class Visit>
  std::uint64_t each(Group g, const Bounds& b, Visit visit);
  // The same search, switching off each entry take(at) answers true for.
  // The nodes above the entries taken are closed once, after the search,
  // rather than the whole path above each entry in turn. Answers the nodes
  // looked at, and each node closed as two: a close reads the node's entry
  // and both its children.
  template <class Take>
  std::uint64_t take_each(Group g, const Bounds& b, Take take);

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
  // A node take_each went down through, and the place of its parent's in
  // the list (parents come first).
  struct Opened {
    Group g;
    std::uint32_t parent = 0;
    bool changed = false;  // an entry below it was switched off
  };
  std::vector<Opened> opened_;                               // of take_each, kept for the next
  std::vector<std::pair<Group, std::uint32_t>> open_stack_;  // (node, its parent's place)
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

template <class Take>
std::uint64_t BoxTree::take_each(Group g, const Bounds& b, Take take) {
  constexpr std::uint32_t kRoot = 0xFFFFFFFFu;
  std::uint64_t looked = 0;
  opened_.clear();
  open_stack_.assign(1, {g, kRoot});
  while (!open_stack_.empty()) {
    const auto [s, parent] = open_stack_.back();
    open_stack_.pop_back();
    if (s.lo == s.hi) continue;
    ++looked;
    const std::uint32_t mid = middle(s);
    if (!meets(nodes_[mid], b)) continue;
    const auto here = static_cast<std::uint32_t>(opened_.size());
    opened_.push_back({s, parent, false});
    if (on_[mid] && take(mid)) {
      on_[mid] = 0;
      for (std::uint32_t k = here; k != kRoot && !opened_[k].changed; k = opened_[k].parent) {
        opened_[k].changed = true;
      }
    }
    open_stack_.push_back({{s.lo, mid}, here});
    open_stack_.push_back({{mid + 1, s.hi}, here});
  }
  // Children come after their parents: closed in the reverse order, each
  // node sees its children's counts already made.
  std::uint64_t closed = 0;
  for (auto o = opened_.rbegin(); o != opened_.rend(); ++o) {
    if (!o->changed) continue;
    close(o->g);
    ++closed;
  }
  return looked + 2 * closed;
}

}  // namespace boxes
