#pragma once
// A Game for the Avatar's actions: the Avatar (item 1, shape 1) on a raised
// floor 32 high, a wall along the floor's north edge, a higher block to the
// west whose top is a ledge 32 above the floor, and a drop of 32 off the
// floor's east and south edges. Every action the Avatar's handling uses has
// frames in all eight directions; frame numbers tell action, direction and
// entry apart (action * 32 + direction * 4 + entry).
//
//        y 992 +-------- wall (z 32..96) --------+
//   x 896 +----+ 1024                       1280 |
//         |west| +---------------------------+   |
//         |block |  raised floor, top 32     |   drop to z 0
//         |top 64|   Avatar at (1152, 1152)  |   east of x 1280
//         +----+ +---------------------------+ y 1280, drop south
//
// Flat ground at z 0 lies under x and y 1024..1536, below the floor and
// beyond its east and south edges.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>

#include "tests/support/anim_writer.hpp"
#include "tests/support/game_builder.hpp"
#include "tqengine/src/avatar/acts/input.hpp"
#include "tqengine/src/avatar/state.hpp"
#include "tqengine/src/game/game.hpp"

namespace avatar_test {

constexpr std::uint32_t kAvatarShape = 1;   // 1 x 1 x 5: 32 x 32 x 40, solid
constexpr std::uint32_t kFloorShape = 10;   // 8 x 8 x 4: 256 x 256 x 32, solid, walkable
constexpr std::uint32_t kWallShape = 11;    // 8 x 1 x 8: 256 x 32 x 64, solid
constexpr std::uint32_t kBlockShape = 12;   // 4 x 8 x 8: 128 x 256 x 64, solid, walkable
constexpr std::uint32_t kGroundShape = 13;  // 16 x 16 x 0: 512 x 512, flat, solid, walkable

constexpr ItemNumber kFloor = 300;
constexpr ItemNumber kWall = 301;
constexpr ItemNumber kBlock = 302;
constexpr ItemNumber kGround = 303;  // at z 0 under x and y 1024..1536

constexpr std::int32_t kFloorTop = 32;
constexpr std::int32_t kLedgeTop = 64;
constexpr std::int32_t kStartX = 1152;
constexpr std::int32_t kStartY = 1152;
// The floor spans x 1024..1280 and y 1024..1280; the wall y 992..1024.
constexpr std::int32_t kFloorMin = 1024;
constexpr std::int32_t kFloorMax = 1280;

// Directions: 0 north (smaller y), 2 east, 4 south, 6 west.
constexpr std::uint64_t kNorth = 0;
constexpr std::uint64_t kEast = 2;
constexpr std::uint64_t kSouth = 4;
constexpr std::uint64_t kWest = 6;

// The frame shown by entry k of (action, direction).
constexpr std::uint32_t frame_of(std::uint64_t action, std::uint64_t d, std::uint64_t k) {
  return static_cast<std::uint32_t>(action * 32 + d * 4 + k);
}

// One entry of an action in every direction.
struct EntrySpec {
  std::int8_t advance = 0;  // units of 4 world units
  std::int8_t z = 0;
  std::uint8_t low_flags = 0;   // bit 1 climbing, bits 2-4 reach, bit 5 mirrored
  std::uint8_t high_flags = 0;  // 0x08 is entry flag bit 11
  std::uint8_t sound = 0;
};

inline support::ActionSpec action_spec(std::uint64_t action, const std::vector<EntrySpec>& entries,
                                       std::uint16_t flags = 0, std::uint8_t delay = 0) {
  support::ActionSpec spec{flags, delay, {}};
  for (std::uint64_t d = 0; d < 8; ++d) {
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const EntrySpec& e = entries[k];
      spec.frames.push_back(support::frame_bytes(static_cast<std::uint16_t>(frame_of(action, d, k)),
                                                 e.high_flags, e.z, e.sound, e.advance,
                                                 e.low_flags));
    }
  }
  return spec;
}

