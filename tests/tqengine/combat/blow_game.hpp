#pragma once
// A small Game for blows: the Avatar, people without a creature row, a
// troll and a ghost, worn armour and boots, and items that fly, break,
// stand fixed or weigh nothing.

#include <cstdint>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/world/world.hpp"

namespace blow_game {

inline constexpr std::uint32_t kAvatarShape = 1;
inline constexpr std::uint32_t kPerson = 2;  // no creature row
inline constexpr std::uint32_t kCrate = 30;
inline constexpr std::uint32_t kPot = 31;      // breaks
inline constexpr std::uint32_t kPost = 32;     // fixed in place
inline constexpr std::uint32_t kFeather = 33;  // weighs nothing
inline constexpr std::uint32_t kTroll = 83;    // defence 0x80, armour 18
inline constexpr std::uint32_t kGhost = 411;   // defence 0x70, armour 16
inline constexpr std::uint32_t kPlate = 841;   // armour 8 worn
inline constexpr std::uint32_t kRing = 823;    // armour 1 worn
inline constexpr std::uint32_t kBoots = 845;
inline constexpr std::uint32_t kBlood = 620;
inline constexpr ItemNumber kVictim = 5;
inline constexpr ItemNumber kFoe = 6;
inline constexpr ItemNumber kItem = 400;

inline Game arena(bool scripts = false) {
  support::GameBuilder b(3);
  const ShapeInfo body{.x_size = 2, .y_size = 2, .z_size = 8};
  b.shape(kAvatarShape, body)
      .shape(kPerson, body)
      .shape(kTroll, body)
      .shape(kGhost, body)
      .shape(kCrate, {.x_size = 1, .y_size = 1, .z_size = 1, .weight = 5})
      .shape(kPot, {.family = 5, .x_size = 1, .y_size = 1, .z_size = 1, .weight = 2})
      .shape(kPost, {.flags = 1, .x_size = 1, .y_size = 1, .z_size = 4, .weight = 50})
      .shape(kFeather, {.x_size = 1, .y_size = 1, .z_size = 1})
      .shape(kPlate, {.body_slot = 2})
      .shape(kRing, {.body_slot = 3})
      .shape(kBoots, {.body_slot = 5})
      .shape(kBlood, {.x_size = 1, .y_size = 1, .z_size = 1})
      .started({3});
  if (scripts) b.scripts();
  Game g = b.build();
  for (NpcStats& s : g.npc_stats) {
    s.hit_points = 100;
    s.strength = 10;
    s.dexterity = 10;
  }
  return g;
}

inline ItemNumber actor(Game& g, ItemNumber n, std::uint32_t shape, std::int32_t x = 1000,
                        std::int32_t y = 1000) {
  StoredItem s = support::stored_at(shape, x, y, 16);
  s.npc = n;
  return support::lay(g, g.world, n, s);
}

inline void wear(Game& g, ItemNumber holder, std::uint32_t shape) {
  support::put(g, g.world, holder, support::stored_at(shape, 0, 0, 0, itemflag::kWorn));
}

inline void set_last_action(Game& g, ItemNumber n, std::uint16_t action) {
  world::change_actor(g.world, n, [&](ActorState& s) { s.last_action = action; });
}

}  // namespace blow_game
