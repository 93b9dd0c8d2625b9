#include "tqengine/src/world/world.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/holders.hpp"

namespace world {

namespace {

std::atomic<std::uint64_t> generation_counter{1};

// Items with these stored flags sort after everything loaded.
constexpr std::uint16_t kLateSequenceFlags = 0x0082;

ItemNumber following_number(ItemNumber n) {
  const auto next = static_cast<ItemNumber>(n + 1);
  return next <= kFirstItemNumber ? kFirstItemNumber : next;
}

// Visits the cells of a footprint, columns outer and rows inner.
template <class F>
void for_each_cell(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, F f) {
  for (std::int32_t cx = x0 >> 8; cx <= (x1 >> 8); ++cx) {
    for (std::int32_t cy = y0 >> 8; cy <= (y1 >> 8); ++cy) f(MapCell{cx, cy});
  }
}

void unfile_footprint(World& w, std::uint32_t index, const Item& item) {
  for_each_cell(item.x0, item.y0, item.stored.x, item.stored.y,
                [&](MapCell c) { w.cells.remove(c, index); });
}

// Most removals are of items that have no state beside the record, so the
// side tables are mostly empty: skip the call into them.
template <class Table>
void erase_key(Table& table, ItemNumber n) {
  if (!table.empty()) table.erase(n);
}

}  // namespace

std::uint64_t next_generation() { return generation_counter.fetch_add(1); }

World empty_world(std::uint16_t map) {
  World w;
  w.map = map;
  w.generation = next_generation();
  w.rng.state = map ^ 0x12345678u;
  return w;
}

std::optional<StoredItem> stored_record(const World& w, ItemNumber n) {
  if (const Item* item = find(w, n)) return item->stored;
  return std::nullopt;
}

void mark_changed(World& w, std::uint32_t index) {
  if (w.changed_flags[index]) return;
  w.changed_flags[index] = 1;
  w.changed.push_back(index);
}

void renew_sequence(World& w, std::uint32_t index) {
  Item& item = w.items[index];
  if (item.stored.flags & kLateSequenceFlags) {
    item.sequence = ++w.seq_high;
  } else {
    item.sequence = --w.seq_low;
  }
}

void file_in_cells(World& w, std::uint32_t index) {
  const Item& item = w.items[index];
  if (item.holder.kind != holder::kWorld) return;
  for_each_cell(item.x0, item.y0, item.stored.x, item.stored.y,
                [&](MapCell c) { w.cells.add(c, index); });
}

void set_holder(World& w, std::uint32_t index, ItemHolder to) {
  Item& item = w.items[index];
  const ItemHolder from = item.holder;
  if (from == to) return;
  if (from.kind == holder::kContainer && !item.removed) w.contents.unlink(from.parent, index);
  // The cell index lists exactly the items lying in the world, whether or
  // not the move also changes the item's position.
  if (from.kind == holder::kWorld) unfile_footprint(w, index, item);
  item.holder = to;
  if (to.kind == holder::kWorld) file_in_cells(w, index);
  if (to.kind == holder::kContainer && !item.removed) w.contents.link(to.parent, index);
}

void rebuild_contents(World& w) {
  w.contents = ContentsIndex{};
  for (std::uint32_t i = 0; i < w.items.size(); ++i) {
    const Item& item = w.items[i];
    if (item.holder.kind == holder::kContainer && !item.removed)
      w.contents.link(item.holder.parent, i);
  }
}

std::uint32_t insert_item(World& w, const WorldData& data, const StoredItem& s, ItemNumber n,
                          bool on_map) {
  Item item = make_item(data, s);
  item.off_map = on_map ? 0 : 1;
  const auto index = static_cast<std::uint32_t>(w.items.size());
  w.items.push_back(item);
  renew_sequence(w, index);
  w.numbers.push_back(n);
  w.changed_flags.push_back(0);
  w.number_map.set(n, index);
  file_in_cells(w, index);
  const Item& filed = w.items[index];
  if (filed.egg && filed.family != family::kGlobEgg) w.eggs.push_back(index);
  if (filed.animated) w.animated.insert(index);
  mark_changed(w, index);
  return index;
}

std::optional<ItemNumber> take_free_number(World& w) {
  // With every number taken the search below would never end.
  if (w.number_map.given() >= kItemNumberCount) return std::nullopt;
  ItemNumber n = std::max(w.next_number, kFirstItemNumber);
  while (w.number_map.contains(n)) n = following_number(n);
  w.next_number = following_number(n);
  return n;
}

std::optional<ItemNumber> add_item(World& w, const WorldData& data, const StoredItem& s,
                                   bool on_map) {
  const auto n = take_free_number(w);
  if (n) insert_item(w, data, s, *n, on_map);
  return n;
}

void replace_record(World& w, const WorldData& data, std::uint32_t index, const StoredItem& s) {
  const Item old = w.items[index];
  Item fresh = make_item(data, s);
  fresh.holder = old.holder;
  fresh.sequence = old.sequence;
  fresh.removed = old.removed;
  fresh.off_map = old.off_map;
  fresh.hatched = old.hatched;
  fresh.fast_area = old.fast_area;
  fresh.from_glob = old.from_glob;
  fresh.holder_class = old.holder_class;
  w.items[index] = fresh;

  if (old.holder.kind == holder::kWorld &&
      ((old.stored.x >> 9) != (s.x >> 9) || (old.stored.y >> 9) != (s.y >> 9))) {
    renew_sequence(w, index);
  }
  if (old.x0 != fresh.x0 || old.y0 != fresh.y0 || old.stored.x != s.x || old.stored.y != s.y) {
    unfile_footprint(w, index, old);
    file_in_cells(w, index);
  }
  if (fresh.animated) w.animated.insert(index);
  mark_changed(w, index);
}

void set_record_of(World& w, const WorldData& data, ItemNumber n, const StoredItem& s) {
  if (const auto index = index_of(w, n)) replace_record(w, data, *index, s);
}

void remove_item(World& w, ItemNumber n) {
  erase_key(w.combat, n);
  erase_key(w.overlays, n);
  erase_key(w.last_anim, n);
  erase_key(w.last_dir, n);
  erase_key(w.blocked_counts, n);
  erase_key(w.half_toggles, n);
  if (!w.animations.empty()) {
    std::erase_if(w.animations, [n](const ActorAnimation& a) { return a.actor == n; });
  }
  if (!w.ethereal.empty()) std::erase(w.ethereal, n);
  const auto index = index_of(w, n);
  if (!index) return;
  Item& item = w.items[*index];
  if (item.holder.kind == holder::kContainer) w.contents.unlink(item.holder.parent, *index);
  item.removed = 1;
  mark_changed(w, *index);
}

bool in_fast_area(const World& w, std::int32_t x, std::int32_t y) {
  const Item* avatar = find(w, kAvatar);
  if (!avatar) return false;
  const std::int64_t bx = x >> 9, by = y >> 9;
  const std::int64_t ax = avatar->stored.x >> 9, ay = avatar->stored.y >> 9;
  const std::int64_t sum = std::llabs((bx + by) - (ax + ay));
  const std::int64_t diff = std::llabs((bx - by) - (ax - ay));
  if (sum > w.fast_half_sum || diff > w.fast_half_diff) return false;
  // The four corners of the diamond are outside.
  return !(sum == w.fast_half_sum && diff == w.fast_half_diff);
}

std::optional<WorldBox> box_in_world(const World& w, ItemNumber n) {
  const Item* item = find(w, n);
  if (!item) return std::nullopt;
  const Item* root = find(w, outermost_container(w, n));
  if (!root) return std::nullopt;
  const StoredItem& s = item->stored;
  const StoredItem& o = root->stored;
  // Sizes are at most a few hundred units; wrap rather than overflow on
  // positions that scripts pushed to the ends of the range.
  auto at = [](std::int32_t a, std::int32_t b, std::int32_t c) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b) +
                                     static_cast<std::uint32_t>(c));
  };
  return WorldBox{at(item->x0, s.x, o.x), at(item->y0, s.y, o.y), o.z, o.x, o.y,
                  at(item->z1, s.z, o.z)};
}

bool meets_box(const World& w, std::uint32_t index, const WorldBox& b) {
  const Item& i = w.items[index];
  if (i.removed || i.off_map || i.egg) return false;
  if (i.solid_only && !i.solid) return false;
  return i.x0 < b.x1 && b.x0 < i.stored.x && i.y0 < b.y1 && b.y0 < i.stored.y &&
         i.stored.z < b.z1 && b.z0 < i.z1;
}

NumberMap number_map_of(std::span<const ItemNumber> numbers, std::uint32_t first_index) {
  NumberMap map;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    map.set(numbers[i], first_index + static_cast<std::uint32_t>(i));
  }
  return map;
}

std::map<ItemNumber, ItemNumber> parent_map(std::span<const ContainedItem> items) {
  std::map<ItemNumber, ItemNumber> map;
  for (const ContainedItem& c : items) map[c.slot] = c.parent;
  return map;
}

std::map<ItemNumber, ItemNumber> identity_map(std::span<const ItemNumber> numbers) {
  std::map<ItemNumber, ItemNumber> map;
  for (ItemNumber n : numbers) map[n] = n;
  return map;
}

}  // namespace world
