#pragma once
// The World: the items of one map while that map is in play or remembered.
//
// Reading a World: its records and indexes are const accessors named as the
// parts they return (w.items()[i], w.item(i), w.cells(), w.changed(),
// w.generation(), ...) and the queries below (world::index_of, world::find);
// nothing is copied on a read.
//
// Changing a World: the records, the number table, the cell index, the
// contents index, the egg and animated lists, the changed list, the sequence
// counters and the free-number search move only through the operations of
// namespace world declared here, which keep them in step; the moves, the
// map load and the game build on those. The game's working state beside the
// records (the actors' state and animations, the ethereal stack, the random
// generator, ...) is plain members that the game reads and writes itself;
// an actor's state goes through the operations on its record below, which
// keep only actors that have some.
//
// Items are never taken out of the record list: a removed item stays as a
// tombstone whose number no longer resolves, so record indices are stable
// and every index-keyed structure (cells, eggs, animated set, changed flags,
// contents) stays valid for the life of the World. Each number is filed
// once: only an NPC (1 to 255) comes back, into its own tombstone's record,
// so a World never holds more records than there are numbers.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tqdata/src/map.hpp"
#include "tqengine/src/world/actors.hpp"
#include "tqengine/src/world/anim_list.hpp"
#include "tqengine/src/world/cells.hpp"
#include "tqengine/src/world/contents_index.hpp"
#include "tqengine/src/world/ethereal.hpp"
#include "tqengine/src/world/item.hpp"
#include "tqengine/src/world/numbers.hpp"
#include "tqengine/src/world/random.hpp"

class WorldData;

namespace world {
struct Edit;  // the World's operations' one way in; defined beside them
}  // namespace world

// The records of a World's items and everything kept in step with them.
class WorldItems {
 public:
  // A record's position is its index.
  const std::vector<Item>& items() const { return items_; }
  const Item& item(std::uint32_t index) const { return items_[index]; }
  // Parallel to items().
  const std::vector<ItemNumber>& numbers() const { return numbers_; }
  const NumberMap& number_map() const { return number_map_; }
  const CellIndex& cells() const { return cells_; }
  // Live items directly inside each container.
  const ContentsIndex& contents() const { return contents_; }
  // Eggs not of the glob family as they were filed, in record order (the
  // order of insertion); a record that stops being an egg stays listed.
  std::span<const std::uint32_t> eggs() const { return eggs_; }
  // Changed since the renderer last drained the list, each once.
  std::span<const std::uint32_t> changed() const { return changed_; }
  // Parallel to items(): 1 while the record is in changed().
  const std::vector<std::uint8_t>& changed_flags() const { return changed_flags_; }
  // The animated set as record indices, ascending, walked by the scenery
  // step every tick. A record joins or leaves the set's bits at once however
  // many are in it; the list is made again from the bits on the first read
  // after a change, which most ticks do not see. A walk over the list stays
  // valid through changes until the next read.
  const std::vector<std::uint32_t>& animated() const;
  std::uint64_t generation() const { return generation_; }
  std::uint16_t map() const { return map_; }
  // The last sequence numbers given below and above the loaded range.
  std::int32_t seq_low() const { return seq_low_; }
  std::int32_t seq_high() const { return seq_high_; }
  // Where the free-number search starts.
  ItemNumber next_number() const { return next_number_; }

 private:
  friend struct world::Edit;

  std::vector<Item> items_;
  std::vector<ItemNumber> numbers_;
  std::vector<std::uint32_t> eggs_;
  std::vector<std::uint32_t> changed_;
  std::vector<std::uint8_t> changed_flags_;
  NumberMap number_map_;
  CellIndex cells_;
  ContentsIndex contents_;
  std::vector<std::uint64_t> animated_;  // bit i of word i / 64: record i
  mutable std::vector<std::uint32_t> animated_list_;
  mutable bool animated_stale_ = false;
  std::uint64_t generation_ = 0;
  std::int32_t seq_low_ = -1;
  std::int32_t seq_high_ = 0;
  std::uint16_t map_ = 0;
  ItemNumber next_number_ = kFirstItemNumber;
};

