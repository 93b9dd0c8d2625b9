/*
 * Creates, overwrites, moves, removes and revives the item records of a World and updates its
 * lookups along with them. Private members are written through Edit, while the namespace functions
 * set the order of steps. A record inserted into the world is appended first, so that its index
 * exists, then gets a sequence number, is filed in the indexes and is marked changed. Removal sets
 * a byte and leaves the record in its slot and its cells, so whoever reads the cells has to test
 * that byte. Changed indices gather in a list that drain_changed hands over.
 */
#include "tqengine/src/world/world.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <utility>

#include "tqengine/src/world/data.hpp"

const std::vector<std::uint32_t>& WorldItems::animated() const {
  if (!animated_stale_) return animated_list_;
  animated_list_.clear();
  for (std::size_t word = 0; word < animated_.size(); ++word) {
    // Clearing the lowest set bit each time yields the indices in ascending order: bits 0 and 2 of
    // word 1 give records 64 and 66.
    for (std::uint64_t bits = animated_[word]; bits != 0; bits &= bits - 1) {
      animated_list_.push_back(static_cast<std::uint32_t>(word * 64 + std::countr_zero(bits)));
    }
  }
  animated_stale_ = false;
  return animated_list_;
}

namespace world {

// The one place that writes a World's records and indexes.
struct Edit {
  static std::vector<Item>& items(World& w) { return w.items_; }
  static Item& item(World& w, std::uint32_t index) { return w.items_[index]; }
  static std::vector<ItemNumber>& numbers(World& w) { return w.numbers_; }
  static std::vector<std::uint32_t>& changed(World& w) { return w.changed_; }
  static std::vector<std::uint8_t>& changed_flags(World& w) { return w.changed_flags_; }
  static NumberMap& number_map(World& w) { return w.number_map_; }
  static CellIndex& cells(World& w) { return w.cells_; }
  static ContentsIndex& contents(World& w) { return w.contents_; }
  // Keeps the list ascending; a record already in it stays once.
  static void add_sorted(std::vector<std::uint32_t>& list, std::uint32_t index) {
    if (list.empty() || list.back() < index) return list.push_back(index);
    // The last entry is at or above the index here, so the search cannot end past the list and
    // reading through its result is valid.
    const auto at = std::lower_bound(list.begin(), list.end(), index);
    if (*at != index) list.insert(at, index);
  }
  static void animate(World& w, std::uint32_t index) {
    std::vector<std::uint64_t>& bits = w.animated_;
    const std::size_t word = index / 64;
    if (word >= bits.size()) bits.resize(word + 1, 0);
    const std::uint64_t bit = std::uint64_t{1} << (index % 64);
    // A bit that was already set leaves the built list correct, so replacing an animated record
    // with another animated one costs no rebuild.
    if ((bits[word] & bit) == 0) w.animated_stale_ = true;
    bits[word] |= bit;
  }
  // In record order, the order in which records were first filed; a record
  // that stops being an egg stays listed.
  static void list_egg(World& w, std::uint32_t index) { add_sorted(w.eggs_, index); }
  static void forget_animated(World& w, std::uint32_t index) {
    std::vector<std::uint64_t>& bits = w.animated_;
    const std::size_t word = index / 64;
    const std::uint64_t bit = std::uint64_t{1} << (index % 64);
    if (word >= bits.size() || (bits[word] & bit) == 0) return;
    bits[word] &= ~bit;
    w.animated_stale_ = true;
  }
  static std::uint64_t& generation(World& w) { return w.generation_; }
  static std::int32_t& seq_low(World& w) { return w.seq_low_; }
  static std::int32_t& seq_high(World& w) { return w.seq_high_; }
  static std::uint16_t& map(World& w) { return w.map_; }
  static ItemNumber& next_number(World& w) { return w.next_number_; }
};

namespace {

// Starts at 1, so that a World built by default, with generation 0, differs from one that has
// drawn a number.
std::atomic<std::uint64_t> generation_counter{1};

// Items with these stored flags sort after everything loaded.
constexpr std::uint16_t kLateSequenceFlags = 0x0082;

// A successor at or below the first item number becomes that number, so both a wrap past the top
// of the number type and a start among the NPC numbers land there.
ItemNumber following_number(ItemNumber n) {
  const auto next = static_cast<ItemNumber>(n + 1);
  return next <= kFirstItemNumber ? kFirstItemNumber : next;
}

// Visits the cells of a footprint, columns outer and rows inner.
template <class F>
void for_each_cell(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, F f) {
  // Both ends are inclusive and a cell is 256 units wide: a footprint from x 300 to 600 covers
  // columns 1 and 2.
  for (std::int32_t cx = x0 >> 8; cx <= (x1 >> 8); ++cx) {
    for (std::int32_t cy = y0 >> 8; cy <= (y1 >> 8); ++cy) f(MapCell{cx, cy});
  }
}

// Takes the item by reference instead of reading the World's record, because replace_record calls
// it with the old copy after the record has been overwritten. The footprint must be the one the
// record was filed under, or entries stay behind in cells it has left.
void unfile_footprint(World& w, std::uint32_t index, const Item& item) {
  CellIndex& cells = Edit::cells(w);
  for_each_cell(item.x0, item.y0, item.stored.x, item.stored.y,
                [&](MapCell c) { w.walked += kCellWork * cells.remove(c, index); });
}

// Files a record lying in the world in the cells of its footprint.
void file_in_cells(World& w, std::uint32_t index) {
  const Item& item = w.item(index);
  if (item.holder.kind != holder::kWorld) return;
  CellIndex& cells = Edit::cells(w);
  for_each_cell(item.x0, item.y0, item.stored.x, item.stored.y,
                [&](MapCell c) { cells.add(c, index); });
}

// Files a new record in the cells, the egg list and the animated set.
void index_record(World& w, std::uint32_t index) {
  // Reads the record back from the World, so the record must already be in its slot with its final
  // holder and position.
  file_in_cells(w, index);
  const Item& item = w.item(index);
  if (item.egg && item.family != family::kGlobEgg) Edit::list_egg(w, index);
  if (item.animated) Edit::animate(w, index);
}

// Appends the record under its number, unmarked and not yet in any index.
std::uint32_t append_record(World& w, const Item& item, ItemNumber n) {
  // The index is the size before the push. Items, numbers and changed flags each grow by one here,
  // which keeps them parallel, so one index reads all three.
  const auto index = static_cast<std::uint32_t>(w.items().size());
  Edit::items(w).push_back(item);
  Edit::numbers(w).push_back(n);
  Edit::changed_flags(w).push_back(0);
  Edit::number_map(w).set(n, index);
  return index;
}

}  // namespace

std::uint64_t next_generation() { return generation_counter.fetch_add(1); }

World empty_world(std::uint16_t map) {
  World w;
  Edit::map(w) = map;
  Edit::generation(w) = next_generation();
  // A xorshift generator cannot leave state zero. The 16-bit map number alters just the low half
  // of the constant, so the seed stays nonzero for every map.
  w.rng.state = map ^ 0x12345678u;
  return w;
}

std::optional<StoredItem> stored_record(const World& w, ItemNumber n) {
  if (const Item* item = find(w, n)) return item->stored;
  return std::nullopt;
}

ActorState actor_state(const World& w, ItemNumber n) {
  const ActorState* s = find_actor(w, n);
  return s ? *s : ActorState{};
}

void forget_actor(World& w, ItemNumber n) {
  // Most removals are of items that have no state beside the record: skip
  // the calls into empty lists.
  if (!w.actors.empty()) w.actors.erase(n);
  if (!w.animations.empty()) w.animations.erase(n);
}

void carry_actor(const ActorState& from, World& to, ItemNumber n) {
  change_actor(to, n, [&](ActorState& s) { set_combat_mode(s, from.combat.has_value()); });
}

// The flag answers whether the record is already listed without a search, which keeps each index
// in the list once however often it changes between drains.
void mark_changed(World& w, std::uint32_t index) {
  auto& flags = Edit::changed_flags(w);
  if (flags[index]) return;
  flags[index] = 1;
  Edit::changed(w).push_back(index);
}

std::vector<std::uint32_t> drain_changed(World& w) {
  auto& flags = Edit::changed_flags(w);
  for (const std::uint32_t i : w.changed()) flags[i] = 0;
  return std::exchange(Edit::changed(w), {});
}

void drain_changed(World& w, std::vector<std::uint32_t>& into) {
  auto& flags = Edit::changed_flags(w);
  for (const std::uint32_t i : w.changed()) flags[i] = 0;
  // Emptied before the swap, since its old indices would otherwise become the World's new changed
  // list while their flags say 0.
  into.clear();
  into.swap(Edit::changed(w));
}

void forget_animated(World& w, std::uint32_t index) { Edit::forget_animated(w, index); }

// Counts outward from the loaded range, stepping before use. After a load of three records,
// numbered 0 to 2, the high counter is 3 and the first late item gets 4; the low counter starts at
// -1, so the first early item gets -2.
void renew_sequence(World& w, std::uint32_t index) {
  Item& item = Edit::item(w, index);
  if (item.stored.flags & kLateSequenceFlags) {
    item.sequence = ++Edit::seq_high(w);
  } else {
    item.sequence = --Edit::seq_low(w);
  }
}

void set_holder(World& w, std::uint32_t index, ItemHolder to) {
  Item& item = Edit::item(w, index);
  const ItemHolder from = item.holder;
  if (from == to) return;
  ContentsIndex& contents = Edit::contents(w);
  // A removed item was unlinked by remove_item, so neither this step nor the link below touches
  // the contents for it.
  if (from.kind == holder::kContainer && !item.removed) contents.unlink(from.parent, index);
  // The cell index lists exactly the items lying in the world, whether or
  // not the move also changes the item's position.
  if (from.kind == holder::kWorld) unfile_footprint(w, index, item);
  item.holder = to;
  // file_in_cells looks at the record's holder, so it has to come after the assignment; before it,
  // an item leaving a container would be skipped.
  if (to.kind == holder::kWorld) file_in_cells(w, index);
  if (to.kind == holder::kContainer && !item.removed) contents.link(to.parent, index);
}

std::uint32_t insert_item(World& w, const WorldData& data, const StoredItem& s, ItemNumber n,
                          bool on_map) {
  Item item = make_item(data, s);
  // This sets a byte and nothing more: an item off the map is still filed in its cells, and
  // meets_box passes over it by this byte.
  item.off_map = on_map ? 0 : 1;
  const std::uint32_t index = append_record(w, item, n);
  // The sequence is written into the stored record, so this follows the append.
  renew_sequence(w, index);
  index_record(w, index);
  mark_changed(w, index);
  return index;
}

std::uint32_t insert_contained(World& w, const WorldData& data, const StoredItem& s, ItemNumber n,
                               ItemNumber container) {
  Item item = make_item(data, s);
  // Set before the append, so that the record enters the World already held. index_record is not
  // called, as it would list a contained egg or animated item.
  item.holder = {holder::kContainer, container};
  item.off_map = 1;
  const std::uint32_t index = append_record(w, item, n);
  Edit::contents(w).link(container, index);
  mark_changed(w, index);
  return index;
}

void adopt_records(World& w, std::vector<Item> items, std::vector<ItemNumber> numbers) {
  auto& own = Edit::items(w);
  const auto first = static_cast<std::uint32_t>(own.size());
  if (own.empty()) {
    own = std::move(items);
  } else {
    own.insert(own.end(), items.begin(), items.end());
  }
  if (w.numbers().empty()) {
    Edit::numbers(w) = std::move(numbers);
  } else {
    Edit::numbers(w).insert(Edit::numbers(w).end(), numbers.begin(), numbers.end());
  }
  // Room for what the load adds after, so that the lists never move.
  Edit::changed_flags(w).reserve(own.capacity());
  Edit::changed_flags(w).resize(own.size(), 0);
  Edit::changed(w).reserve(own.capacity());
  // Numbers and sequences are settled for the whole load before any record is indexed. The list of
  // numbers must be as long as that of the items, since each index reads both.
  for (std::uint32_t i = first; i < own.size(); ++i) {
    own[i].sequence = static_cast<std::int32_t>(i);
    Edit::number_map(w).set(w.numbers()[i], i);
  }
  Edit::seq_high(w) = static_cast<std::int32_t>(own.size());
  for (std::uint32_t i = first; i < own.size(); ++i) {
    index_record(w, i);
    const Item& item = own[i];
    if (item.holder.kind == holder::kContainer && !item.removed)
      Edit::contents(w).link(item.holder.parent, i);
  }
}

// Growing a list writes its new elements, which touches their memory; shrinking it back keeps the
// capacity, so later appends reuse that room.
void reserve_records(World& w, std::size_t extra) {
  auto touch = [extra](auto& list) {
    const std::size_t size = list.size();
    list.resize(size + extra);
    list.resize(size);
  };
  touch(Edit::items(w));
  touch(Edit::numbers(w));
  touch(Edit::changed_flags(w));
  touch(Edit::changed(w));
}

std::optional<ItemNumber> take_free_number(World& w) {
  // With every number taken the search below would never end.
  if (w.number_map().given() >= kItemNumberCount) return std::nullopt;
  // With the search at 300 and both 300 and 301 taken, this returns 302 and leaves the next search
  // at 303.
  ItemNumber n = std::max(w.next_number(), kFirstItemNumber);
  while (w.number_map().contains(n)) n = following_number(n);
  Edit::next_number(w) = following_number(n);
  return n;
}

void set_next_number(World& w, ItemNumber n) { Edit::next_number(w) = n; }

std::optional<ItemNumber> add_item(World& w, const WorldData& data, const StoredItem& s,
                                   bool on_map) {
  const auto n = take_free_number(w);
  if (n) insert_item(w, data, s, *n, on_map);
  return n;
}

void replace_record(World& w, const WorldData& data, std::uint32_t index, const StoredItem& s) {
  Item& record = Edit::item(w, index);
  // A copy, because the record is overwritten below while the old position and footprint are still
  // needed to compare and to unfile.
  const Item old = record;
  Item fresh = make_item(data, s);
  // make_item builds from the stored fields alone, so what the World has added to the record since
  // is carried over by hand. A new state byte that should survive a replacement needs a line here.
  fresh.holder = old.holder;
  fresh.sequence = old.sequence;
  fresh.removed = old.removed;
  fresh.off_map = old.off_map;
  fresh.hatched = old.hatched;
  fresh.fast_area = old.fast_area;
  fresh.from_glob = old.from_glob;
  fresh.event_mark = old.event_mark;
  fresh.holder_class = old.holder_class;
  record = fresh;

  // Blocks are 512 units wide. Moving from x 500 to 520 goes from block 0 to 1 and takes a new
  // sequence number; going on to 900 stays in block 1 and keeps it.
  if (old.holder.kind == holder::kWorld &&
      ((old.stored.x >> 9) != (s.x >> 9) || (old.stored.y >> 9) != (s.y >> 9))) {
    renew_sequence(w, index);
  }
  // Unfiling uses the old copy and filing the new record. A change of height or frame that leaves
  // the footprint alone skips both.
  if (old.x0 != fresh.x0 || old.y0 != fresh.y0 || old.stored.x != s.x || old.stored.y != s.y) {
    unfile_footprint(w, index, old);
    file_in_cells(w, index);
  }
  // Adds to the set but does not take away: a record whose new shape does not animate keeps its
  // bit until forget_animated is called.
  if (fresh.animated) Edit::animate(w, index);
  mark_changed(w, index);
}

void set_record_of(World& w, const WorldData& data, ItemNumber n, const StoredItem& s) {
  if (const auto index = index_of(w, n)) replace_record(w, data, *index, s);
}

void set_frame(World& w, const WorldData& data, std::uint32_t index, std::uint32_t frame) {
  Item& item = Edit::item(w, index);
  item.stored.frame = frame;
  // The drawable byte follows the frame for still items; an animated one keeps the byte it has.
  if (!item.animated) item.drawable = data.frame_drawn(item.stored.shape, frame) ? 1 : 0;
  mark_changed(w, index);
}

// Actor state and the ethereal entry go first, even when the number no longer resolves to a live
// record. The item leaves its container's list, but its own contents are not touched: they keep
// their records and their holder.
void remove_item(World& w, ItemNumber n) {
  forget_actor(w, n);
  w.ethereal.erase(n);
  const auto index = index_of(w, n);
  if (!index) return;
  Item& item = Edit::item(w, *index);
  if (item.holder.kind == holder::kContainer) Edit::contents(w).unlink(item.holder.parent, *index);
  item.removed = 1;
  mark_changed(w, *index);
}

bool revive_npc(World& w, const WorldData& data, ItemNumber n, const StoredItem& s) {
  if (n == 0 || n >= kFirstItemNumber) return false;
  // The raw lookup is needed because index_of reports a removed record as absent, and a removed
  // record is just what is wanted here.
  const std::uint32_t index = w.number_map().raw(n);
  if (index == NumberMap::kNone || !w.item(index).removed) return false;
  Edit::generation(w) = next_generation();
  // The tombstone's record is taken over rather than left beside a new one:
  // an NPC may die and come back any number of times, and the record list
  // would grow with each. A tombstone lying in the world is still filed in
  // the cells.
  const Item tombstone = w.item(index);
  // The copy still has the footprint the dead NPC was filed under. One that lay in a container
  // needs no such step, as its link went when it was removed.
  if (tombstone.holder.kind == holder::kWorld) unfile_footprint(w, index, tombstone);
  Edit::item(w, index) = make_item(data, s);
  renew_sequence(w, index);
  index_record(w, index);
  mark_changed(w, index);
  return true;
}

void set_sequence(World& w, std::uint32_t index, std::int32_t sequence) {
  Edit::item(w, index).sequence = sequence;
}

void set_off_map_byte(World& w, std::uint32_t index, bool off_map) {
  Edit::item(w, index).off_map = off_map ? 1 : 0;
}

void set_fast_area(World& w, std::uint32_t index, bool inside) {
  Edit::item(w, index).fast_area = inside ? 1 : 0;
}

void set_hatched(World& w, std::uint32_t index, bool hatched) {
  Edit::item(w, index).hatched = hatched ? 1 : 0;
}

void set_holder_class(World& w, std::uint32_t index, std::uint8_t holder_class) {
  Edit::item(w, index).holder_class = holder_class;
}

void set_event_mark(World& w, std::uint32_t index, bool marked) {
  Edit::item(w, index).event_mark = marked ? 1 : 0;
}

// Compares 512-unit blocks along the two diagonals, which makes the area a diamond around the
// Avatar; without a live Avatar nothing is inside. With half sizes 7 and 3 and the Avatar in block
// (10, 10), block (13, 14) has sum 7 and difference 1 and is inside, while (15, 12) has 7 and 3, a
// corner, and is outside.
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

bool meets_box(const World& w, std::uint32_t index, const WorldBox& b) {
  const Item& i = w.item(index);
  if (i.removed || i.off_map || i.egg) return false;
  // An item marked solid_only takes part just while its solid byte is set.
  if (i.solid_only && !i.solid) return false;
  // The stored position is the high corner in x and y but the low one in z, so the comparisons
  // differ by axis. They are strict: an item ending at x 200 does not meet a box that starts at
  // 200.
  return i.x0 < b.x1 && b.x0 < i.stored.x && i.y0 < b.y1 && b.y0 < i.stored.y &&
         i.stored.z < b.z1 && b.z0 < i.z1;
}

// Position i maps to first_index + i: with a first index of 10, the third number resolves to
// record 12.
NumberMap number_map_of(std::span<const ItemNumber> numbers, std::uint32_t first_index) {
  NumberMap map;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    map.set(numbers[i], first_index + static_cast<std::uint32_t>(i));
  }
  return map;
}

std::map<ItemNumber, ItemNumber> parent_map(std::span<const ContainedItem> items) {
  std::map<ItemNumber, ItemNumber> map;
  // When a slot occurs twice, the later entry's parent replaces the earlier one.
  for (const ContainedItem& c : items) map[c.slot] = c.parent;
  return map;
}

std::map<ItemNumber, ItemNumber> identity_map(std::span<const ItemNumber> numbers) {
  std::map<ItemNumber, ItemNumber> map;
  for (ItemNumber n : numbers) map[n] = n;
  return map;
}

}  // namespace world
