/*
 * Turns frame time into game steps: a frame lets the Avatar act, adds its time to the clock's
 * store and runs a tick for as long as the store pays for one. A tick walks one table of named
 * steps, which pass data on through the Game and through a scratch record that lives for that tick
 * alone. A step answers true to let the tick go on and false to end it there. Sounds and the
 * returned flags are settled once a frame, after its last tick.
 */
#include "tqengine/src/run/tick.hpp"

#include <array>

#include "tqengine/src/avatar/update/frame.hpp"
#include "tqengine/src/avatar/update/ledge.hpp"
#include "tqengine/src/combat/collapses.hpp"
#include "tqengine/src/combat/combat_turns.hpp"
#include "tqengine/src/combat/deaths.hpp"
#include "tqengine/src/combat/landings.hpp"
#include "tqengine/src/combat/target_sequence.hpp"
#include "tqengine/src/fireball/fireballs.hpp"
#include "tqengine/src/game/animations.hpp"
#include "tqengine/src/game/camera.hpp"
#include "tqengine/src/game/clock.hpp"
#include "tqengine/src/game/contact_strikes.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/fast_area.hpp"
#include "tqengine/src/game/npc_stats.hpp"
#include "tqengine/src/game/quake.hpp"
#include "tqengine/src/game/talk_gestures.hpp"
#include "tqengine/src/game/tick_flags.hpp"
#include "tqengine/src/game/tick_step.hpp"
#include "tqengine/src/game/touches.hpp"
#include "tqengine/src/game/vitals.hpp"
#include "tqengine/src/gravity/tick_steps.hpp"
#include "tqengine/src/path/followers.hpp"
#include "tqengine/src/path/wander.hpp"
#include "tqengine/src/run/request_step.hpp"
#include "tqengine/src/spawn/tick_steps.hpp"
#include "tqengine/src/timers/tick_steps.hpp"
#include "tqengine/src/travel/eggs.hpp"
#include "tqengine/src/travel/travel.hpp"

namespace game {

namespace {

// The camera steps; then the processes that the requests and the camera
// are done with are finished, and the talkers gesture.
bool step_camera_and_talk(Game& g, TickScratch& scratch) {
  step_camera(g, scratch);
  finish_gathered(g, scratch);
  talk::gesture(g);
  return true;
}

// The moving items' snapshot is taken before a falling Avatar may catch a
// ledge and leave them.
bool settle_moving_items(Game& g, TickScratch& scratch) {
  gravity::settle(g, scratch);
  avatar::catch_ledge(g);
  return true;
}

// Temporary creatures that leave the fast area are struck down.
bool run_fast_area_events(Game& g, TickScratch&) {
  fast_area_events_due(g, combat::actor_down);
  return true;
}

// The name is what observers and tick_steps() show; run answers false to end the tick.
struct NamedStep {
  std::string_view name;
  Step run;
};

// The row count is written out, so a new row needs the 34 raised; a count above the rows given
// would leave empty ones with no step to call. Rows run from top to bottom and moving one changes
// the game: the moving items are settled before they step, and the script requests are carried out
// right after the script machine's turn, within the same tick.
constexpr std::array<NamedStep, 34> kSteps{{
    {"count the tick", clock::count_tick},
    {"hatch the first egg", travel::hatch_first_egg},
    {"count down the quake", quake::count_down},
    {"enter the map", travel::enter_map},
    {"advance the clock", clock::advance},
    {"jitter the quake", quake::jitter},
    {"step the actor animations", animations::step_actors},
    {"finish ended processes", game::finish_ended_processes},
    {"handle frame triggers", spawn::handle_frame_triggers},
    {"collapse the dead", combat::collapse_dead},
    {"step the scenery", animations::step_scenery},
    {"query the eggs", travel::query_eggs},
    {"run the fast-area events", run_fast_area_events},
    {"run the schedules", clock::check_hour},
    {"step the path followers", path::step_all},
    {"step the wanderers", wander::step_all},
    {"count down the revivals", spawn::revive_due},
    {"regenerate", vitals::regenerate},
    {"step the target sequence", combat::step_target_sequence},
    {"step the fireballs", fireball::step_fireballs},
    {"step the delayed effects", ::timers::step_delayed_effects},
    {"step the item timers", ::timers::step_item_timers},
    {"settle the moving items", settle_moving_items},
    {"step the moving items", gravity::step_moving},
    {"handle the contacts", strike_contacts},
    {"handle the landings", combat::land_all},
    {"drop the unsupported actors", gravity::drop_unsupported},
    {"count down the NPCs", npc_stats::count_down},
    {"take the combat turns", combat::step_turns},
    {"track the fast-area actors", track_fast_area_actors},
    {"refill the free NPC numbers", spawn::refill_free_npc_numbers},
    {"run the script machine", game::run_script_machine},
    {"carry out the script requests", carry_out_requests},
    {"step the camera and the talk gestures", step_camera_and_talk},
}};

// Copied from kSteps while compiling, so the published names cannot drift from the order that
// runs.
constexpr std::array<std::string_view, kSteps.size()> kStepNames = [] {
  std::array<std::string_view, kSteps.size()> names{};
  for (std::size_t i = 0; i < kSteps.size(); ++i) names[i] = kSteps[i].name;
  return names;
}();

}  // namespace

// The span views a constant array, so a caller may keep it as long as the program runs.
std::span<const std::string_view> tick_steps() { return kStepNames; }

void tick(Game& g, const StepObserver& observe) {
  TickScratch scratch;
  for (const NamedStep& step : kSteps) {
    // The call comes before the step, so an observer also hears the step that ends the tick. An
    // empty observer is passed over.
    if (observe) observe(step.name);
    if (!step.run(g, scratch)) return;
  }
}

std::uint32_t update(Game& g, float dt, const AvatarInput& input, const StepObserver& observe) {
  // The Avatar acts before the frame's time is added, so this frame's ticks already see what it
  // did.
  const bool acted = avatar::frame(g, input, dt);
  // Time short of a tick stays stored: 0.05 s from an empty store runs one tick and leaves about
  // 1/60 s for the next frame.
  clock::add_frame_time(g.clock, dt);
  while (clock::take_tick_time(g.clock)) tick(g, observe);
  avatar::post_sounds(g);
  animations::post_step_sounds(g);
  const bool scripts = scripts_busy(g);
  refresh_roof_cache(g);
  const bool busy = avatar::busy(g);
  // Taking the flag clears it, so it is taken once and kept for the two places below that use it.
  const std::uint32_t refresh = tick_flags::take_fast_area_refresh(g.flags);
  // With the Avatar acting and busy, no scripts and a refresh of 1, this gives 0x01000101. When
  // the Avatar did not act, the refresh value itself fills the low bits.
  return (acted ? 1u : refresh) | (busy ? 1u << 8 : 0u) | (scripts ? 1u << 16 : 0u) | refresh << 24;
}

}  // namespace game
