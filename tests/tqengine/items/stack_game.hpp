#pragma once
// A small Game for stacks, wearing and the backpack: the Avatar (strength
// 20, so it may carry 800) standing on a floor, stack shapes, containers,
// wearables and a plain brick. With scripts, the stack shapes have only
// their "combine" event, the brick only its "release" event and people
// only the theft notice, so the items that processes start for tell which
// events ran.

#include <cstdint>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/world/contents.hpp"

namespace stacktest {

constexpr std::uint32_t kAvatarShape = 5;  // 1 x 1 cells, 80 high
constexpr std::uint32_t kCoin = 10;        // family 2: weight 2 per ten, 10 coins a volume unit
constexpr std::uint32_t kGem = 11;         // family 9: weight 1, volume 1 each
constexpr std::uint32_t kChest = 12;       // container, room 20
constexpr std::uint32_t kBag = 13;         // container, room 32 (its byte is 0), weight 10
constexpr std::uint32_t kHelm = 14;        // body slot 3, weight 20, volume 4
constexpr std::uint32_t kBoots = 15;       // body slot 5, weight 50, volume 8
constexpr std::uint32_t kBrick = 16;       // nothing special, volume 2
constexpr std::uint32_t kFloor = 17;       // solid, 16 x 16 cells, top at z 0
constexpr std::uint32_t kPack = 18;        // container worn in slot 4, room 30
constexpr std::uint32_t kIngot = 19;       // family 2 like the coins, but solid
constexpr std::uint32_t kReagent = 395;    // family 9, frames stack in ranges
constexpr std::uint32_t kPotion = 398;     // family 9, frames stack in ranges
constexpr std::uint32_t kShot = 20;        // family 2 like the coins, but 20 per ten

constexpr std::int32_t kAvatarX = 4000;
constexpr std::int32_t kAvatarY = 4000;
// A spot on the floor within reach of the Avatar.
constexpr std::int32_t kNearX = kAvatarX + 64;
constexpr std::int32_t kNearY = kAvatarY;

inline Game stack_game(bool scripts) {
  support::GameBuilder b;
  b.shape(kAvatarShape, {.x_size = 1, .y_size = 1, .z_size = 10});
  b.shape(kCoin, {.family = 2, .x_size = 1, .y_size = 1, .z_size = 1, .weight = 2, .volume = 10});
  b.shape(kGem, {.family = 9, .x_size = 1, .y_size = 1, .z_size = 1, .weight = 1, .volume = 1});
  b.shape(kChest, {.family = 6, .x_size = 2, .y_size = 2, .z_size = 2, .weight = 5, .volume = 20});
  b.shape(kBag, {.family = 6, .x_size = 1, .y_size = 1, .z_size = 1, .weight = 1});
  b.shape(kHelm, {.x_size = 1, .y_size = 1, .z_size = 1, .weight = 2, .volume = 4, .body_slot = 3});
  b.shape(kBoots,
          {.x_size = 1, .y_size = 1, .z_size = 1, .weight = 5, .volume = 8, .body_slot = 5});
  b.shape(kBrick, {.x_size = 1, .y_size = 1, .z_size = 1, .weight = 1, .volume = 2});
  b.shape(kFloor, {.flags = shapeflag::kSolid, .x_size = 16, .y_size = 16, .z_size = 1});
  b.shape(kPack, {.family = 6,
                  .x_size = 1,
                  .y_size = 1,
                  .z_size = 1,
                  .weight = 1,
                  .volume = 30,
                  .body_slot = 4});
  b.shape(kIngot, {.flags = shapeflag::kSolid,
                   .family = 2,
                   .x_size = 1,
                   .y_size = 1,
                   .z_size = 1,
                   .weight = 2});
  b.shape(kShot, {.family = 2, .x_size = 1, .y_size = 1, .z_size = 1, .weight = 20});
  b.shape(kReagent, {.family = 9, .x_size = 1, .y_size = 1, .z_size = 1, .weight = 1, .volume = 1});
  b.shape(kPotion, {.family = 9, .x_size = 1, .y_size = 1, .z_size = 1, .weight = 1, .volume = 1});
  if (scripts) b.scripts();
  Game g = b.build();
  if (scripts) {
    support::load_scripts(g, R"(
class Person 5
event 19
  end
class Coin 10
event 12
  end
class Gem 11
event 12
  end
class Brick 16
event 9
  end
)");
  }
  g.npc_stats[kAvatar].strength = 20;
  support::lay(g, g.world, 200, support::stored_at(kFloor, kAvatarX + 256, kAvatarY + 256, -8));
  StoredItem avatar = support::stored_at(kAvatarShape, kAvatarX, kAvatarY);
  avatar.npc = kAvatar;
  support::lay(g, g.world, kAvatar, avatar);
  return g;
}

// An item of the shape lying near the Avatar, under the number.
inline ItemNumber lay_near(Game& g, ItemNumber n, std::uint32_t shape, std::uint16_t quality = 0,
                           std::int32_t dx = 0, std::uint32_t frame = 0) {
  StoredItem s = support::stored_at(shape, kNearX + dx, kNearY, 0, 0, frame);
  s.quality = quality;
  return support::lay(g, g.world, n, s);
}

// A new item inside the container.
inline ItemNumber put_in(Game& g, ItemNumber container, std::uint32_t shape,
                         std::uint16_t quality = 0, std::uint16_t flags = 0) {
  StoredItem s = support::stored_at(shape, 0, 0, 0, flags);
  s.quality = quality;
  return support::put(g, g.world, container, s);
}

inline std::uint16_t count_of(const Game& g, ItemNumber n) {
  return world::find(g.world, n)->stored.quality;
}

inline ItemHolder holder_of(const Game& g, ItemNumber n) { return world::find(g.world, n)->holder; }

using support::process_items;

}  // namespace stacktest
