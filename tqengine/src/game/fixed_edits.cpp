#include "tqengine/src/game/fixed_edits.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <compare>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "tqdata/src/flex.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/load.hpp"
#include "tqengine/src/world/trees.hpp"

namespace game::fixed_edits {

namespace {

bool outside(const Blocks& skipped, const StoredItem& s) {
  const auto block = map::block_of(s.x, s.y);
  return !block || !skipped.test(*block);
}

// The contents as a World build makes them: each record at the depth it
// lands in, marked contained, no item window open, and no link: contents
// that came from the object cache hold the slot they lay in there, which
// every save gives out afresh.
Bytes as_built(const WorldData& view, ByteView contents) {
  Bytes out;
  std::size_t open = 1;
  for (NestedItem nested : map::parse_contained(contents)) {
    const std::size_t depth = std::min<std::size_t>(std::max<std::uint16_t>(nested.depth, 1), open);
    nested.item.flags = itemflag::without_window(nested.item.flags | itemflag::kContained);
    nested.item.link = 0;
    const ItemRecord record = map::pack_contained_record(nested.item, depth);
    out.insert(out.end(), record.begin(), record.end());
    open = depth + (view.info(nested.item.shape).family == family::kContainer ? 1 : 0);
  }
  return out;
}

// A record's fields as two builds are compared: all but the NPC word and
// the open-window bit.
using Fields = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::uint32_t, std::uint32_t,
                          std::uint16_t, std::uint16_t, std::uint16_t, std::uint8_t, std::uint8_t>;

Fields fields_of(const StoredItem& s) {
  return {s.x,       s.y,    s.z,         s.shape,    s.frame, itemflag::without_window(s.flags),
          s.quality, s.link, s.npc_array, s.map_array};
}

// An item as two builds are compared: its fields and its contents as built.
// The frame of a shape that animates counts too: a load that built it at
// FIXED.DAT's frame would lose the moment it was saved at.
struct Look {
  Fields fields;
  Bytes contents;

