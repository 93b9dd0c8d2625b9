#include "tqengine/src/world/load.hpp"

#include <algorithm>
#include <bitset>
#include <compare>
#include <map>
#include <utility>
#include <vector>

#include "tqdata/src/maplists.hpp"
#include "tqdata/src/npc.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/queries.hpp"
#include "tqengine/src/world/scenery.hpp"
#include "tqengine/src/world/trees.hpp"

namespace world {

namespace {

// Fixed items are told from glob members by their stored records, matched
// on position, shape and the exact frame.
struct FixedKey {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  std::uint32_t shape = 0;
  std::uint32_t frame = 0;

  auto operator<=>(const FixedKey&) const = default;
};

FixedKey key_of(const StoredItem& s) { return {s.x, s.y, s.z, s.shape, s.frame}; }

// How many of each key the map's stored FIXED records hold, as a sorted list
// of keys with a count beside each: one sort instead of a tree of nodes.
class StoredCounts {
 public:
  StoredCounts(const GameData& data, std::uint16_t map) {
    const ByteView entry = flex::entry(data.fixed, map).value_or(ByteView{});
    for (const StoredItem& s : map::strip_contents(map::group_records(entry, data.shape_info)))
      keys_.push_back(key_of(s));
    std::sort(keys_.begin(), keys_.end());
    left_.assign(keys_.size(), 1);
  }
  // Takes one record of the key; false when none is left.
  bool take(const StoredItem& s) {
    const FixedKey k = key_of(s);
    auto it = std::lower_bound(keys_.begin(), keys_.end(), k);
    for (; it != keys_.end() && *it == k; ++it) {
      std::uint8_t& left = left_[static_cast<std::size_t>(it - keys_.begin())];
      if (left) {
        left = 0;
        return true;
      }
    }
    return false;
  }

 private:
  std::vector<FixedKey> keys_;
  std::vector<std::uint8_t> left_;
};

// A container's contents, waiting for every top-level item to be numbered.
struct PendingContents {
  std::uint32_t index = 0;
  const Bytes* bytes = nullptr;
};

// Numbers from 256 up, in record order, for the records that are not NPCs.
// A record left out passes over the number it would have taken, so that the
// others keep the numbers a whole build gives them. Once the counter is
// spent, the records still to come take the numbers passed over, lowest
// first: a record left out may be one the World never numbered (the map's
// files held more than the numbers when it was built), and the items that
// World did number must all find one. Past those, the rest of the map
// cannot be numbered and is left out.
class Numbering {
 public:
  bool has_room(const StoredItem& s) const {
    return s.npc != 0 || counter_ < 65536 || reused_ < passed_.size();
  }
  ItemNumber take(const StoredItem& s) {
    if (s.npc != 0) return static_cast<ItemNumber>(s.npc);
    if (counter_ < 65536) return static_cast<ItemNumber>(counter_++);
    return passed_[reused_++];
  }
  void pass_over(const StoredItem& s) {
    if (s.npc == 0 && counter_ < 65536) passed_.push_back(static_cast<ItemNumber>(counter_++));
  }
  ItemNumber next() const {
    return counter_ < 65536 ? static_cast<ItemNumber>(counter_) : kFirstItemNumber;
  }

