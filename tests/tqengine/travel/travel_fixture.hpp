#pragma once
// A small Game for the travel tests: a few shapes, the current map 3 of the
// map list 2, 3, 7, and helpers that lay items into any of its Worlds.

#include <cstdint>

#include "tests/support/game_builder.hpp"

namespace travel_fixture {

inline constexpr std::uint32_t kAvatarShape = 1;
inline constexpr std::uint32_t kNpcShape = 2;
inline constexpr std::uint32_t kBag = 3;  // family 6
inline constexpr std::uint32_t kCoin = 4;
inline constexpr std::uint32_t kTeleporter = 6;  // family 8: frame 0 fires, frame 1 arrives

inline Game bare_game(bool scripts = false) {
  support::GameBuilder b(3);
  b.shape(kAvatarShape, {.x_size = 2, .y_size = 2, .z_size = 8})
      .shape(kNpcShape, {.x_size = 2, .y_size = 2, .z_size = 8})
      .shape(kBag, {.family = 6, .volume = 20})
      .shape(kTeleporter, {.family = 8})
      .started({2, 3, 7});
  if (scripts) b.scripts();
  return b.build();
}

inline StoredItem record(std::uint32_t shape, std::int32_t x, std::int32_t y = 100) {
  return support::stored_at(shape, x, y);
}

// An NPC (1 to 255) under its number, lying on the map or waiting off it.
inline ItemNumber npc(const Game& g, World& w, ItemNumber n, std::int32_t x,
                      std::uint8_t map_byte = 0, bool on_map = true) {
  StoredItem s = record(n == 1 ? kAvatarShape : kNpcShape, x);
  s.npc = n;
  s.map_array = map_byte;
  return support::lay(g, w, n, s, on_map);
}

inline ItemNumber put(const Game& g, World& w, ItemNumber into, std::uint32_t shape,
                      std::uint16_t flags = 0) {
  return support::put(g, w, into, support::stored_at(shape, 0, 0, 0, flags));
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
  return support::left_map(g, map, visited);
}

}  // namespace travel_fixture