  auto operator<=>(const Look&) const = default;
};

Look look_of(const StoredItem& s, Bytes contents) { return {fields_of(s), std::move(contents)}; }

bool lies_fixed(const Item& it) {
  return it.holder_class == holderclass::kFixed && !it.removed && it.holder.kind == holder::kWorld;
}

// The map's fixed items as FIXED.DAT builds them, globs expanded; none when
// the entry is missing or its globs expand past a map (no World is built).
std::vector<MapItem> built_items(const GameData& data, std::uint16_t map) {
  const auto entry = flex::entry(data.fixed, map);
  if (!entry) return {};
  auto expanded = map::expand_globs(*entry, data.globs, data.shape_info);
  return expanded ? std::move(expanded).value() : std::vector<MapItem>{};
}

// What a laying could not make: how many items, and the shape of the first.
struct Missed {
  std::uint64_t items = 0;
  std::uint32_t shape = 0;
};

// Makes a lying item anew as a fixed item, its contents inside it as a World
// build nests them; returns what found no number.
Missed lay(World& w, const WorldData& view, const MapItem& m) {
  StoredItem s = m.item;
  s.npc = 0;
  const std::vector<NestedItem> contents = map::parse_contained(m.contents);
  const auto n = world::add_item(w, view, s, true);
  if (!n) return {1 + contents.size(), s.shape};  // every number is taken
  world::set_holder_class(w, *world::index_of(w, *n), holderclass::kFixed);
  std::vector<ItemNumber> open{*n};
  for (std::size_t k = 0; k < contents.size(); ++k) {
    const NestedItem& nested = contents[k];
    open.resize(std::min<std::size_t>(std::max<std::uint16_t>(nested.depth, 1), open.size()));
    const auto made = world::create_item(w, view, nested.item, open.back());
    if (!made) return {contents.size() - k, nested.item.shape};
    if (view.info(nested.item.shape).family == family::kContainer) open.push_back(*made);
  }
  return {};
}

// The item with its whole tree, whatever holds what: the depth of each
// record says which record before it holds it. Deeper than a holder chain
// may go is left out.
MapItem loose_tree(const World& w, const ContentsMap& held, ItemNumber top) {
  constexpr std::uint32_t kMaxDepth = 64;
  const std::uint32_t root = *world::index_of(w, top);
  MapItem out{w.item(root).stored, {}};
  out.item.flags = itemflag::without_window(out.item.flags);
  out.item.npc = 0;
  struct Entry {
    std::uint32_t index;
    std::uint32_t depth;
  };
  std::vector<Entry> stack;
  const auto push_contents = [&](std::uint32_t at, std::uint32_t depth) {
    const auto found = held.find(w.numbers()[at]);
    if (found == held.end() || depth > kMaxDepth) return;
    for (auto it = found->second.rbegin(); it != found->second.rend(); ++it)
      stack.push_back({*it, depth});
  };
  push_contents(root, 1);
  // A loop of holders comes back to the top; the budget ends anything else.
  std::size_t budget = w.items().size();
  while (!stack.empty() && budget > 0) {
    const Entry e = stack.back();
    stack.pop_back();
    if (e.index == root) continue;
    --budget;
    StoredItem s = w.item(e.index).stored;
    s.flags = itemflag::without_window(s.flags | itemflag::kContained);
    const ItemRecord record = map::pack_contained_record(s, e.depth);
    out.contents.insert(out.contents.end(), record.begin(), record.end());
    push_contents(e.index, e.depth + 1);
  }
  return out;
}

// Makes a loose item anew as a non-fixed item lying on the map, its tree
// nested by the records' depths whatever the holders' families; returns
// what found no number.
Missed lay_loose(World& w, const WorldData& view, const MapItem& m) {
  const std::vector<NestedItem> contents = map::parse_contained(m.contents);
  const auto n = world::add_item(w, view, m.item, true);
  if (!n) return {1 + contents.size(), m.item.shape};  // every number is taken
  std::vector<ItemNumber> open{*n};
  for (std::size_t k = 0; k < contents.size(); ++k) {
    const NestedItem& nested = contents[k];
    open.resize(std::min<std::size_t>(std::max<std::uint16_t>(nested.depth, 1), open.size()));
    const auto made = world::create_item(w, view, nested.item, open.back());
    if (!made) return {contents.size() - k, nested.item.shape};
    open.push_back(*made);
  }
  return {};
}

// Where the gone records are among the fixed records lying outside the
// skipped blocks, given in record order: each takes the first record of its
// fields that no gone record before it took. In the order of the gone list.
std::vector<std::size_t> gone_places(const std::vector<StoredItem>& records,
                                     const std::vector<StoredItem>& gone, const Blocks& skipped) {
  // By their fields, the first in record order last, so that it is taken
  // first.
  std::map<Fields, std::vector<std::size_t>> lying;
  for (std::size_t i = records.size(); i-- > 0;) {
    if (outside(skipped, records[i])) lying[fields_of(records[i])].push_back(i);
  }
  std::vector<std::size_t> places;
  for (const StoredItem& s : gone) {
    if (!outside(skipped, s)) continue;
    const auto found = lying.find(fields_of(s));
    if (found == lying.end() || found->second.empty()) continue;
    places.push_back(found->second.back());
    found->second.pop_back();
  }
  return places;
}

// Lays the lying items outside the skipped blocks and the loose items.
Unlaid lay_edits(World& w, const WorldData& view, const MapFixedEdits& edits,
                 const Blocks& skipped) {
  Unlaid out;
  const auto note = [&out](const MapItem& m, Missed missed) {
    if (missed.items == 0) return;
    if (out.items == 0) {
      out.first = m.item;
      out.first.shape = missed.shape;
    }
    out.items += missed.items;
  };
  for (const MapItem& m : edits.lying) {
    if (outside(skipped, m.item)) note(m, lay(w, view, m));
  }
  // Loose items come from maps the object cache does not name: no block of
  // theirs is skipped.
  for (const MapItem& m : edits.loose) note(m, lay_loose(w, view, m));
  return out;
}

}  // namespace

Blocks cached_blocks(ByteView cache, ByteView index, std::uint16_t map) {
  const auto cached = map::cached_items(cache, index);
  if (!cached || cached->map != map) return {};
  return cached->cached_blocks;
}

Blocks cached_blocks(const GameData& data, std::uint16_t map) {
  if (!data.object_cache || !data.cache_index) return {};
  return cached_blocks(*data.object_cache, *data.cache_index, map);
}

MapFixedEdits differences(const GameData& data, const WorldData& view, const World& w,
                          const Blocks& skipped) {
  const std::vector<MapItem> built = built_items(data, w.map());
  // Each look of the build with the positions in `built` that have it,
  // matched off against the World's items one by one.
  std::map<Look, std::vector<std::size_t>> unmatched;
  for (std::size_t i = built.size(); i-- > 0;) {
    if (!outside(skipped, built[i].item)) continue;
    unmatched[look_of(built[i].item, as_built(view, built[i].contents))].push_back(i);
  }
  MapFixedEdits out;
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    const Item& it = w.item(i);
    if (!lies_fixed(it) || !outside(skipped, it.stored)) continue;
    Bytes contents = as_built(view, world::save_tree_of(w, w.numbers()[i]));
    const auto found = unmatched.find(look_of(it.stored, contents));
    if (found != unmatched.end() && !found->second.empty()) {
      found->second.pop_back();
      continue;
    }
    StoredItem s = it.stored;
    s.flags = itemflag::without_window(s.flags);
    s.npc = 0;
    out.lying.push_back({s, std::move(contents)});
  }
  std::vector<std::size_t> gone;
  for (const auto& [look, positions] : unmatched)
    gone.insert(gone.end(), positions.begin(), positions.end());
  std::sort(gone.begin(), gone.end());
  for (const std::size_t i : gone) out.gone.push_back(built[i].item);
  return out;
}