// The Avatar's actions, by number; tests change entries before building the
// table with `anim_table`.
inline std::map<std::uint64_t, support::ActionSpec> avatar_actions() {
  namespace a = acts::action;
  const EntrySpec still{};
  const EntrySpec walk{.advance = 2};  // 8 units
  const EntrySpec run{.advance = 4};   // 16 units
  const EntrySpec up{.advance = 2, .z = 8};
  const EntrySpec down{.advance = 2, .z = -8};
  std::map<std::uint64_t, support::ActionSpec> m;
  m[a::kWalk] = action_spec(a::kWalk, {walk, walk, walk, walk});
  m[a::kRun] = action_spec(a::kRun, {run, run, run, run});
  m[a::kStand] = action_spec(a::kStand, {still});
  m[a::kJumpInPlace] = action_spec(a::kJumpInPlace, {{.z = 8}, {.z = 8}, {.z = -8}, {.z = -8}});
  m[a::kGetUp] = action_spec(a::kGetUp, {still, still});
  m[a::kDrawWeapon] = action_spec(a::kDrawWeapon, {still, {.high_flags = 0x08}});
  m[a::kPutAway] = action_spec(a::kPutAway, {still, {.high_flags = 0x08}});
  m[a::kSwing] = action_spec(a::kSwing, {still, {.low_flags = 2 << 2}, still});
  m[a::kStepForward] = action_spec(a::kStepForward, {walk, walk});
  m[a::kStepBack] = action_spec(a::kStepBack, {{.advance = -2}, {.advance = -2}});
  m[a::kRunningJump] = action_spec(a::kRunningJump, {{.advance = 4, .z = 8},
                                                     {.advance = 4, .z = 8},
                                                     {.advance = 4, .z = -8},
                                                     {.advance = 4, .z = -8}});
  m[a::kCarefulStep] = action_spec(a::kCarefulStep, {{.advance = 1}, {.advance = 1}});
  m[a::kRecoil] = action_spec(a::kRecoil, {still, still});
  m[a::kCombatStand] = action_spec(a::kCombatStand, {still});
  m[a::kInterrupted] = action_spec(a::kInterrupted, {still});
  m[a::kJumpToPoint] = action_spec(a::kJumpToPoint, {up, up, up, walk, walk, down, down, down});
  for (std::uint64_t j = a::kFirstJump; j <= a::kLastJump; ++j) {
    // Jump j covers 16 * (j - 18) units: 16 for 19 up to 128 for 26.
    const auto adv = static_cast<std::int8_t>(j - 18);
    m[j] = action_spec(j, {{.advance = adv, .z = 8},
                           {.advance = adv, .z = 8},
                           {.advance = adv, .z = -8},
                           {.advance = adv, .z = -8}});
  }
  m[a::kTurnLeft] = action_spec(a::kTurnLeft, {still});
  m[a::kTurnRight] = action_spec(a::kTurnRight, {still});
  m[a::kLookDown] = action_spec(a::kLookDown, {still});
  m[a::kFallDown] = action_spec(a::kFallDown, {still, still});
  m[a::kHang] = action_spec(a::kHang, {still});
  // Climbing up a ledge: 32 up and 16 ahead.
  m[a::kClimbUp] = action_spec(a::kClimbUp, {{.advance = 1, .z = 8},
                                             {.advance = 1, .z = 8},
                                             {.advance = 1, .z = 8},
                                             {.advance = 1, .z = 8}});
  m[a::kKick] = action_spec(a::kKick, {still, {.low_flags = 1 << 2}});
  m[a::kBlock] = action_spec(a::kBlock, {still});
  m[a::kLowerBlock] = action_spec(a::kLowerBlock, {still});
  return m;
}

inline AnimTable anim_table(const std::map<std::uint64_t, support::ActionSpec>& actions) {
  support::AnimWriter w;
  for (const auto& [number, spec] : actions)
    w.action(kAvatarShape, static_cast<std::uint32_t>(number), spec);
  const Bytes bytes = w.build();
  return anim::parse(bytes, anim::shape_count(bytes.size()));
}

