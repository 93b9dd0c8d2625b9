#pragma once
// The game's world as the usecode machine sees it: operations that the game
// lends for one call into the machine (a scheduler step, an event started
// by the player, a detached intrinsic call). Scripts hold item numbers,
// never the World; they reach it only through these operations.
//
// The operations beyond the first few answer as a host without a world
// would (none, false, 0, nothing changed), so that small hosts made for
// tests and tools need to give only what they use.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqdata/src/map.hpp"
#include "tqdata/src/npc.hpp"
#include "tqengine/src/world/item.hpp"
#include "tqengine/src/world/point.hpp"

// Where `pop_ethereal` puts the item: kind 0 back where it was, 1 into the
// world at the point, anything else into the container.
struct EtherealDestination {
  std::uint16_t kind = 0;
  std::uint16_t container = 0;
  WorldPoint point{};
};

// One frame entry of an animation as scripts read it.
struct HostAnimFrame {
  std::uint32_t word = 0;   // the entry's first four bytes
  bool flag = false;        // bit 5 of its fifth byte
  std::uint32_t count = 0;  // frames of the direction

  bool operator==(const HostAnimFrame&) const = default;
};

// What `move_item` saw: the touching items before and after the move.
struct MoveReport {
  std::vector<std::uint16_t> before;
  std::vector<std::uint16_t> after;
  bool placed = false;

  bool operator==(const MoveReport&) const = default;
};

// The family in a shape's type-flag word (bits 12 to 15).
constexpr std::uint8_t type_family(std::uint64_t type_flags) {
  return static_cast<std::uint8_t>((type_flags >> 12) & 0x0F);
}
// Items of this family carry a class number in their quality.
inline constexpr std::uint8_t kClassFamily = 4;

// What `move_up` did: whether the item moved the whole amount, and the
// items it carried down that stayed behind without support.
struct RaiseReport {
  bool moved = false;
  std::vector<std::uint16_t> left_behind;

  bool operator==(const RaiseReport&) const = default;
};

struct CreatedActor {
  bool created = false;
  std::uint8_t dexterity = 0;
};

// What `actor_anim_start` did: whether the animation started and how many
// ticks it plays (an inert actor reports a start of 0 ticks).
struct AnimOutcome {
  bool started = false;
  std::uint32_t ticks = 0;

  bool operator==(const AnimOutcome&) const = default;
};

class UsecodeHost {
 public:
  virtual ~UsecodeHost() = default;
  // The item's record, wherever the game finds it; none when it has none.
  virtual std::optional<StoredItem> item_record(std::uint16_t item) = 0;
  // Writes the item's record back; nothing for an item the game lacks.
  virtual void set_item_record(std::uint16_t item, const StoredItem& record) = 0;
  // The shape's type-flag word, 0 past the table; the family is in bits 12 to 15.
  virtual std::uint64_t type_flags(std::uint32_t shape) = 0;
  // The items of the square x - range .. x + range by y - range .. y + range
  // in search order, each followed by its contents when asked.
  virtual std::vector<std::uint16_t> actor_search(std::int32_t x, std::int32_t y,
                                                  std::int32_t range, bool with_contents) = 0;
  // The items resting on the item's top (above) and those it rests on (below).
  virtual std::vector<std::uint16_t> items_touching(std::uint16_t item, bool above, bool below) = 0;
  // The items directly inside the container, in record order.
  virtual std::vector<std::uint16_t> contents(std::uint16_t container) = 0;
  // The item's holder kind and parent; both 0 when the item is not in the
  // current World. Kind 1 means it lies inside the container `parent`.
  virtual ItemHolder container_of(std::uint16_t item) = 0;
  // The last container found by asking `container_of` from the item up, at
  // most 32 times and only while it reports kind 1; none for an item that
  // lies in no container.
  std::optional<std::uint16_t> outermost_container(std::uint16_t item);