namespace {

std::string left_out_line(std::uint16_t map, std::uint64_t items, std::string_view source,
                          std::uint32_t shape, WorldPoint at) {
  if (items == 0) return {};
  return fmt::format(
      "map {}: {} {} of {} found no item number and {} left out, the first of them with shape {} "
      "at ({}, {}, {})",
      map, items, items == 1 ? "item" : "items", source, items == 1 ? "is" : "are", shape, at.x,
      at.y, at.z);
}

}  // namespace

std::string unlaid_line(std::uint16_t map, const Unlaid& unlaid) {
  const StoredItem& s = unlaid.first;
  return left_out_line(map, unlaid.items, "the side file", s.shape, {s.x, s.y, s.z});
}

std::string unnumbered_line(std::uint16_t map, const world::Unnumbered& unnumbered, bool saved) {
  return left_out_line(map, unnumbered.items, saved ? "the saved game" : "the game's map files",
                       unnumbered.shape, unnumbered.at);
}

std::vector<std::string> left_out_lines(std::uint16_t map, const LeftOut& left_out) {
  std::vector<std::string> lines;
  for (std::string line : {unnumbered_line(map, left_out.map_files, left_out.saved),
                           unlaid_line(map, left_out.side_file)}) {
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

void say_unlaid(const Game& g, std::uint16_t map, const Unlaid& unlaid) {
  if (unlaid.items != 0) print_line(g, unlaid_line(map, unlaid));
}

void say_left_out(const Game& g, std::uint16_t map, const LeftOut& left_out) {
  for (const std::string& line : left_out_lines(map, left_out)) print_line(g, line);
}

Unlaid apply(World& w, const WorldData& view, const MapFixedEdits& edits, const Blocks& skipped) {
  std::vector<StoredItem> records;
  std::vector<ItemNumber> numbers;
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    if (!lies_fixed(w.item(i))) continue;
    records.push_back(w.item(i).stored);
    numbers.push_back(w.numbers()[i]);
  }
  for (const std::size_t at : gone_places(records, edits.gone, skipped)) {
    world::take_item_tree(w, numbers[at]);
    world::remove_item(w, numbers[at]);
  }
  return lay_edits(w, view, edits, skipped);
}

Unlaid apply_pending(FixedEdits& f, const GameData& data, const WorldData& view, World& w) {
  auto node = f.pending.extract(w.map());
  if (node.empty()) return {};
  return apply(w, view, node.mapped(), cached_blocks(data, w.map()));
}

DataResult<World> build_world(FixedEdits* f, const GameData& data, const WorldData& view,
                              std::uint16_t map, LeftOut* left_out) {
  using Node = decltype(FixedEdits::pending)::node_type;
  world::Unnumbered* unnumbered = left_out != nullptr ? &left_out->map_files : nullptr;
  Node node = f != nullptr ? f->pending.extract(map) : Node{};
  const Blocks skipped = cached_blocks(data, map);
  // Only a save has a clock; a new game's cache is the game's own files.
  if (left_out != nullptr) left_out->saved = data.clock && (!node.empty() || skipped.any());
  if (node.empty()) return world::load_map(data, view, map, {}, unnumbered);
  const MapFixedEdits& edits = node.mapped();
  auto loaded = world::load_map(
      data, view, map,
      [&](const std::vector<MapItem>& fixed) {
        std::vector<StoredItem> records;
        records.reserve(fixed.size());
        for (const MapItem& m : fixed) records.push_back(m.item);
        return gone_places(records, edits.gone, skipped);
      },
      unnumbered);
  if (!loaded) {
    // Kept for a build that reads.
    f->pending.insert(std::move(node));
    return loaded;
  }
  const Unlaid missed = lay_edits(*loaded, view, edits, skipped);
  if (left_out != nullptr) left_out->side_file = missed;
  return loaded;
}

FixedEdits for_save(const Game& g, std::span<const std::uint16_t> left_out,
                    const LooseItems& loose) {
  FixedEdits out;
  for (const auto& [map, edits] : g.fixed_edits.pending) {
    if (map != g.world.map() && !g.maps.left.contains(map)) out.pending.emplace(map, edits);
  }
  const auto take = [&](const World& w, const Blocks& skipped) {
    MapFixedEdits edits = differences(*g.data, *g.world_data, w, skipped);
    if (!edits.empty()) out.pending[w.map()] = std::move(edits);
    const auto found = loose.find(w.map());
    if (found == loose.end() || found->second.empty()) return;
    const ContentsMap held = world::contents_index(w.items());
    std::vector<MapItem>& list = out.pending[w.map()].loose;
    for (const ItemNumber n : found->second) {
      if (world::index_of(w, n)) list.push_back(loose_tree(w, held, n));
    }
  };
  for (const auto& [map, w] : g.maps.left) take(w, Blocks{});
  Blocks cached;
  cached.set();
  for (const std::uint16_t b : left_out) {
    if (b < cached.size()) cached.reset(b);
  }
  take(g.world, cached);
  return out;
}

}  // namespace game::fixed_edits
