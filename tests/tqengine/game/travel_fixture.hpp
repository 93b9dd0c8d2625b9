#pragma once
// A small Game for the travel tests: a few shapes, the current map 3, and
// helpers that lay items into any of its Worlds.

#include <cstdint>
#include <optional>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"
#include "tqengine/src/world/holders.hpp"

namespace travel_fixture {

inline constexpr std::uint32_t kAvatarShape = 1;
inline constexpr std::uint32_t kNpcShape = 2;
inline constexpr std::uint32_t kBag = 3;  // family 6
inline constexpr std::uint32_t kCoin = 4;
inline constexpr std::uint32_t kTeleporter = 6;  // family 8: frame 0 fires, frame 1 arrives

inline Game bare_game(bool scripts = false) {
  GameData data;
  data.shape_info.resize(8);
  data.shape_info[kAvatarShape] = {.x_size = 2, .y_size = 2, .z_size = 8};
  data.shape_info[kNpcShape] = {.x_size = 2, .y_size = 2, .z_size = 8};
  data.shape_info[kBag] = {.family = 6, .volume = 20};
  data.shape_info[kTeleporter] = {.family = 8};
  data.clock = 1000;
  std::optional<ScriptState> state;
  if (scripts) {
    state.emplace();
    state->machine = vm::make(state->archive, std::nullopt);
  }
  Game g = game::assemble(std::move(data), std::move(state), 3);
  g.world.visited = 1;  // as the start leaves it
  g.map_list = {2, 3, 7};
  return g;
}

inline StoredItem record(std::uint32_t shape, std::int32_t x, std::int32_t y = 100) {
  StoredItem s;
  s.shape = shape;
  s.x = x;
  s.y = y;
  return s;
}

// An NPC (1 to 255) under its number, lying on the map or waiting off it.
inline ItemNumber npc(const Game& g, World& w, ItemNumber n, std::int32_t x,
                      std::uint8_t map_byte = 0, bool on_map = true) {
  StoredItem s = record(n == 1 ? kAvatarShape : kNpcShape, x);
  s.npc = n;
  s.map_array = map_byte;
  world::insert_item(w, *g.world_data, s, n, on_map);
  return n;
}

inline ItemNumber put(const Game& g, World& w, ItemNumber into, std::uint32_t shape,
                      std::uint16_t flags = 0) {
  StoredItem s = record(shape, 0, 0);
  s.flags = flags;
  return *world::create_item(w, *g.world_data, s, into);
}

inline ItemNumber destination(const Game& g, World& w, std::uint16_t number, std::int32_t x) {
  StoredItem s = record(kTeleporter, x, 900);
  s.frame = 1;
  s.z = 16;
  s.quality = number;
  return *world::add_item(w, *g.world_data, s, true);
}

// A map left earlier (or never entered when `visited` is 0).
inline World& stored_map(Game& g, std::uint16_t map, std::uint8_t visited = 0) {
  World w = world::empty_world(map);
  w.visited = visited;
  return g.other_worlds.insert_or_assign(map, std::move(w)).first->second;
}

}  // namespace travel_fixture
