#pragma once
// The World: the items of one map while that map is in play or remembered.
//
// Items are never taken out of the record list: a removed item stays as a
// tombstone whose number no longer resolves, so record indices are stable
// and every index-keyed structure (cells, eggs, animated set, changed flags,
// contents) stays valid for the life of the World.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "tqdata/src/map.hpp"
#include "tqengine/src/combat/combat.hpp"
#include "tqengine/src/world/actors.hpp"
#include "tqengine/src/world/cells.hpp"
#include "tqengine/src/world/contents_index.hpp"
#include "tqengine/src/world/item.hpp"
#include "tqengine/src/world/numbers.hpp"
#include "tqengine/src/world/random.hpp"

class WorldData;

struct World {
  std::vector<Item> items;                  // a record's position is its index
  std::vector<ItemNumber> numbers;          // parallel to items
  std::vector<std::uint32_t> eggs;          // eggs not of the glob family, in insertion order
  std::vector<std::uint32_t> changed;       // changed since the renderer last drained it, each once
  std::vector<std::uint8_t> changed_flags;  // 1 while the record is in `changed`
  std::vector<ActorAnimation> animations;
  // Work the game fills and drains within its tick.
  std::vector<StepSound> step_sounds;
  std::vector<SpecialStep> special_steps;
  std::vector<UnsupportedStep> unsupported;
  std::vector<ItemNumber> death_queue;
  std::vector<ItemNumber> finished_pids;  // processes to finish, their waiters released
  std::vector<ItemNumber> ethereal;       // items scripts took out of their place, top last
  NumberMap number_map;
  CellIndex cells;
  CombatMap combat;
  std::map<ItemNumber, ActorOverlay> overlays;
  std::map<ItemNumber, std::uint32_t> blocked_counts;
  std::map<ItemNumber, std::uint16_t> last_anim;
  std::map<ItemNumber, std::uint16_t> last_dir;
  std::set<ItemNumber> half_toggles;
  std::set<std::uint32_t> animated;  // record indices, walked by the scenery step
  std::uint64_t generation = 0;
  std::int32_t fast_half_sum = 7;   // fast area half size along x + y, in 512-unit blocks
  std::int32_t fast_half_diff = 3;  // along x - y
  SmoothMove smooth_move;
  XorShift32 rng;
  std::int32_t seq_low = -1;
  std::int32_t seq_high = 0;
  std::uint16_t map = 0;
  ItemNumber next_number = kFirstItemNumber;  // where the free-number search starts
  std::uint8_t classic_climbing = 0;
  // Live items directly inside each container; kept by every holder change.
  ContentsIndex contents;
};

namespace world {

// An empty World of a map, with a fresh generation and its generator seeded.
World empty_world(std::uint16_t map);
// Draws the next value of the process-wide generation counter (first 1).
std::uint64_t next_generation();

// The record index of a number, none when absent or removed.
inline std::optional<std::uint32_t> index_of(const World& w, ItemNumber n) {
  const std::uint32_t i = w.number_map.raw(n);
  if (i == NumberMap::kNone || w.items[i].removed) return std::nullopt;
  return i;
}
// The live record of a number, or null.
inline const Item* find(const World& w, ItemNumber n) {
  const auto i = index_of(w, n);
  return i ? &w.items[*i] : nullptr;
}
std::optional<StoredItem> stored_record(const World& w, ItemNumber n);

// Files a new item under the given number, lying in the world; returns its
// record index.
std::uint32_t insert_item(World& w, const WorldData& data, const StoredItem& s, ItemNumber n,
                          bool on_map);
// The next free number from `next_number`, or none when every number from
// 256 to 65535 is taken. Advances `next_number` past the number given.
std::optional<ItemNumber> take_free_number(World& w);
// A new item under the next free number; none (and nothing added) when the
// number space is exhausted.
std::optional<ItemNumber> add_item(World& w, const WorldData& data, const StoredItem& s,
                                   bool on_map);
void replace_record(World& w, const WorldData& data, std::uint32_t index, const StoredItem& s);
void set_record_of(World& w, const WorldData& data, ItemNumber n, const StoredItem& s);
void remove_item(World& w, ItemNumber n);

void file_in_cells(World& w, std::uint32_t index);
void mark_changed(World& w, std::uint32_t index);
// Gives the record a sequence number after (flags 0x0002 or 0x0080) or
// before everything loaded.
void renew_sequence(World& w, std::uint32_t index);
// Changes an item's holder, keeping the contents index in step. Every holder
// change goes through here.
void set_holder(World& w, std::uint32_t index, ItemHolder holder);
// Builds the contents index afresh from the records, for code that sets
// holders directly (a map load that appends whole records).
void rebuild_contents(World& w);

bool in_fast_area(const World& w, std::int32_t x, std::int32_t y);
// The item's box moved to its outermost container's position.
std::optional<WorldBox> box_in_world(const World& w, ItemNumber n);
bool meets_box(const World& w, std::uint32_t index, const WorldBox& box);

NumberMap number_map_of(std::span<const ItemNumber> numbers, std::uint32_t first_index);
std::map<ItemNumber, ItemNumber> parent_map(std::span<const ContainedItem> items);
std::map<ItemNumber, ItemNumber> identity_map(std::span<const ItemNumber> numbers);

}  // namespace world