 private:
  std::uint32_t counter_ = kFirstItemNumber;
  std::vector<ItemNumber> passed_;
  std::size_t reused_ = 0;
};

// Whether the item's frame is shown by some animation, but by none with its
// mirror flag: where it faces is then a guess from the frame alone.
bool frame_only_guesses(const AnimTable& table, const StoredItem& s) {
  return !anim_for_item(table, s, true) && anim_for_item(table, s, false);
}

// The NPC records keep each actor's last action and the direction a save
// found it facing. A frame shown with its mirror flag says that direction
// again, and a save leaves the byte of a frame shown by no animation; but a
// frame shown only with the other mirror flag gives a mere guess, where the
// save wrote the NPC's last direction: that is taken back, so that the game
// goes on, and saves, facing the way it was saved.
void read_last_anims(World& w, const GameData& data) {
  if (!data.npcs) return;
  const ByteView table(*data.npcs);
  for (const ItemNumber n : w.numbers()) {
    if (n == 0 || n >= kFirstItemNumber) continue;
    // Read only when the table holds the NPC's record up to byte 6.
    const auto anim = bytes::u16_at(table, std::uint64_t{n} * map::kNpcRecordSize + 5);
    if (anim) world::change_actor(w, n, [&anim](ActorState& s) { s.last_action = *anim; });
    const Item* it = find(w, n);
    if (it == nullptr || !frame_only_guesses(data.anim, it->stored)) continue;
    if (const auto dir = map::npc_facing(table, n))
      world::change_actor(w, n, [&dir](ActorState& s) { s.last_direction = *dir; });
  }
}

// The top-level records of the map in record order, with their numbers.
struct TopLevel {
  std::vector<Item> items;
  std::vector<ItemNumber> numbers;
};

// Room for every record the load can make, so that the lists never move.
// The frames that the object cache holds for the map's animated fixed
// items. The map lists match a cached animated item to its fixed record
// whatever its frame and keep the record's; the frame it had when the game
// was saved is put back here, so that a loaded game saves what it loaded.
// Each key's cached frames are handed out as the lists hand out contents:
// the first of them in chain order are the matched ones, the last of those
// goes to the first fixed item.
class CachedFrames {
 public:
  CachedFrames(const GameData& data, const WorldData& view, std::uint16_t map,
               const std::vector<MapItem>& fixed) {
    if (!data.object_cache || !data.cache_index) return;
    auto cached = map::cached_items(*data.object_cache, *data.cache_index);
    if (!cached || cached->map != map || cached->items.empty()) return;
    std::map<FixedKey, std::size_t> wanted;
    for (const MapItem& m : fixed) {
      if (view.animates(m.item.shape) && cached->block_cached(m.item.x, m.item.y))
        ++wanted[key(m.item)];
    }
    for (const CachedItem& c : cached->items) {
      const auto found = wanted.find(key(c.item));
      if (found == wanted.end() || found->second == 0) continue;
      --found->second;
      frames_[key(c.item)].push_back(c.item.frame);
    }
    blocks_ = std::move(cached->cached_blocks);
  }
  // The fixed record with the frame the cache gave it, if any.
  StoredItem frame_of(const WorldData& view, StoredItem s) {
    if (frames_.empty() || !view.animates(s.shape)) return s;
    const auto block = map::block_of(s.x, s.y);
    if (!block || !blocks_.test(*block)) return s;
    const auto found = frames_.find(key(s));
    if (found == frames_.end() || found->second.empty()) return s;
    s.frame = found->second.back();
    found->second.pop_back();
    return s;
  }

 private:
  static FixedKey key(const StoredItem& s) { return {s.x, s.y, s.z, s.shape, 0}; }