struct World : WorldItems {
  // One record per actor that has state, by ascending number.
  std::map<ItemNumber, ActorState> actors;
  // The running animations in start order, at most one per actor.
  AnimationList animations;
  EtherealStack ethereal;  // items scripts took out of their place
  // What the animation steps leave for the game's tick to drain, in the
  // order the steps made them. Sounds, triggers, deaths and unsupported
  // actors are filed through step_output, each entry once until drained;
  // a pid comes only from a step pass, once per running animation.
  std::vector<StepSound> step_sounds;
  std::vector<SpecialStep> special_steps;
  std::vector<ItemNumber> death_queue;       // actors whose death action ended
  std::vector<std::uint16_t> finished_pids;  // script processes to finish with 0
  std::vector<Unsupported> unsupported;      // handed out by each step pass
  StepListIndex step_index;                  // where the filed entries stand
  std::int32_t fast_half_sum = 7;            // fast area half size along x + y, in 512-unit blocks
  std::int32_t fast_half_diff = 3;           // along x - y
  SmoothMove smooth_move;
  XorShift32 rng;
  // 1 while the player's climbing setting is classic: the Avatar then steps
  // only onto walkable items. The player shell keeps it up to date.
  std::uint8_t classic_climbing = 0;
  // 1 once the map has been the current one; a World fresh from its map
  // data is entered for the first time.
  std::uint8_t visited = 0;
  // What the World's walks have cost so far, in quarters of a plain script
  // instruction's time (world::kCellWork, world::kContentsWork): the
  // searches, the collision tests, the walks through contents. A script
  // call's walks are charged to the script (the game's host reads this).
  // Counted by walks over a const World, on the one thread that owns it.
  mutable std::uint64_t walked = 0;
};