// A state as a fresh game has it, facing the direction, without going
// through the start pose.
inline AvatarState standing(std::uint64_t facing) {
  AvatarState s;
  s.facing = facing;
  s.current_action = acts::action::kStand;
  s.current_direction = facing;
  s.pose_action = acts::action::kStand;
  return s;
}

struct AvatarGame {
  AvatarGame()
      : g(support::GameBuilder()
              .shape(kAvatarShape,
                     {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 5})
              .shape(kFloorShape, {.flags = shapeflag::kSolid | shapeflag::kSurfaceB,
                                   .x_size = 8,
                                   .y_size = 8,
                                   .z_size = 4})
              .shape(kWallShape,
                     {.flags = shapeflag::kSolid, .x_size = 8, .y_size = 1, .z_size = 8})
              .shape(kBlockShape, {.flags = shapeflag::kSolid | shapeflag::kSurfaceB,
                                   .x_size = 4,
                                   .y_size = 8,
                                   .z_size = 8})
              .shape(kGroundShape, {.flags = shapeflag::kSolid | shapeflag::kSurfaceB,
                                    .x_size = 16,
                                    .y_size = 16,
                                    .z_size = 0})
              .build()) {
    set_actions(avatar_actions());
    support::lay(g, g.world, kFloor, support::stored_at(kFloorShape, kFloorMax, kFloorMax));
    support::lay(g, g.world, kWall,
                 support::stored_at(kWallShape, kFloorMax, kFloorMin, kFloorTop));
    support::lay(g, g.world, kBlock, support::stored_at(kBlockShape, kFloorMin, kFloorMax));
    support::lay(g, g.world, kGround, support::stored_at(kGroundShape, 1536, 1536));
    StoredItem avatar = support::stored_at(kAvatarShape, kStartX, kStartY, kFloorTop);
    avatar.npc = acts::kAvatar;
    avatar.frame = frame_of(acts::action::kStand, kSouth, 0);
    support::lay(g, g.world, acts::kAvatar, avatar);
    state = standing(kSouth);
  }

  void set_actions(const std::map<std::uint64_t, support::ActionSpec>& actions) {
    g.data->anim = anim_table(actions);
  }
  acts::ActsData d() const { return {*g.data, *g.world_data}; }
  WorldPoint avatar_at() const {
    const StoredItem& s = world::find(g.world, acts::kAvatar)->stored;
    return {s.x, s.y, s.z};
  }
  // Moves the Avatar without animating it.
  void place(WorldPoint p) {
    StoredItem s = world::find(g.world, acts::kAvatar)->stored;
    s.x = p.x;
    s.y = p.y;
    s.z = p.z;
    world::set_record_of(g.world, *g.world_data, acts::kAvatar, s);
  }
  // Runs the handling for `frames` frames of the same input; whether any
  // frame reported a change.
  bool run(const AvatarInput& in, int frames = 1, float dt = 1.0f / 30) {
    bool changed = false;
    for (int i = 0; i < frames; ++i)
      changed = acts::avatar_actions(state, d(), g.world, in, dt) || changed;
    return changed;
  }

  Game g;
  AvatarState state;
};

// A queue entry that prints itself in a failure.
struct Entry {
  std::uint64_t action = 0;
  std::optional<std::uint64_t> direction;

  bool operator==(const Entry&) const = default;
  friend void PrintTo(const Entry& e, std::ostream* os) {
    *os << "(" << e.action;
    if (e.direction) *os << ", " << *e.direction;
    *os << ")";
  }
};

// An input holding the walk in a direction.
inline AvatarInput walking(std::uint64_t direction, bool run = false) {
  AvatarInput in;
  in.walk = 1;
  in.direction = direction;
  in.run = run ? 1 : 0;
  return in;
}

class AvatarWorld : public ::testing::Test, public AvatarGame {};

}  // namespace avatar_test
