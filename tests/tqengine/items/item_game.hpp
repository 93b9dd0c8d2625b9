#pragma once
// A small Game for the player's item operations: the Avatar standing on an
// empty map, a few shapes with footprints, and, when asked, scripts whose
// "use" event exists for the actor shape and the chest shape.

#include <cstdint>
#include <vector>

#include "tests/support/game_builder.hpp"

namespace itemtest {

constexpr std::uint32_t kActorShape = 5;  // 1 x 1 cells, 40 high; has a use event
constexpr std::uint32_t kChestShape = 6;  // 2 x 2 cells; has a use event
constexpr std::uint32_t kCoinShape = 7;   // no script
constexpr std::uint32_t kWallShape = 8;   // solid, 1 x 8 cells, 80 high

constexpr std::int32_t kAvatarX = 4000;
constexpr std::int32_t kAvatarY = 4000;

inline Game item_game(bool scripts) {
  support::GameBuilder b;
  b.shape(kActorShape, {.x_size = 1, .y_size = 1, .z_size = 10});
  b.shape(kChestShape, {.x_size = 2, .y_size = 2, .z_size = 4});
  b.shape(kCoinShape, {.x_size = 1, .y_size = 1, .z_size = 1});
  b.shape(kWallShape, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 8, .z_size = 20});
  if (scripts) b.scripts();
  Game g = b.build();
  if (scripts) {
    support::load_scripts(g, R"(
class Actor 5
event 1
  end
class Chest 6
event 1
  end
)");
  }
  StoredItem avatar = support::stored_at(kActorShape, kAvatarX, kAvatarY);
  avatar.npc = kAvatar;
  support::lay(g, g.world, kAvatar, avatar);
  return g;
}

// An actor under its number; its npc word is the number unless given.
inline ItemNumber lay_actor(Game& g, ItemNumber n, std::int32_t x, std::int32_t y,
                            std::uint16_t npc_word = 0) {
  StoredItem s = support::stored_at(kActorShape, x, y);
  s.npc = npc_word != 0 ? npc_word : n;
  return support::lay(g, g.world, n, s);
}

using support::process_items;

}  // namespace itemtest