namespace world {

// The cost of looking at a cell or at one entry of a cell's list, in
// quarters of a plain instruction's time, and of an item of a container's
// contents, which the walks through contents look at closer.
inline constexpr std::uint64_t kCellWork = 1;
inline constexpr std::uint64_t kContentsWork = 8;

// An empty World of a map, with a fresh generation and its generator seeded.
World empty_world(std::uint16_t map);
// Draws the next value of the process-wide generation counter (first 1).
std::uint64_t next_generation();

// The record index of a number, none when absent or removed.
inline std::optional<std::uint32_t> index_of(const World& w, ItemNumber n) {
  const std::uint32_t i = w.number_map().raw(n);
  if (i == NumberMap::kNone || w.items()[i].removed) return std::nullopt;
  return i;
}
// The live record of a number, or null.
inline const Item* find(const World& w, ItemNumber n) {
  const auto i = index_of(w, n);
  return i ? &w.items()[*i] : nullptr;
}
std::optional<StoredItem> stored_record(const World& w, ItemNumber n);
// Asks for the record's lines ahead of a walk that reads records scattered
// over the World's, so that their loads overlap; a record may cross into a
// second cache line.
inline void ask_for_record(const World& w, std::uint32_t index) {
  const auto* record = reinterpret_cast<const char*>(&w.items()[index]);
  __builtin_prefetch(record);
  __builtin_prefetch(record + sizeof(Item) - 1);
}

// The actor's state record, or null when it has none.
inline const ActorState* find_actor(const World& w, ItemNumber n) {
  const auto found = w.actors.find(n);
  return found == w.actors.end() ? nullptr : &found->second;
}
// A copy of the actor's state record; an empty one when it has none.
ActorState actor_state(const World& w, ItemNumber n);
// Changes the actor's state record, an empty one when it has none; a record
// left with nothing in it goes.
template <class Change>
void change_actor(World& w, ItemNumber n, Change&& change) {
  const auto found = w.actors.find(n);
  if (found == w.actors.end()) {
    ActorState fresh;
    change(fresh);
    if (!fresh.empty()) w.actors.emplace(n, std::move(fresh));
    return;
  }
  change(found->second);
  if (found->second.empty()) w.actors.erase(found);
}
// Drops everything the World keeps about the actor: its state record and its
// animation. Whatever ends an actor's state in a World comes here.
void forget_actor(World& w, ItemNumber n);
// Gives the actor in `to` what of its state `from` (its record in the World
// it comes from) goes along to another World: its combat mode. Its targets
// there stay those `to` holds (none when it enters combat there); the rest
// of its state stays behind.
void carry_actor(const ActorState& from, World& to, ItemNumber n);

// Files a new item under the given number, lying in the world; returns its
// record index.
std::uint32_t insert_item(World& w, const WorldData& data, const StoredItem& s, ItemNumber n,
                          bool on_map);
// Files a new item under the given number inside the container, off the
// map, with sequence 0: not in the cells, the eggs or the animated set.
// Returns its record index.
std::uint32_t insert_contained(World& w, const WorldData& data, const StoredItem& s, ItemNumber n,
                               ItemNumber container);
// Takes the records of a freshly loaded map into a World that has none. They
// keep their holders and state bytes, get sequence numbers 0, 1, 2, ... in
// record order (seq_high becomes their count), are filed in every index and
// are not marked changed. `numbers` runs parallel to `items`.
void adopt_records(World& w, std::vector<Item> items, std::vector<ItemNumber> numbers);

// Room for `extra` more records in every per-record list, its memory touched
// now, so that the World grows into it without moving its lists or faulting
// pages in.
void reserve_records(World& w, std::size_t extra);

// The next free number from `next_number`, or none when every number from
// 256 to 65535 is taken. Advances `next_number` past the number given.
std::optional<ItemNumber> take_free_number(World& w);
// Where the next free-number search starts (numbers below 256 start at 256).
void set_next_number(World& w, ItemNumber n);
// A new item under the next free number; none (and nothing added) when the
// number space is exhausted.
std::optional<ItemNumber> add_item(World& w, const WorldData& data, const StoredItem& s,
                                   bool on_map);
void replace_record(World& w, const WorldData& data, std::uint32_t index, const StoredItem& s);
void set_record_of(World& w, const WorldData& data, ItemNumber n, const StoredItem& s);
// Sets the frame alone, the record's drawable byte following it, and marks
// the record changed: the animation step, which moves nothing.
void set_frame(World& w, const WorldData& data, std::uint32_t index, std::uint32_t frame);
void remove_item(World& w, ItemNumber n);
// Brings a removed NPC (1 to 255, fixed identities) back under its number as
// a fresh record lying in the world with the given fields, in its
// tombstone's place: it keeps its record index (and so its place in index
// order) and takes a new sequence number, as an item entering the world
// does. The World takes a new generation, since the record now shows
// another item. False (nothing done) for any other number or one that is
// not removed.
bool revive_npc(World& w, const WorldData& data, ItemNumber n, const StoredItem& s);

void mark_changed(World& w, std::uint32_t index);
// The changed list in marking order, every record unmarked: what the
// renderer redraws since it last asked.
std::vector<std::uint32_t> drain_changed(World& w);
// The same into `into`, whose room the World keeps for its next list, so
// that a renderer draining every frame allocates nothing.
void drain_changed(World& w, std::vector<std::uint32_t>& into);
// Takes a record out of the animated set (its shape no longer animates).
void forget_animated(World& w, std::uint32_t index);
// Gives the record a sequence number after (flags 0x0002 or 0x0080) or
// before everything loaded.
void renew_sequence(World& w, std::uint32_t index);
// Changes an item's holder, keeping the cell and contents indexes in step.
// Every holder change goes through here.
void set_holder(World& w, std::uint32_t index, ItemHolder holder);

// State bytes of a record that no index depends on; nothing is marked
// changed.
void set_sequence(World& w, std::uint32_t index, std::int32_t sequence);
void set_off_map_byte(World& w, std::uint32_t index, bool off_map);
void set_fast_area(World& w, std::uint32_t index, bool inside);
void set_hatched(World& w, std::uint32_t index, bool hatched);
void set_holder_class(World& w, std::uint32_t index, std::uint8_t holder_class);
void set_event_mark(World& w, std::uint32_t index, bool marked);

bool in_fast_area(const World& w, std::int32_t x, std::int32_t y);
bool meets_box(const World& w, std::uint32_t index, const WorldBox& box);

NumberMap number_map_of(std::span<const ItemNumber> numbers, std::uint32_t first_index);
std::map<ItemNumber, ItemNumber> parent_map(std::span<const ContainedItem> items);
std::map<ItemNumber, ItemNumber> identity_map(std::span<const ItemNumber> numbers);

}  // namespace world
