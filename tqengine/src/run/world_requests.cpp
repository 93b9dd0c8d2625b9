/*
 * Carries out script requests on the world and the Avatar, with the overload chosen by the
 * request's type. Most pass their fields straight to the module that owns the state; the chaos,
 * time and sprite requests first search, convert or clamp. Scripts may be absent from the Game, so
 * the handlers that use them test for that.
 */
#include "tqengine/src/run/world_requests.hpp"

#include <algorithm>

#include "tqengine/src/game/clock.hpp"
#include "tqengine/src/game/contacts.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/npc_stats.hpp"
#include "tqengine/src/game/target_sequence.hpp"
#include "tqengine/src/game/timers.hpp"
#include "tqengine/src/game/vitals.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/search.hpp"

namespace game::world_requests {

namespace {

constexpr std::uint32_t kChaosShape = 592;
constexpr std::int32_t kChaosReach = 160;
constexpr std::uint16_t kUseEvent = 1;

}  // namespace

void carry_out(Game& g, const ScriptRequest::SetDead& r) {
  npc_stats::set_dead(g, r.npc, r.flag != 0);
}

void carry_out(Game& g, const ScriptRequest::IgniteChaos& r) {
  if (!g.scripts) return;
  for (const ItemNumber n : search::items_in_square(g.world, r.x, r.y, kChaosReach)) {
    // Each number is looked up again when its turn comes, and one that no longer has an item is
    // passed over.
    const Item* it = world::find(g.world, n);
    if (it != nullptr && it->stored.shape == kChaosShape) call_event(g, n, kUseEvent);
  }
}

void carry_out(Game& g, const ScriptRequest::GrantPeace&) { target_sequence::start(g); }

void carry_out(Game& g, const ScriptRequest::Moved& r) { contacts::refresh(g, r.item); }

void carry_out(Game& g, const ScriptRequest::Practice& r) { vitals::practice(g, r.stat, r.amount); }

void carry_out(Game& g, const ScriptRequest::Feed& r) { vitals::feed(g, r.food); }

// The hours are widened with their sign before the cast, so -1 goes in as 4294967295.
void carry_out(Game& g, const ScriptRequest::SetHours& r) {
  // Hours before the start wrap round as the clock itself does.
  clock::set_time(g.clock, static_cast<std::uint32_t>(std::int32_t{r.hours}) * kTicksPerHour);
  clock::forget_hour(g.clock);
}

void carry_out(Game& g, const ScriptRequest::Sprite& r) {
  // Bad ranges are raised to the least that plays: first frame 4, last frame 2, repeats 0 and
  // delay 0 become frames 4 to 4, one cycle and a delay of 1.
  const timers::SpriteSpec spec{
      .shape = static_cast<std::uint32_t>(r.shape),
      .first_frame = static_cast<std::uint32_t>(r.first_frame),
      .last_frame = static_cast<std::uint32_t>(std::max(r.last_frame, r.first_frame)),
      .cycles = static_cast<std::uint32_t>(std::max(r.repeats, 1)),
      .delay = static_cast<std::uint32_t>(std::max(r.delay, 1)),
      .pid = r.pid,
      .at = r.point,
  };
  if (timers::start_sprite(g, spec)) return;
  // No timer was started to finish the process later, so it is finished here; pid 0 names no
  // process.
  if (r.pid != 0 && g.scripts) procs::finish(g.scripts->machine, r.pid, 0);
}

}  // namespace game::world_requests