  // --- Items: create, destroy, search, weigh, move ---
  // Item 1 is never destroyed.
  virtual void destroy_item(std::uint16_t) {}
  // The new item's number; 0 when no number is free.
  virtual std::uint16_t create_item(const StoredItem&, bool /*in_world*/) { return 0; }
  virtual std::uint32_t shape_frame_count(std::uint32_t) { return 0; }
  virtual std::vector<std::uint16_t> items_in_area(std::int32_t, std::int32_t, std::int32_t) {
    return {};
  }
  virtual RaiseReport move_up(std::uint16_t, std::int32_t) { return {}; }
  virtual std::uint32_t weight_on_top(std::uint16_t) { return 0; }
  virtual std::vector<std::uint16_t> items_on_top(std::uint16_t) { return {}; }
  virtual std::uint16_t current_map() { return 0; }
  virtual bool item_on_map(std::uint16_t) { return false; }
  virtual std::optional<std::uint16_t> item_map(std::uint16_t) { return std::nullopt; }
  virtual void remove_item_from_map(std::uint16_t, bool) {}
  virtual std::uint32_t total_weight(std::uint16_t) { return 0; }
  virtual std::optional<MoveReport> move_item(std::uint16_t, WorldPoint, bool /*undo*/) {
    return std::nullopt;
  }
  virtual bool fits_in_container(std::uint16_t, std::uint16_t, bool) { return false; }
  virtual bool can_reach(std::uint16_t, std::uint16_t, std::int32_t) { return false; }
  virtual std::optional<std::int32_t> item_range(std::uint16_t, std::uint16_t) {
    return std::nullopt;
  }
  // 2 for an item not in the current World; else marks it and gives 0 for a
  // dead NPC, 1 for everything else.
  virtual std::uint8_t event_item(std::uint16_t) { return 2; }
  virtual bool in_fast_area(std::int32_t, std::int32_t) { return false; }
  virtual bool equip(std::uint16_t /*holder*/, std::uint16_t /*item*/) { return false; }
  virtual void set_item_position(std::uint16_t, WorldPoint) {}
  virtual bool fits_at(std::uint32_t, WorldPoint) { return false; }
  virtual bool fits_at_point(std::uint32_t /*shape*/, WorldPoint, std::uint8_t /*flags*/,
                             bool /*ignore*/, std::uint16_t /*ignored*/) {
    return false;
  }

  // --- The ethereal stack ---
  virtual void push_ethereal(std::uint16_t) {}
  virtual std::optional<std::uint16_t> ethereal_top() { return std::nullopt; }
  virtual std::optional<std::uint16_t> pop_ethereal(const EtherealDestination&) {
    return std::nullopt;
  }

  // --- Actors, combat and NPC statistics ---
  virtual CreatedActor create_actor(std::uint16_t, std::uint32_t, std::uint32_t) { return {}; }
  virtual std::uint16_t actor_dir(std::uint16_t) { return 4; }
  virtual std::optional<HostAnimFrame> anim_frame(std::uint32_t, std::uint32_t, std::uint32_t,
                                                  std::uint32_t) {
    return std::nullopt;
  }
  virtual bool in_combat(std::uint16_t) { return false; }
  virtual void set_in_combat(std::uint16_t, bool) {}
  virtual std::uint16_t target_of(std::uint16_t) { return 0; }
  virtual void set_target(std::uint16_t, std::uint16_t) {}
  virtual bool enemies_near(std::uint16_t, std::int32_t) { return false; }
  virtual bool actor_busy(std::uint16_t) { return false; }
  virtual std::uint16_t anim_of(std::uint16_t) { return 2; }
  virtual std::optional<NpcStats> npc_stats(std::uint16_t) { return std::nullopt; }
  virtual void set_npc_stats(std::uint16_t, const NpcStats&) {}
  virtual std::uint8_t npc_dead(std::uint16_t) { return 2; }
  virtual void reset_item(std::uint16_t) {}
  virtual AnimOutcome actor_anim_start(std::uint16_t, std::uint32_t, std::uint32_t) { return {}; }
  virtual void set_anim_pid(std::uint16_t, std::uint16_t) {}

  // --- Cost ---
  // How many records and cells the operations looked at since this was last
  // asked: what a call's searches and walks cost, charged to the script.
  virtual std::uint64_t take_work() { return 0; }
};

inline std::optional<std::uint16_t> UsecodeHost::outermost_container(std::uint16_t item) {
  constexpr std::uint32_t kSteps = 32;
  std::optional<std::uint16_t> found;
  for (std::uint32_t i = 0; i < kSteps; ++i) {
    const ItemHolder h = container_of(found.value_or(item));
    if (h.kind != holder::kContainer) break;
    found = h.parent;
  }
  return found;
}
