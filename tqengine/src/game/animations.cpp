/*
 * Advances actor animations and scenery each tick and turns the step sounds left in the World into
 * game events.
 */
#include "tqengine/src/game/animations.hpp"

#include <utility>
#include <vector>

#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/world/actor_steps.hpp"
#include "tqengine/src/world/scenery.hpp"

namespace game::animations {

namespace {

constexpr std::uint16_t kEventAnim = 2;

}  // namespace

bool step_actors(Game& g, TickScratch& scratch) {
  // Items in flight are moved by gravity, not by their animations.
  const std::vector<ItemNumber> flying = moving_items::numbers(g.moving_items);
  // The result replaces what the scratch held, for a later step to use.
  scratch.unsupported = actors::step_all(g.world, {*g.world_data, g.data->anim}, flying);
  return true;
}

bool step_scenery(Game& g, TickScratch&) {
  for (const ItemNumber n : scenery::tick(g.world, *g.world_data, g.clock.ticks)) {
    // Looked up afresh for each number, since the event called for an earlier one may have changed
    // the World.
    const Item* it = world::find(g.world, n);
    if (it != nullptr && it->fast_area == 1) call_event(g, n, kEventAnim);
  }
  return true;
}

void post_step_sounds(Game& g) {
  // Taking the list out leaves it empty, so no sound is posted twice.
  std::vector<StepSound> sounds = std::exchange(g.world.step_sounds, {});
  for (const StepSound& s : sounds) {
    if (s.kind == 2) {
      post_event(g, {GameEvent::Sound{.sound = s.sound, .item = s.actor}});
    } else {
      const auto loud = static_cast<std::uint8_t>(s.kind & 1);
      post_event(g, {GameEvent::ItemSound{.loud = loud, .sound = s.sound, .item = s.actor}});
    }
  }
}

}  // namespace game::animations
