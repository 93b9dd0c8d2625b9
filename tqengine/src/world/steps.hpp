#pragma once
// Steps of actors: one frame of a walk in one of eight directions, a walking
// step that finds the ground it climbs to or falls onto, a step of an
// animation, and where a whole animation ends. None changes the World.
//
// Items an actor already overlaps where it starts never block its step.

#include <cstdint>
#include <limits>
#include <optional>

#include "tqdata/src/anim.hpp"
#include "tqengine/src/world/collision.hpp"

namespace collision {

// The unit step of a direction; 0 is north (toward smaller y), clockwise.
struct DirectionStep {
  std::int32_t dx = 0;
  std::int32_t dy = 0;

  bool operator==(const DirectionStep&) const = default;
};
// None for a direction outside 0 to 7.
std::optional<DirectionStep> direction_step(std::uint64_t direction);

// Animation frames advance in units of this many world units.
constexpr std::int32_t kAdvanceUnit = 4;
// How far the frame moves along the direction: its advance in world units;
// none for a direction outside 0 to 7.
std::optional<DirectionStep> frame_offset(const AnimFrame& frame, std::uint64_t direction);

// What the walking steps climb and fall at most.
constexpr std::int32_t kClimb = 8;
constexpr std::int32_t kWalkFall = 8;
// The fall limit of the Avatar's actions: none.
constexpr std::int32_t kNoFallLimit = std::numeric_limits<std::int32_t>::max();

// The predicates of the cell walks. `start` is the stepping item's box where
// it stands, `dest` where the step takes it.
bool is_step_obstacle(std::uint32_t index, const Item& it, std::uint32_t own, const WorldBox& dest,
                      bool with_actors);
bool blocks_step(std::uint32_t index, const Item& it, std::uint32_t own, const WorldBox& start,
                 const WorldBox& dest, bool with_actors);
bool blocks_anim_step(std::uint32_t index, const Item& it, std::uint32_t own, const WorldBox& start,
                      const WorldBox& dest);

// One frame of the item's walk from p: the frame's advance along the
// direction and its height offset (never below 0), or for a climbing frame
// the ground found by `step_target`. None when something solid is in the
// way or the direction is outside 0 to 7.
std::optional<WorldPoint> try_step(const World& w, ItemNumber item, WorldPoint p,
                                   const AnimFrame& frame, std::uint64_t direction,
                                   bool with_actors);
// A walking step from p by (dx, dy) onto the highest ground at most `climb`
// above p.z and at most `fall` below it, with room for the body above it.
std::optional<WorldPoint> step_target(const World& w, ItemNumber item, WorldPoint p,
                                      std::int32_t dx, std::int32_t dy, bool with_actors,
                                      std::int32_t climb, std::int32_t fall);
// A step of an animation from where the item stands, by (dx, dy) and dz
// (never below height 0); actors always block.
std::optional<WorldPoint> step_block(const World& w, ItemNumber item, std::int32_t dx,
                                     std::int32_t dy, std::int32_t dz);

// Where the animation (action, direction) of the item's shape ends when
// none of its frames meets an obstacle. With `span_test`, each frame's box
// is swept from the height before it and whatever the item overlaps where
// it stands is passed over; without, each frame's box is placed alone.
std::optional<WorldPoint> anim_end(const World& w, const WorldData& data, const AnimTable& table,
                                   ItemNumber item, std::uint64_t action, std::uint64_t direction,
                                   bool span_test);
// Where the animation ends when the item can stand there, supported.
std::optional<WorldPoint> can_stand(const World& w, const WorldData& data, const AnimTable& table,
                                    ItemNumber item, std::uint64_t action, std::uint64_t direction);

}  // namespace collision
