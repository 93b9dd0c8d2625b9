#include "tqengine/src/travel/travel.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tqengine/src/avatar/acts/poses.hpp"
#include "tqengine/src/avatar/start_pose.hpp"
#include "tqengine/src/combat/deaths.hpp"
#include "tqengine/src/combat/roster.hpp"
#include "tqengine/src/game/camera.hpp"
#include "tqengine/src/game/clock.hpp"
#include "tqengine/src/game/combat_records.hpp"
#include "tqengine/src/game/contacts.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/fixed_edits.hpp"
#include "tqengine/src/game/maps.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/game/restore_content.hpp"
#include "tqengine/src/game/tick_flags.hpp"
#include "tqengine/src/game/timers.hpp"
#include "tqengine/src/path/followers.hpp"
#include "tqengine/src/path/wander.hpp"
#include "tqengine/src/travel/script_moves.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/eggs.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/load.hpp"
#include "tqengine/src/world/npc_queries.hpp"
#include "tqengine/src/world/queries.hpp"
#include "tqengine/src/world/windows.hpp"

namespace travel {

namespace {

constexpr std::uint16_t kEventCachedIn = 4;

// An NPC carried from the World it waited in into the one being entered.
struct CarriedNpc {
  ItemNumber number = 0;
  StoredItem item;
  ItemTree contents;
};

// The Avatar's action state for its new place: made afresh, facing the way
// it faced before with the same half toggle, and standing on the ground
// it arrived at.
void renew_avatar_pose(Game& g, const std::optional<AvatarState>& old) {
  const acts::ActsData d{*g.data, *g.world_data};
  std::optional<AvatarState> fresh = avatar::start_pose(d, g.world);
  if (fresh && old) {
    fresh->facing = old->facing;
    fresh->half_toggle = old->half_toggle;
  }
  if (fresh) acts::after_teleport(*fresh, d, g.world);
  g.avatar = std::move(fresh);
}

// Puts the map's World into the table of maps left unless it is there,
// building it from the map data with the fixed-item edits a load left for
// it. False, with a line, when it can't be built.
bool stage_world(Game& g, std::uint16_t map) {
  if (g.maps.left.contains(map)) return true;
  game::fixed_edits::LeftOut left_out;
  auto loaded =
      game::fixed_edits::build_world(&g.fixed_edits, *g.data, *g.world_data, map, &left_out);
  if (!loaded) {
    game::print_line(g, fmt::format("travel: {}", loaded.error().to_string()));
    return false;
  }
  game::fixed_edits::say_left_out(g, map, left_out);
  game::maps::keep(g.maps, std::move(loaded).value());
  return true;
}

// Files the record under the NPC's number: over its record when the number
// is there, else as a new record, in place of a removed one if it has one.
void file_npc(World& w, const WorldData& data, ItemNumber n, const StoredItem& s, bool on_map) {
  if (const auto index = world::index_of(w, n)) {
    world::replace_record(w, data, *index, s);
  } else if (!world::revive_npc(w, data, n, s)) {
    world::insert_item(w, data, s, n, on_map);
  }
}

// Creatures made for a while do not outlive the map they were made on.
void strike_down_temporaries(Game& g) {
  for (const ItemNumber n : marked_npcs(g.world)) combat::actor_down(g, n);
}

void clear_ethereal(World& w) {
  for (const ItemNumber n : std::exchange(w.ethereal, {})) world::remove_item(w, n);
}

// Takes out of every World left the NPCs waiting off its map to enter this
// one, with what they carry.
std::vector<CarriedNpc> take_npcs_bound_for(Game& g, std::uint16_t map) {
  std::vector<CarriedNpc> carried;
  for (auto& [number, w] : g.maps.left) {
    for (const ItemNumber n : npcs_of_map(w, map)) {
      const auto s = world::stored_record(w, n);
      if (!s) continue;  // carried off inside an NPC taken before it
      ItemTree contents = world::take_item_tree(w, n);
      world::remove_item(w, n);
      carried.push_back({n, *s, std::move(contents)});
    }
  }
  return carried;
}

void bring_npcs(Game& g, std::vector<CarriedNpc> carried) {
  World& w = g.world;
  for (const CarriedNpc& c : carried) {
    world::take_item_tree(w, c.number);  // what it held here before is gone
    file_npc(w, *g.world_data, c.number, c.item, false);
    world::set_off_map(w, c.number, false);
    world::recreate_tree(w, *g.world_data, c.number, c.contents);
  }
}

// What belongs to the map left: paths, combat records, pending lists. The
// camera follows the Avatar again and the entered map is announced.
void start_afresh(Game& g, bool first_visit) {
  path::forget_all(g.path_followers);
  wander::forget_all(g.wanderers);
  game::combat_records::forget_all(g.combat_records);
  game::moving_items::forget_all(g.moving_items);
  game::timers::forget_all(g.timers);
  g.fireballs = {};
  game::contacts::forget_all(g.contacts);
  combat::restore_roster(g, first_visit);
  game::camera::follow_avatar(g.camera);
  game::clock::forget_hour(g.clock);
  game::camera::forget_roof(g.camera);
  game::tick_flags::enter_map(g.flags);
  game::clock::drop_frame_time(g.clock);
}

}  // namespace

std::optional<WorldPoint> find_destination(const WorldData& data, const World& w,
                                           std::uint8_t number) {
  for (const std::uint32_t i : w.eggs()) {
    const Item& it = w.item(i);
    if (it.removed || it.off_map) continue;
    const StoredItem& s = it.stored;
    if (data.info(s.shape).family != world::kTeleportFamily || s.frame != world::kDestinationFrame)
      continue;
    if ((s.quality & 0xFF) != number) continue;
    return WorldPoint{s.x, s.y, s.z};
  }
  return std::nullopt;
}

void change_map(Game& g, std::uint16_t map, std::optional<std::uint16_t> keep) {
  if (map == g.world.map() || !stage_world(g, map)) return;
  if (g.scripts) procs::clear_for_map_change(g.scripts->machine, keep);
  strike_down_temporaries(g);
  clear_ethereal(g.world);

  World target = std::move(*game::maps::take(g.maps, map));
  const bool first_visit = target.visited == 0;
  target.visited = 1;
  target.classic_climbing = g.world.classic_climbing;
  World left = std::exchange(g.world, std::move(target));
  world::leave_map(left);
  world::close_item_windows(g.world, *g.world_data);
  game::maps::keep(g.maps, std::move(left));

  bring_npcs(g, take_npcs_bound_for(g, map));
  start_afresh(g, first_visit);
}

bool move_avatar(Game& g, std::uint16_t map, WorldPoint to, std::optional<std::uint16_t> keep) {
  auto a = world::stored_record(g.world, kAvatar);
  if (!a) return false;
  const ActorState before = world::actor_state(g.world, kAvatar);
  const std::optional<AvatarState> old_pose = g.avatar;
  const bool other_map = map != g.world.map();
  ItemTree carried;
  if (other_map) {
    if (!stage_world(g, map)) return false;
    carried = world::take_item_tree(g.world, kAvatar);
    world::remove_item(g.world, kAvatar);
    change_map(g, map, keep);
    a->flags = itemflag::without_window(a->flags);
  }
  a->x = to.x;
  a->y = to.y;
  a->z = to.z;
  a->map_array = static_cast<std::uint8_t>(map);
  // Always back under number 1: a damaged NPC word must not file the
  // Avatar over another NPC and leave the map without one.
  file_npc(g.world, *g.world_data, kAvatar, *a, true);
  world::carry_actor(before, g.world, kAvatar);
  if (other_map) {
    for (ItemTreeRecord& r : carried) r.item.flags = itemflag::without_window(r.item.flags);
    world::take_item_tree(g.world, kAvatar);
    world::recreate_tree(g.world, *g.world_data, kAvatar, carried);
  }
  renew_avatar_pose(g, old_pose);
  game::tick_flags::arrive_by_teleport(g.flags);
  return true;
}

bool teleport(Game& g, std::uint16_t map, std::uint8_t destination) {
  if (world::find(g.world, kAvatar) == nullptr) return false;
  // A map the game does not have gets no World built for it.
  const bool have_world = map == g.world.map() || g.maps.left.contains(map);
  if (!have_world && !script_map_allowed(g, map)) return false;
  std::optional<WorldPoint> to;
  if (map == g.world.map()) {
    to = find_destination(*g.world_data, g.world, destination);
  } else if (stage_world(g, map)) {
    to = find_destination(*g.world_data, g.maps.left.at(map), destination);
  }
  if (!to) {
    game::print_line(g, fmt::format("teleport: no destination {} on map {}", destination, map));
    return false;
  }
  return move_avatar(g, map, *to, std::nullopt);
}

void step_map(Game& g, std::int64_t step) {
  const std::vector<std::uint16_t>& maps = g.maps.list;
  if (maps.empty()) return;
  const auto count = static_cast<std::int64_t>(maps.size());
  const auto at = std::find(maps.begin(), maps.end(), g.world.map());
  const std::int64_t i = at == maps.end() ? 0 : at - maps.begin();
  // step % count first, so that no step overflows the sum.
  const std::int64_t j = ((i + step % count) % count + count) % count;
  change_map(g, maps[static_cast<std::size_t>(j)], std::nullopt);
  // The Avatar is whatever the entered World holds as number 1.
  g.avatar = avatar::start_pose({*g.data, *g.world_data}, g.world);
}

// The restorable content is looked at on entering and every 30 ticks.
bool enter_map(Game& g, game::TickScratch&) {
  const bool entering = game::tick_flags::take_map_entered(g.flags);
  if (entering && g.scripts) {
    for (const ItemNumber n : world::live_item_numbers(g.world))
      game::call_event(g, n, kEventCachedIn);
  }
  if (entering || g.clock.ticks % 30 == 0) game::restore_content(g);
  return true;
}

}  // namespace travel