  std::map<FixedKey, std::vector<std::uint32_t>> frames_;
  std::bitset<4096> blocks_;
};

std::size_t record_room(const MapItemLists& lists, std::size_t carried) {
  std::size_t total = lists.fixed.size() + lists.nonfixed.size() + lists.npcs.size() + carried;
  for (const auto* list : {&lists.fixed, &lists.nonfixed}) {
    for (const MapItem& m : *list) total += m.contents.size() / map::kRecordSize;
  }
  return total;
}

WorldPoint place_of(const StoredItem& s) { return {s.x, s.y, s.z}; }

// Once every number is taken, the rest of the contents are counted.
void unpack_contents(World& w, const WorldData& view, const std::vector<PendingContents>& pending,
                     Unnumbered& unnumbered) {
  std::vector<ItemNumber> open;
  bool full = false;
  for (const PendingContents& p : pending) {
    const std::vector<NestedItem> records = map::parse_contained(*p.bytes);
    const WorldPoint at = place_of(w.item(p.index).stored);
    open.assign(1, w.numbers()[p.index]);
    for (std::size_t k = 0; k < records.size(); ++k) {
      const NestedItem& nested = records[k];
      // A record deeper than the open containers goes into the deepest one.
      open.resize(std::min<std::size_t>(std::max<std::uint16_t>(nested.depth, 1), open.size()));
      const auto n = full ? std::nullopt : create_item(w, view, nested.item, open.back());
      if (!n) {
        full = true;
        unnumbered.note(records.size() - k, nested.item.shape, at);
        break;
      }
      if (view.info(nested.item.shape).family == family::kContainer) open.push_back(*n);
    }
  }
}

void restore_npc_belongings(World& w, const WorldData& view,
                            const std::vector<ContainedItem>& carried, Unnumbered& unnumbered) {
  ItemTree records;
  records.reserve(carried.size());
  for (const ContainedItem& c : carried) {
    records.push_back({c.slot, c.parent, c.item});
  }
  const Unmade unmade = restore_item_tree(w, view, records, npc_numbers_in(w.numbers()));
  if (unmade.records == 0) return;
  const Item* npc = find(w, unmade.root);
  unnumbered.note(unmade.records, unmade.first->item.shape,
                  npc ? place_of(npc->stored) : WorldPoint{});
}

// A mark for each fixed item, 1 where the build leaves it out.
std::vector<std::uint8_t> marks_of(const LeaveOut& leave_out, const std::vector<MapItem>& fixed) {
  std::vector<std::uint8_t> marks(fixed.size(), 0);
  if (!leave_out) return marks;
  for (const std::size_t at : leave_out(fixed)) {
    if (at < marks.size()) marks[at] = 1;
  }
  return marks;
}

}  // namespace

DataResult<World> load_map(const GameData& data, const WorldData& view, std::uint16_t map,
                           const LeaveOut& leave_out, Unnumbered* unnumbered) {
  auto read = map::build_map_items(data, map);
  if (!read) return fail(std::move(read).error());
  const MapItemLists& lists = *read;
  World w = empty_world(map);
  StoredCounts stored(data, map);
  CachedFrames frames(data, view, map, lists.fixed);
  // What the NPCs carry; nothing without an object cache.
  const std::vector<ContainedItem> carried =
      data.object_cache ? map::contained_items(*data.object_cache) : std::vector<ContainedItem>{};
  TopLevel top;
  const std::size_t room = record_room(lists, carried.size());
  top.items.reserve(room);
  top.numbers.reserve(room);

  Numbering numbering;
  Unnumbered missed;
  std::vector<PendingContents> pending;
  auto add = [&](const StoredItem& s, const Bytes* contents, auto&& adjust) {
    if (!numbering.has_room(s)) {
      missed.note(1 + (contents ? contents->size() / map::kRecordSize : 0), s.shape, place_of(s));
      return;
    }
    Item item = make_item(view, s);
    adjust(item);
    if (contents && !contents->empty())
      pending.push_back({static_cast<std::uint32_t>(top.items.size()), contents});
    top.numbers.push_back(numbering.take(item.stored));
    top.items.push_back(item);
  };
  const std::vector<std::uint8_t> left_out = marks_of(leave_out, lists.fixed);
  for (std::size_t i = 0; i < lists.fixed.size(); ++i) {
    const MapItem& m = lists.fixed[i];
    // Its stored record and its number are spent as if it were made and
    // then taken away, so the others are told from glob members and numbered
    // as before.
    if (left_out[i]) {
      stored.take(m.item);
      numbering.pass_over(m.item);
      continue;
    }
    add(frames.frame_of(view, m.item), &m.contents, [&](Item& item) {
      item.holder_class = holderclass::kFixed;
      item.from_glob = stored.take(m.item) ? 0 : 1;
    });
  }
  for (const MapItem& m : lists.nonfixed) add(m.item, &m.contents, [](Item&) {});
  for (const StoredItem& s : lists.npcs) {
    add(s, nullptr,
        [](Item& item) { item.off_map = (item.stored.flags & itemflag::kOffMapNpc) ? 1 : 0; });
  }

  adopt_records(w, std::move(top.items), std::move(top.numbers));
  set_next_number(w, numbering.next());
  read_last_anims(w, data);
  unpack_contents(w, view, pending, missed);
  if (data.object_cache) restore_npc_belongings(w, view, carried, missed);
  if (unnumbered != nullptr) *unnumbered = missed;
  // A fresh World has nothing for the renderer to catch up on.
  drain_changed(w);
  return w;
}

void leave_map(World& w) {
  for (std::uint32_t i = 0; i < w.items().size(); ++i) set_fast_area(w, i, false);
  w.animations.clear();
  w.smooth_move.present = 0;
  for (const ItemNumber n : unsaved_world_items(w)) {
    take_item_tree(w, n);
    remove_item(w, n);
  }
}

MapChoice best_map_for(MapTable::const_iterator first, MapTable::const_iterator last,
                       ItemNumber npc, MapChoice choice) {
  for (auto it = first; it != last; ++it) {
    const Item* item = find(it->second, npc);
    if (item && item->off_map < choice.off_map) choice = {item->off_map, it->first, &it->second};
  }
  return choice;
}

std::optional<std::uint16_t> find_in_maps(const MapTable* table, ItemNumber npc) {
  if (!table || npc < 2 || npc >= kFirstItemNumber) return std::nullopt;
  for (auto it = table->begin(); it != table->end(); ++it) {
    const Item* item = find(it->second, npc);
    if (!item) continue;
    return best_map_for(std::next(it), table->end(), npc, {item->off_map, it->first, &it->second})
        .map;
  }
  return std::nullopt;
}

void drop_from_combat(MapTable& table, ItemNumber actor) {
  for (auto& [map, w] : table) combat::set_in_combat(w, actor, false);
}

}  // namespace world
