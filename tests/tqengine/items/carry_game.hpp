#pragma once
// A small Game for taking, dropping and throwing: the Avatar standing on a
// floor whose top is at z 0, a backpack on its back, and shapes for the
// refusals (eggs, fixed and weightless shapes, stacks). With scripts, the
// NPC and item shapes have the events a move starts, so that the processes
// tell which events went out, on what and with which last argument.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tqdata/src/bytes.hpp"
#include "tqengine/src/usecode/stack.hpp"

namespace carrytest {

constexpr std::uint32_t kActorShape = 5;    // 1 x 1 cells, 80 high
constexpr std::uint32_t kChestShape = 6;    // container 2 x 2 x 4, weight 5, room 10
constexpr std::uint32_t kCoinShape = 7;     // 1 x 1 x 1, weight 1, volume 1
constexpr std::uint32_t kWallShape = 8;     // solid, 1 x 8 cells, 320 high
constexpr std::uint32_t kBagShape = 9;      // container 1 x 1 x 1, weight 1, room 4
constexpr std::uint32_t kEggShape = 10;     // family 4
constexpr std::uint32_t kFixedShape = 11;   // shape flag bit 0
constexpr std::uint32_t kWeightless = 12;   // weight 0
constexpr std::uint32_t kStackShape = 13;   // quantity, volume 100 a hundred
constexpr std::uint32_t kFloorShape = 14;   // solid, 16 x 16 cells, 8 high
constexpr std::uint32_t kEgg3Shape = 15;    // family 3
constexpr std::uint32_t kEgg7Shape = 16;    // family 7
constexpr std::uint32_t kEgg8Shape = 17;    // family 8
constexpr std::uint32_t kNoInfoShape = 40;  // past the table

constexpr std::int32_t kAvatarX = 4000;  // the Avatar's box: 3968..4000 x 3968..4000 x 0..80
constexpr std::int32_t kAvatarY = 4000;
constexpr ItemNumber kBackpack = 600;

inline Game carry_game(bool scripts) {
  support::GameBuilder b;
  b.shape(kActorShape, {.x_size = 1, .y_size = 1, .z_size = 10, .weight = 50});
  b.shape(kChestShape,
          {.family = 6, .x_size = 2, .y_size = 2, .z_size = 4, .weight = 5, .volume = 10});
  b.shape(kCoinShape, {.x_size = 1, .y_size = 1, .z_size = 1, .weight = 1, .volume = 1});
  b.shape(kWallShape, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 8, .z_size = 40});
  b.shape(kBagShape,
          {.family = 6, .x_size = 1, .y_size = 1, .z_size = 1, .weight = 1, .volume = 4});
  b.shape(kEggShape, {.family = 4, .x_size = 1, .y_size = 1, .weight = 1});
  b.shape(kFixedShape, {.flags = shapeflag::kRoofMap, .x_size = 1, .y_size = 1, .weight = 1});
  b.shape(kWeightless, {.x_size = 1, .y_size = 1, .z_size = 1});
  b.shape(kStackShape,
          {.family = 2, .x_size = 1, .y_size = 1, .z_size = 1, .weight = 1, .volume = 100});
  b.shape(kFloorShape, {.flags = shapeflag::kSolid, .x_size = 16, .y_size = 16, .z_size = 1});
  b.shape(kEgg3Shape, {.family = 3, .x_size = 1, .y_size = 1, .weight = 1});
  b.shape(kEgg7Shape, {.family = 7, .x_size = 1, .y_size = 1, .weight = 1});
  b.shape(kEgg8Shape, {.family = 8, .x_size = 1, .y_size = 1, .weight = 1});
  if (scripts) b.scripts();
  Game g = b.build();
  if (scripts) {
    // Events 5 hit, 6 gotHit, 9 release, 18 justMoved, 19 a theft seen.
    support::load_scripts(g, R"(
class Actor 5
event 19
  end
class Chest 6
event 5
  end
event 6
  end
event 9
  end
event 18
  end
class Coin 7
event 5
  end
event 6
  end
event 9
  end
event 18
  end
)");
  }
  // The floor: 3072..5120 on x and y, its top at 0.
  for (std::int32_t x = 3584; x <= 5120; x += 512) {
    for (std::int32_t y = 3584; y <= 5120; y += 512) {
      world::add_item(g.world, *g.world_data, support::stored_at(kFloorShape, x, y, -8), true);
    }
  }
  StoredItem avatar = support::stored_at(kActorShape, kAvatarX, kAvatarY);
  avatar.npc = kAvatar;
  support::lay(g, g.world, kAvatar, avatar);
  world::set_next_number(g.world, kBackpack);
  support::put(g, g.world, kAvatar, support::stored_at(kBagShape, 0, 0));
  g.npc_stats[kAvatar].strength = 10;
  g.npc_stats[kAvatar].dexterity = 10;
  return g;
}

inline ItemNumber lay(Game& g, ItemNumber n, std::uint32_t shape, std::int32_t x, std::int32_t y,
                      std::int32_t z = 0, std::uint16_t flags = 0) {
  return support::lay(g, g.world, n, support::stored_at(shape, x, y, z, flags));
}

inline ItemNumber put(Game& g, ItemNumber into, std::uint32_t shape, std::uint16_t quality = 0) {
  StoredItem s = support::stored_at(shape, 0, 0);
  s.quality = quality;
  return support::put(g, g.world, into, s);
}

// An NPC of the actor shape under its slot number.
inline ItemNumber lay_npc(Game& g, ItemNumber n, std::int32_t x, std::int32_t y) {
  StoredItem s = support::stored_at(kActorShape, x, y);
  s.npc = n;
  return support::lay(g, g.world, n, s);
}

struct Started {
  std::uint16_t item = 0;
  std::uint32_t event = 0;
  std::uint16_t last_arg = 0;  // the word just below the item's: the last argument

  bool operator==(const Started&) const = default;
};

// The processes started so far, with the event each entered at.
inline std::vector<Started> started(const Game& g) {
  std::vector<Started> out;
  if (!g.scripts) return out;
  for (const Process& p : g.scripts->machine.processes) {
    const ProcessStack* s = p.stack();
    Started e{p.item, 0xFFFF, bytes::load_u16(s->buffer.data() + ProcessStack::kSize - 4)};
    for (std::uint32_t ev = 0; ev < 32; ++ev) {
      if (usecode::event_offset(g.scripts->archive, s->class_number, ev) == s->ip) e.event = ev;
    }
    out.push_back(e);
  }
  return out;
}

// The started processes of one event.
inline std::vector<Started> started(const Game& g, std::uint32_t event) {
  std::vector<Started> out;
  for (const Started& s : started(g)) {
    if (s.event == event) out.push_back(s);
  }
  return out;
}

}  // namespace carrytest
