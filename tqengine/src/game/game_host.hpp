#pragma once
// The script host of a running game: the usecode machine's operations over
// the current World, the game data, the NPC stats and the Worlds of the maps
// left earlier. Built afresh for each call into the machine and dropped
// after it; it keeps nothing of its own.

#include <cstdint>
#include <vector>

#include "tqdata/src/gamedata.hpp"
#include "tqdata/src/npc.hpp"
#include "tqengine/src/game/records/fixed_edits.hpp"
#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/map_table.hpp"
#include "tqengine/src/world/world.hpp"

// What the host works over; the game owns every part.
struct HostParts {
  World& world;
  const WorldData& view;  // made from `data`
  const GameData& data;
  std::vector<NpcStats>& npc_stats;
  MapTable* other_maps = nullptr;  // none: acts as empty, and nothing is added
  // Applied to a map's World built here; none: there are none.
  FixedEdits* fixed_edits = nullptr;
  // Where a map built here says what of its edits it could not lay; none:
  // nowhere.
  const LineSink* say = nullptr;
};

class GameHost final : public UsecodeHost {
 public:
  explicit GameHost(HostParts parts) : p_(parts), taken_(parts.world.walked) {}

  std::optional<StoredItem> item_record(std::uint16_t item) override;
  void set_item_record(std::uint16_t item, const StoredItem& record) override;
  void destroy_item(std::uint16_t item) override;
  std::uint16_t create_item(const StoredItem& record, bool in_world) override;
  std::uint64_t type_flags(std::uint32_t shape) override;
  std::uint32_t shape_frame_count(std::uint32_t shape) override;
  std::vector<std::uint16_t> items_in_area(std::int32_t x, std::int32_t y,
                                           std::int32_t range) override;
  std::vector<std::uint16_t> actor_search(std::int32_t x, std::int32_t y, std::int32_t range,
                                          bool with_contents) override;
  std::vector<std::uint16_t> items_touching(std::uint16_t item, bool above, bool below) override;
  RaiseReport move_up(std::uint16_t item, std::int32_t amount) override;
  std::uint32_t weight_on_top(std::uint16_t item) override;
  std::vector<std::uint16_t> items_on_top(std::uint16_t item) override;
  std::vector<std::uint16_t> contents(std::uint16_t container) override;
  ItemHolder container_of(std::uint16_t item) override;
  std::uint16_t current_map() override;
  bool item_on_map(std::uint16_t item) override;
  std::optional<std::uint16_t> item_map(std::uint16_t item) override;
  void remove_item_from_map(std::uint16_t item, bool hide) override;
  std::uint16_t actor_dir(std::uint16_t actor) override;
  std::optional<HostAnimFrame> anim_frame(std::uint32_t shape, std::uint32_t action,
                                          std::uint32_t direction, std::uint32_t step) override;
  bool in_combat(std::uint16_t actor) override;
  void set_in_combat(std::uint16_t actor, bool on) override;
  std::uint16_t target_of(std::uint16_t actor) override;
  void set_target(std::uint16_t actor, std::uint16_t target) override;
  bool enemies_near(std::uint16_t actor, std::int32_t distance) override;
  bool actor_busy(std::uint16_t actor) override;
  void push_ethereal(std::uint16_t item) override;
  std::optional<std::uint16_t> ethereal_top() override;
  std::optional<std::uint16_t> pop_ethereal(const EtherealDestination& to) override;
  CreatedActor create_actor(std::uint16_t npc, std::uint32_t shape, std::uint32_t frame) override;
  bool fits_at(std::uint32_t shape, WorldPoint at) override;
  bool fits_at_point(std::uint32_t shape, WorldPoint at, std::uint8_t flags, bool ignore,
                     std::uint16_t ignored) override;
  std::uint16_t anim_of(std::uint16_t actor) override;
  std::optional<NpcStats> npc_stats(std::uint16_t n) override;
  void set_npc_stats(std::uint16_t n, const NpcStats& stats) override;
  std::uint32_t total_weight(std::uint16_t item) override;
  std::uint8_t npc_dead(std::uint16_t n) override;
  std::optional<MoveReport> move_item(std::uint16_t item, WorldPoint to, bool undo) override;
  bool fits_in_container(std::uint16_t item, std::uint16_t container, bool flag) override;
  bool can_reach(std::uint16_t item, std::uint16_t other, std::int32_t range) override;
  std::optional<std::int32_t> item_range(std::uint16_t item, std::uint16_t other) override;
  std::uint8_t event_item(std::uint16_t item) override;
  bool in_fast_area(std::int32_t x, std::int32_t y) override;
  bool equip(std::uint16_t holder, std::uint16_t item) override;
  void set_item_position(std::uint16_t item, WorldPoint at) override;
  void reset_item(std::uint16_t actor) override;
  AnimOutcome actor_anim_start(std::uint16_t actor, std::uint32_t action,
                               std::uint32_t direction) override;
  void set_anim_pid(std::uint16_t actor, std::uint16_t pid) override;
  std::uint64_t take_work() override;

 private:
  // What container moves may carry: the Avatar's strength, else 15.
  std::uint8_t capacity() const;
  // Whether the number is in the current World and has a shape of the family.
  bool of_family(std::uint16_t item, std::uint8_t family) const;

  HostParts p_;
  std::uint64_t taken_ = 0;  // the World's walks counted when last asked
};

namespace host {

// The distance scripts get between two boxes: the gaps between them along x
// and y combined in a fixed chain of comparisons; 0 for overlapping boxes.
std::int32_t box_range(const WorldBox& a, const WorldBox& b);

// The shape's eight type-flag bytes as one little-endian word; 0 past the
// table. The class rule of script events reads it.
std::uint64_t type_flag_word(const GameData& data, std::uint32_t shape);

}  // namespace host
