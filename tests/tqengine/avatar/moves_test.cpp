// The dry run of a walk, run or careful step before it starts: which of its
// steps it tries, how far it gets, and a drop told apart from a block.

#include <limits>
#include <optional>
#include <vector>

#include "tests/tqengine/avatar/avatar_fixture.hpp"
#include "tqengine/src/avatar/acts/moves.hpp"

namespace avatar_test {
namespace {

namespace a = acts::action;
using acts::MoveCheck;

struct Trial {
  const char* name;
  std::optional<support::ActionSpec> spec;  // replaces the walk
  WorldPoint from;
  std::uint64_t direction;
  std::uint8_t half_toggle;
  std::uint64_t current_action;
  MoveCheck result;
  WorldPoint end;
};

class TryMove : public AvatarWorld, public ::testing::WithParamInterface<Trial> {};

TEST_P(TryMove, RunsTheStepsAsFarAsTheyGo) {
  const Trial& c = GetParam();
  if (c.spec) {
    auto specs = avatar_actions();
    specs[a::kWalk] = *c.spec;
    set_actions(specs);
  }
  place(c.from);
  WorldPoint p = c.from;
  EXPECT_EQ(acts::try_move(c.current_action, c.half_toggle, d(), g.world, a::kWalk, c.direction, p),
            c.result);
  EXPECT_EQ(p, c.end);
  // Nothing moved for real.
  EXPECT_EQ(avatar_at(), c.from);
}

constexpr WorldPoint kStartPoint{kStartX, kStartY, kFloorTop};

constexpr WorldPoint at(std::int32_t x, std::int32_t y, std::int32_t z = kFloorTop) {
  return {x, y, z};
}

// Entries advancing 1, 2, 4 and 8 units of 4 tell which of them ran.
support::ActionSpec telling(std::uint16_t flags) {
  return action_spec(a::kWalk, {{.advance = 1}, {.advance = 2}, {.advance = 4}, {.advance = 8}},
                     flags);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, TryMove,
    ::testing::Values(
        Trial{"FreeWalk",
              {},
              kStartPoint,
              kSouth,
              0,
              a::kStand,
              MoveCheck::kFree,
              at(kStartX, kStartY + 32)},
        // Near the wall the third step of 8 north is refused.
        Trial{"BlockedPartWay",
              {},
              at(kStartX, 1072),
              kNorth,
              0,
              a::kStand,
              MoveCheck::kBlocked,
              at(kStartX, 1056)},
        Trial{"BlockedAtOnce",
              {},
              at(kStartX, 1056),
              kNorth,
              0,
              a::kStand,
              MoveCheck::kBlocked,
              at(kStartX, 1056)},
        // One step stays on the floor, the next goes 32 down.
        Trial{"DropPastTheEdge",
              {},
              at(1296, kStartY),
              kEast,
              0,
              a::kStand,
              MoveCheck::kDrop,
              at(1304, kStartY)},
        // Over the low ground: a step down of 16 is a step, of 17 a drop.
        Trial{"StepDownOf16", action_spec(a::kWalk, {{.advance = 2}}), at(1400, 1400, 16), kEast, 0,
              a::kStand, MoveCheck::kFree, at(1408, 1400, 0)},
        Trial{"StepDownOf17", action_spec(a::kWalk, {{.advance = 2}}), at(1400, 1400, 17), kEast, 0,
              a::kStand, MoveCheck::kDrop, at(1400, 1400, 17)},
        Trial{"EntriesWithoutDistanceAreNotTried", action_spec(a::kWalk, {{}, {.z = 8}}),
              at(kStartX, 1056), kNorth, 0, a::kStand, MoveCheck::kFree, at(kStartX, 1056)},
        // Two halves with a lead-in: the first half is entry 2, then the
        // last entry, where the walk comes to rest, is tried too.
        Trial{"FirstHalfAndTheRestingEntry", telling(0x05), kStartPoint, kSouth, 0, a::kStand,
              MoveCheck::kFree, at(kStartX, kStartY + 48)},
        Trial{"SecondHalf", telling(0x05), kStartPoint, kSouth, 1, a::kStand, MoveCheck::kFree,
              at(kStartX, kStartY + 40)},
        // A lead-in entry is left out when the walk goes on.
        Trial{"LeadInWhenStarting", telling(0x04), kStartPoint, kSouth, 0, a::kStand,
              MoveCheck::kFree, at(kStartX, kStartY + 60)},
        Trial{"NoLeadInWhenGoingOn", telling(0x04), kStartPoint, kSouth, 0, a::kWalk,
              MoveCheck::kFree, at(kStartX, kStartY + 56)},
        Trial{"DirectionPastSeven",
              {},
              kStartPoint,
              8,
              0,
              a::kStand,
              MoveCheck::kBlocked,
              kStartPoint}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AvatarWorld, TryMoveWithoutTheActionOrTheAvatarIsBlocked) {
  auto specs = avatar_actions();
  specs.erase(a::kWalk);
  set_actions(specs);
  WorldPoint p{kStartX, kStartY, kFloorTop};
  EXPECT_EQ(acts::try_move(a::kStand, 0, d(), g.world, a::kWalk, kSouth, p), MoveCheck::kBlocked);
  EXPECT_EQ(acts::try_move(a::kStand, 0, d(), g.world, a::kRun, kSouth, p), MoveCheck::kFree);
  world::remove_item(g.world, acts::kAvatar);
  EXPECT_EQ(acts::try_move(a::kStand, 0, d(), g.world, a::kRun, kSouth, p), MoveCheck::kBlocked);
}

TEST_F(AvatarWorld, SidestepTriesBothSidesAtEachDistanceInTurn) {
  // A post in the Avatar's way north: a walk north is free 32 or 48 units
  // to either side, the west tried first.
  support::lay(g, g.world, 400, support::stored_at(kAvatarShape, kStartX, 1100, kFloorTop));
  const WorldPoint p{kStartX, kStartY, kFloorTop};
  struct Row {
    std::vector<std::int32_t> distances;
    std::optional<WorldPoint> place;
  };
  for (const Row& r : {Row{{16}, std::nullopt}, Row{{16, 32}, at(kStartX - 32, kStartY)},
                       Row{{48}, at(kStartX - 48, kStartY)}, Row{{}, std::nullopt},
                       // Far past the map: no place, and no overflow on the way.
                       Row{{std::numeric_limits<std::int32_t>::min()}, std::nullopt}}) {
    EXPECT_EQ(acts::sidestep(state, d(), g.world, a::kWalk, kNorth, p, r.distances), r.place)
        << r.distances.size();
  }
  // The other side when the west is walled off.
  support::lay(g, g.world, 401, support::stored_at(kAvatarShape, kStartX - 40, kStartY, kFloorTop));
  const std::vector<std::int32_t> near{16, 32};
  EXPECT_EQ(acts::sidestep(state, d(), g.world, a::kWalk, kNorth, p, near),
            at(kStartX + 32, kStartY));
}

}  // namespace
}  // namespace avatar_test
