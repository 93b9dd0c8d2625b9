#pragma once
// A small animation table for one actor shape (and the Avatar's), and a World
// of a raised floor with a wall on it, for the actor animation tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/anim_writer.hpp"
#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/actor_steps.hpp"

namespace actor_test {

// Shapes; sizes in 32-unit cells (x, y) and 8-unit steps (z).
constexpr std::uint32_t kAvatarShape = 1;  // 1 x 1 x 5, solid
constexpr std::uint32_t kFloor = 3;        // 16 x 16 x 1, solid and walkable
constexpr std::uint32_t kWall = 4;         // 1 x 16 x 5, solid
constexpr std::uint32_t kBody = 20;        // 1 x 1 x 5, solid
constexpr std::uint32_t kCrate = 21;       // 1 x 1 x 1, solid, no animations
constexpr std::uint32_t kGhost = 411;      // 1 x 1 x 5, solid: its footstep frames trigger

// Actions of both actor shapes; direction d of an action shows frames
// base + stride * d + k unless said otherwise.
constexpr std::uint64_t kWalk = 0;          // 8 entries advancing 1 (4 units)
constexpr std::uint64_t kFootsteps = 1;     // 2 entries in place, each a footstep
constexpr std::uint64_t kStand = 2;         // 1 entry, frame 100 + d % 4, mirrored in 4 to 7
constexpr std::uint64_t kSlide = 3;         // goes on when blocked: 4 entries advancing 1
constexpr std::uint64_t kHalves = 4;        // two halves with a lead-in frame, 8 entries in place
constexpr std::uint64_t kTen = 5;           // 10 entries in place, frame repeat 1
constexpr std::uint64_t kDying = 6;         // death action, 2 entries in place
constexpr std::uint64_t kNoisy = 7;         // entry 0: sound 77 and a footstep; in place
constexpr std::uint64_t kBow = 8;           // 6 entries in place, frame repeat 2, frames 50 + k
constexpr std::uint64_t kClimbStep = 9;     // 1 climbing entry advancing 8 (32 units)
constexpr std::uint64_t kEmpty = 10;        // no entries
constexpr std::uint64_t kFly = 11;          // flying, 4 entries in place
constexpr std::uint64_t kMissing = 12;      // not in the table
constexpr std::uint64_t kCombatStand = 15;  // the Avatar's shape only: 1 entry in place

constexpr std::uint8_t kMirrorLow = 0x20;     // frame flag 0x0020
constexpr std::uint8_t kClimbLow = 0x02;      // frame flag 0x0002
constexpr std::uint8_t kFootstepHigh = 0x08;  // frame flag 0x0800

// The floor spans x and y 512..1024, z 0..8; the wall x 768..800 on it.
constexpr std::int32_t kTop = 8;
constexpr std::int32_t kWallX0 = 768;

inline support::ActionSpec each_direction(std::uint16_t flags, std::uint8_t delay, std::size_t n,
                                          std::uint16_t base, std::int8_t advance,
                                          std::uint8_t low = 0, std::uint8_t high = 0,
                                          std::uint8_t sound = 0) {
  support::ActionSpec spec{flags, delay, {}};
  for (std::uint16_t d = 0; d < 8; ++d) {
    for (std::uint16_t k = 0; k < n; ++k) {
      spec.frames.push_back(support::frame_bytes(static_cast<std::uint16_t>(base + 20 * d + k),
                                                 high, 0, k == 0 ? sound : 0, advance, low));
    }
  }
  return spec;
}

inline AnimTable actor_table() {
  support::AnimWriter writer;
  for (const std::uint32_t shape : {kAvatarShape, kBody, kGhost}) {
    support::ActionSpec stand{0, 0, {}};
    for (std::uint16_t d = 0; d < 8; ++d) {
      stand.frames.push_back(support::frame_bytes(static_cast<std::uint16_t>(100 + d % 4), 0, 0, 0,
                                                  0, d >= 4 ? kMirrorLow : 0));
    }
    writer.action(shape, kWalk, each_direction(0, 0, 8, 0, 1))
        .action(shape, kFootsteps, each_direction(0, 0, 2, 600, 0, 0, kFootstepHigh))
        .action(shape, kStand, stand)
        .action(shape, kSlide, each_direction(actors::actflag::kGoesOnBlocked, 0, 4, 700, 1))
        .action(
            shape, kHalves,
            each_direction(actors::actflag::kTwoHalves | actors::actflag::kLeadIn, 0, 8, 200, 0))
        .action(shape, kTen, each_direction(0, 1, 10, 300, 0))
        .action(shape, kDying, each_direction(actors::actflag::kDeath, 0, 2, 400, 0))
        .action(shape, kNoisy, each_direction(0, 0, 2, 800, 0, 0, kFootstepHigh, 77))
        .action(shape, kBow, each_direction(0, 2, 6, 500, 0))
        .action(shape, kClimbStep, each_direction(0, 0, 1, 900, 8, kClimbLow))
        .action(shape, kEmpty, each_direction(0, 0, 0, 0, 0))
        .action(shape, kFly, each_direction(actors::actflag::kFlying, 0, 4, 1000, 0));
  }
  writer.action(kAvatarShape, kCombatStand, each_direction(0, 0, 1, 1100, 0));
  const Bytes bytes = writer.build();
  return anim::parse(bytes, anim::shape_count(bytes.size()));
}

inline const AnimTable& table() {
  static const AnimTable t = actor_table();
  return t;
}

class ActorAnim : public ::testing::Test {
 protected:
  ActorAnim() {
    b.shape(kAvatarShape, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 5});
    b.shape(kFloor, {.flags = shapeflag::kSolid | shapeflag::kSurfaceB,
                     .x_size = 16,
                     .y_size = 16,
                     .z_size = 1});
    b.shape(kWall, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 16, .z_size = 5});
    b.shape(kBody, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 5});
    b.shape(kCrate, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 1});
    b.shape(kGhost, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 5});
    floor = b.add(kFloor, 1024, 1024, 0);
    wall = b.add(kWall, 800, 1024, kTop);
    walker = b.npc(20, kBody, 640, 700, kTop);
  }
  World& w() { return b.world(); }
  actors::AnimData d() { return {b.data(), table()}; }
  const StoredItem& at(ItemNumber n) { return b.item(n).stored; }
  std::vector<Unsupported> tick(std::vector<ItemNumber> frozen = {}) {
    return actors::step_all(w(), d(), frozen);
  }

  support::WorldBuilder b;
  ItemNumber floor = 0, wall = 0, walker = 0;
};

}  // namespace actor_test
