// The demo game played through the player's own input handling: the arrow
// keys, alone and in pairs, walk a new game's Avatar into the edge of its
// field in each of the eight directions, and the opposite keys walk it back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/tqview/demo_app.hpp"
#include "tqview/src/app/game_frame.hpp"

namespace {

using app::KeyCode;

// Frames the Avatar may take to cross the field, and to stand still at its
// edge before it counts as stopped.
constexpr int kMostFrames = 1200;
constexpr int kStillFrames = 30;
// Far enough that it was a walk and not a shuffle on the spot.
constexpr std::int64_t kAWalk = 32;

struct Walker : demo_test::DemoApp {
  WorldPoint avatar_at() {
    const Item* me = world::find(game().world, 1);
    return me ? WorldPoint{me->stored.x, me->stored.y, me->stored.z} : WorldPoint{};
  }
  void frame() {
    clock->advance_ms(33);
    draw::step_game(a, game(), view, 0.033f, clock->now());
  }
  // Holds the keys until the Avatar has stood still for a while, or for
  // `frames` frames, lets them go, and gives where it stopped.
  WorldPoint walk(const std::vector<KeyCode>& keys, int frames) {
    for (const KeyCode k : keys) key(k);
    WorldPoint last = avatar_at();
    int still = 0;
    for (int f = 0; f < frames && still < kStillFrames; ++f) {
      frame();
      const WorldPoint now = avatar_at();
      still = now == last ? still + 1 : 0;
      last = now;
    }
    for (const KeyCode k : keys) key(k, false);
    for (int f = 0; f < 3; ++f) frame();
    return last;
  }

  draw::FrameView view{1280, 800, 2};
};

std::int64_t distance(WorldPoint p, WorldPoint q) {
  return std::max(std::llabs(std::int64_t{p.x} - q.x), std::llabs(std::int64_t{p.y} - q.y));
}

TEST(EdgeWalk, TheArrowKeysWalkIntoEveryEdgeAndBackAgain) {
  using K = KeyCode;
  const std::vector<std::vector<KeyCode>> ways = {
      {K::ArrowUp},   {K::ArrowUp, K::ArrowRight},  {K::ArrowRight}, {K::ArrowDown, K::ArrowRight},
      {K::ArrowDown}, {K::ArrowDown, K::ArrowLeft}, {K::ArrowLeft},  {K::ArrowUp, K::ArrowLeft},
  };
  for (std::size_t w = 0; w < ways.size(); ++w) {
    Walker d;
    const WorldPoint start = d.avatar_at();
    const WorldPoint edge = d.walk(ways[w], kMostFrames);
    ASSERT_GE(distance(start, edge), kAWalk) << "way " << w;
    const WorldPoint away = d.walk(ways[(w + 4) % 8], 3 * kStillFrames);
    EXPECT_GE(distance(edge, away), kAWalk) << "way " << w;
    // Back the way it came, not along the edge.
    EXPECT_LT(distance(start, away), distance(start, edge)) << "way " << w;
  }
}

}  // namespace
