#pragma once
// A Game with a corridor for walkers: two walls 64 units apart running east,
// a walker inside at the west end, and a small animation table whose whole
// walking step moves 32 units.

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/anim_writer.hpp"
#include "tests/support/game_builder.hpp"
#include "tqengine/src/game/game.hpp"
#include "tqengine/src/world/actor_anim.hpp"

namespace path_test {

constexpr std::uint32_t kWalkerShape = 5;  // 1 x 1 x 5, solid
constexpr std::uint32_t kWallShape = 6;    // 16 x 1 x 5, solid
constexpr std::uint32_t kPostShape = 7;    // 1 x 16 x 5, solid

constexpr std::uint64_t kWalk = 0;        // 4 entries of 8 units each
constexpr std::uint64_t kStand = 2;       // frame 100 + d, mirrored in 4 to 7
constexpr std::uint64_t kCombatWalk = 8;  // 2 entries of 4 units each

// The corridor runs from x 512 to 1024 between y 448 and 512; a walker of
// one cell fits only at y 480 to 512.
constexpr std::int32_t kLaneY = 496;
constexpr std::int32_t kStartX = 560;
constexpr std::int32_t kEndX = 980;
constexpr ItemNumber kWalker = 20;

inline support::ActionSpec walk_action(std::size_t n, std::uint16_t base, std::int8_t advance,
                                       std::uint16_t flags = 0) {
  support::ActionSpec spec{flags, 0, {}};
  for (std::uint16_t d = 0; d < 8; ++d) {
    for (std::uint16_t k = 0; k < n; ++k)
      spec.frames.push_back(
          support::frame_bytes(static_cast<std::uint16_t>(base + 20 * d + k), 0, 0, 0, advance));
  }
  return spec;
}

inline AnimTable walker_table() {
  support::ActionSpec stand{0, 0, {}};
  for (std::uint16_t d = 0; d < 8; ++d) {
    stand.frames.push_back(
        support::frame_bytes(static_cast<std::uint16_t>(100 + d), 0, 0, 0, 0, d >= 4 ? 0x20 : 0));
  }
  const Bytes bytes = support::AnimWriter()
                          .action(kWalkerShape, kWalk, walk_action(4, 0, 2))
                          .action(kWalkerShape, kStand, stand)
                          .action(kWalkerShape, kCombatWalk, walk_action(2, 300, 1))
                          .build();
  return anim::parse(bytes, anim::shape_count(bytes.size()));
}

inline StoredItem actor_at(ItemNumber n, std::int32_t x, std::int32_t y) {
  StoredItem s = support::stored_at(kWalkerShape, x, y);
  s.npc = n;
  return s;
}

struct CorridorGame {
  CorridorGame()
      : g(support::GameBuilder()
              .shape(kWalkerShape,
                     {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 5})
              .shape(kWallShape,
                     {.flags = shapeflag::kSolid, .x_size = 16, .y_size = 1, .z_size = 5})
              .shape(kPostShape,
                     {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 16, .z_size = 5})
              .scripts()
              .build()) {
    g.data->anim = walker_table();
    support::lay(g, g.world, 300, support::stored_at(kWallShape, 1024, 448));
    support::lay(g, g.world, 301, support::stored_at(kWallShape, 1024, 544));
    support::lay(g, g.world, kWalker, actor_at(kWalker, kStartX, kLaneY));
  }

  actors::AnimData d() const { return {*g.world_data, g.data->anim}; }
  const StoredItem& at(ItemNumber n) const { return world::find(g.world, n)->stored; }
  // Another actor standing across the lane.
  ItemNumber block_lane(std::int32_t x, ItemNumber n = 21) {
    return support::lay(g, g.world, n, actor_at(n, x, kLaneY));
  }
  // Moves the walker without animating it.
  void place(std::int32_t x, std::int32_t y) {
    StoredItem s = at(kWalker);
    s.x = x;
    s.y = y;
    world::set_record_of(g.world, *g.world_data, kWalker, s);
  }

  Game g;
};

class Corridor : public ::testing::Test, public CorridorGame {};

}  // namespace path_test
