#pragma once
// The Avatar's test world with its action queue at hand: queue, start and
// play frames, and change single actions of the animation table.

#include <map>
#include <optional>

#include "tests/tqengine/avatar/avatar_fixture.hpp"
#include "tqengine/src/avatar/acts/playback.hpp"
#include "tqengine/src/world/actor_queries.hpp"

namespace avatar_test {

constexpr float kTick = 1.0f / 30;
constexpr WorldPoint kStart{kStartX, kStartY, kFloorTop};

class Playback : public AvatarWorld {
 protected:
  // A 32 x 32 x 40 solid post standing on the floor, its high corner at
  // (x, y).
  void post(ItemNumber n, std::int32_t x, std::int32_t y) {
    support::lay(g, g.world, n, support::stored_at(kAvatarShape, x, y, kFloorTop));
  }
  void queue(std::uint64_t action, std::optional<std::uint64_t> direction = std::nullopt) {
    state.queue.push_back({action, direction});
  }
  void start() { acts::start_next(state, d(), g.world); }
  bool play(float dt = kTick) { return acts::play_frame(state, d(), g.world, dt); }
  // Replaces one action of the Avatar's, keeping earlier replacements.
  void change(std::uint64_t action, const support::ActionSpec& spec) {
    specs_[action] = spec;
    set_actions(specs_);
  }
  DrawOffset offset() const { return actors::draw_offset(g.world, acts::kAvatar); }

 private:
  std::map<std::uint64_t, support::ActionSpec> specs_ = avatar_actions();
};

}  // namespace avatar_test
