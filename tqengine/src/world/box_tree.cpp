#include "tqengine/src/world/box_tree.hpp"

#include <algorithm>
#include <utility>

namespace boxes {

namespace {

// The four sides the tree splits on in turn.
std::int32_t split_side(const WorldBox& f, std::uint32_t depth) {
  switch (depth % 4) {
    case 0: return f.x0;
    case 1: return f.y0;
    case 2: return f.x1;
    default: return f.y1;
  }
}

}  // namespace

BoxTree::BoxTree(std::vector<Entry> entries, std::span<const Group> groups, bool on)
    : entries_(std::move(entries)), on_(entries_.size(), on ? 1 : 0), nodes_(entries_.size()) {
  struct Todo {
    Group g;
    std::uint32_t depth;
  };
  std::vector<Todo> todo;
  for (const Group g : groups) todo.push_back({g, 0});
  // Each node is split after its parent; closed in the reverse order, each
  // after its children.
  std::vector<Group> done;
  while (!todo.empty()) {
    const Todo t = todo.back();
    todo.pop_back();
    if (t.g.lo == t.g.hi) continue;
    build_work_ += split(t.g, t.depth);
    done.push_back(t.g);
    const std::uint32_t mid = middle(t.g);
    todo.push_back({{t.g.lo, mid}, t.depth + 1});
    todo.push_back({{mid + 1, t.g.hi}, t.depth + 1});
  }
  for (auto g = done.rbegin(); g != done.rend(); ++g) close(*g);
}

std::uint64_t BoxTree::split(Group g, std::uint32_t depth) {
  const auto first = entries_.begin() + g.lo, last = entries_.begin() + g.hi;
  auto by_side = [depth](const Entry& a, const Entry& b) {
    return split_side(a.box, depth) < split_side(b.box, depth);
  };
  // A pile's boxes are often all alike: any order splits them, and the
  // selection would move them all about at every level.
  const auto [lo, hi] = std::minmax_element(first, last, by_side);
  const std::uint64_t n = g.hi - g.lo;
  if (!by_side(*lo, *hi)) return n;
  // The selection compares and moves each entry two or three times.
  std::nth_element(first, entries_.begin() + middle(g), last, by_side);
  return 3 * n;
}

void BoxTree::close(Group g) {
  const std::uint32_t mid = middle(g);
  Node n;
  auto add = [&n](const WorldBox& b, std::uint32_t count) {
    if (count == 0) return;
    if (n.on == 0) {
      n = {b.x0, b.y0, b.z0, b.x1, b.y1, b.z1, 0};
    } else {
      n.x0 = std::min(n.x0, b.x0);
      n.y0 = std::min(n.y0, b.y0);
      n.z0 = std::min(n.z0, b.z0);
      n.x1 = std::max(n.x1, b.x1);
      n.y1 = std::max(n.y1, b.y1);
      n.z1 = std::max(n.z1, b.z1);
    }
    n.on += count;
  };
  add(entries_[mid].box, on_[mid]);
  for (const Group c : {Group{g.lo, mid}, Group{mid + 1, g.hi}}) {
    if (c.lo == c.hi) continue;
    const Node& child = nodes_[middle(c)];
    add({child.x0, child.y0, child.z0, child.x1, child.y1, child.z1}, child.on);
  }
  nodes_[mid] = n;
}

void BoxTree::close_above(Group g, std::uint32_t at) {
  path_.clear();
  for (Group s = g; s.lo < s.hi;) {
    path_.push_back(s);
    const std::uint32_t mid = middle(s);
    if (at == mid) break;
    s = at < mid ? Group{s.lo, mid} : Group{mid + 1, s.hi};
  }
  for (auto s = path_.rbegin(); s != path_.rend(); ++s) close(*s);
}

void BoxTree::switch_on(Group g, std::uint32_t at, const WorldBox& box) {
  entries_[at].box = box;
  on_[at] = 1;
  close_above(g, at);
}

}  // namespace boxes
