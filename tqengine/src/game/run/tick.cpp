/*
 * Advances the game in fixed ticks, however long the frames are. update adds the frame time to an
 * accumulator and calls tick for each whole tick in it; tick runs the steps of kSteps in order
 * until one returns false. The steps share the Game: the early ones move the counters, the clock
 * and the animations, and the script machine runs near the end with the time they left. After the
 * ticks, update posts the sounds they gathered and releases the Avatar and the camera if no script
 * is live.
 */
#include "tqengine/src/game/run/tick.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/world/eggs.hpp"
#include "tqengine/src/game/fast_area.hpp"
#include "tqengine/src/travel/travel.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/actor_steps.hpp"
#include "tqengine/src/world/scenery.hpp"

namespace game {

namespace {

// What one tick's steps hand to later steps of the same tick.
struct TickScratch {
  std::vector<Unsupported> unsupported;
};

// A step returns false when it ends the tick.
using Step = bool (*)(Game&, TickScratch&);

constexpr std::uint16_t kEventAnim = 2;
constexpr std::uint16_t kEventCachedIn = 4;
constexpr std::uint16_t kEventHatch = 7;
constexpr std::uint32_t kFirstEggShape = 73;
constexpr std::uint16_t kFirstEggQuality = 36;
constexpr std::uint16_t kStopQuake = 0xC7;
constexpr std::int16_t kFeignDeathRise = 900;
constexpr std::uint64_t kRiseAction = 4;

bool built_later(Game&, TickScratch&) { return true; }

bool count_tick(Game& g, TickScratch&) {
  ++g.ticks;
  return true;
}

bool hatch_first_egg(Game& g, TickScratch&) {
  if (g.new_game == 0) return true;
  // Cleared before the search, so it happens once even if no egg is found.
  g.new_game = 0;
  const World& w = g.world;
  const std::size_t count = std::min(w.items().size(), w.numbers().size());
  for (std::size_t i = 0; i < count; ++i) {
    const Item& it = w.items()[i];
    // A slot whose number now leads to another slot is stale and must not receive the event.
    if (it.removed || it.off_map || world::index_of(w, w.numbers()[i]) != i) continue;
    if (it.stored.shape != kFirstEggShape || it.stored.quality != kFirstEggQuality) continue;
    call_event(g, w.numbers()[i], kEventHatch);
    return true;
  }
  fmt::print(stderr, "new game: no FIRST egg on map {}\n", w.map());
  return true;
}

bool count_down_quake(Game& g, TickScratch&) {
  if (g.quake_countdown == 0) return true;
  // The stop is called once, on the step from 1 to 0: a countdown of 3 ends the quake on the third
  // tick.
  if (--g.quake_countdown == 0) call_intrinsic(g, kStopQuake, {});
  return true;
}

bool enter_map(Game& g, TickScratch&) {
  if (g.map_entered == 0) return true;  // the periodic world routine is built later
  g.map_entered = 0;
  if (!g.scripts) return true;
  // The numbers are gathered before any event is sent, because a script may add or remove items
  // and upset a walk over the list.
  std::vector<ItemNumber> entered;
  const World& w = g.world;
  for (std::size_t i = 0; i < w.items().size() && i < w.numbers().size(); ++i) {
    const Item& it = w.items()[i];
    if (w.numbers()[i] > 255 && !it.removed && !it.off_map) entered.push_back(w.numbers()[i]);
  }
  for (const ItemNumber n : entered) call_event(g, n, kEventCachedIn);
  return true;
}

bool advance_clock(Game& g, TickScratch&) {
  ++g.clock;
  return true;
}

// Signed 8-bit arithmetic that wraps: the value's low byte, read as signed.
std::int8_t wrap8(std::int32_t v) {
  // 130 becomes -126.
  return static_cast<std::int8_t>(static_cast<std::uint8_t>(v & 0xFF));
}

// A random step of 1 either way, plus a pull of half the offset back towards zero. With s 3,
// offset 10, velocity 0 and a step of +1, the pull is 1 + 0 - 5 = -4, clamped to -3, and the
// offset becomes 7.
void jitter_axis(XorShift32& rng, std::int32_t s, std::int8_t& offset, std::int8_t& velocity) {
  const std::int32_t d = (rng.next() & 1) != 0 ? 1 : -1;
  const std::int8_t pull = wrap8(d + velocity - offset / 2);
  velocity = static_cast<std::int8_t>(std::clamp<std::int32_t>(pull, -s, s));
  offset = wrap8(offset + velocity);
}

bool jitter_quake(Game& g, TickScratch&) {
  QuakeState& q = g.quake;
  const std::uint16_t strength = g.scripts ? g.scripts->machine.quake : 0;
  if (strength == 0) {
    // With no quake the offsets go straight to zero, so that the view does not stay displaced.
    q.offset_x = q.offset_y = q.velocity_x = q.velocity_y = 0;
    return true;
  }
  // Keeps both clamp limits within a signed byte.
  const std::int32_t s = std::min<std::int32_t>(strength, 127);
  // Both axes draw from one generator, so swapping these calls changes the motion that a given
  // seed produces.
  jitter_axis(q.rng, s, q.offset_x, q.velocity_x);
  jitter_axis(q.rng, s, q.offset_y, q.velocity_y);
  return true;
}

bool step_animations(Game& g, TickScratch& scratch) {
  scratch.unsupported = actors::step_all(g.world, {*g.world_data, g.data->anim}, {});
  return true;
}

bool finish_ended_processes(Game& g, TickScratch&) {
  // Emptied even without scripts, so that old process numbers cannot finish unrelated processes
  // later.
  const std::vector<std::uint16_t> pids = std::exchange(g.world.finished_pids, {});
  if (!g.scripts) return true;
  for (const std::uint16_t pid : pids) procs::finish(g.scripts->machine, pid, 0);
  return true;
}

bool step_scenery(Game& g, TickScratch&) {
  for (const ItemNumber n : scenery::tick(g.world, *g.world_data, g.ticks)) {
    // Looked up anew for each number, since the event of an earlier item may have removed this
    // one.
    const Item* it = world::find(g.world, n);
    if (it != nullptr && it->fast_area == 1) call_event(g, n, kEventAnim);
  }
  return true;
}

bool query_eggs(Game& g, TickScratch&) {
  for (const EggEntry& e : world::egg_query(g.world, *g.world_data, g.teleport_arrival)) {
    if (const auto* hatch = std::get_if<EggHatch>(&e)) {
      call_event(g, hatch->egg, kEventHatch);
    } else if (const auto& t = std::get<EggTeleport>(e);
               travel::teleport(g, t.map, t.destination)) {
      // After a teleport the remaining entries belong to the map just left, so the tick ends here
      // and its later steps, the script machine among them, do not run.
      return false;
    }
  }
  return true;
}

bool run_fast_area_events(Game& g, TickScratch&) {
  // Runs on ticks 1, 11, 21 and so on, or at once when a refresh is asked for. update clears that
  // request only after its last tick.
  if (g.ticks % 10 == 1 || g.fast_area_refresh != 0) world::fast_area_events(g);
  return true;
}

bool run_schedules(Game& g, TickScratch&) {
  const std::uint32_t hour = g.clock / kTicksPerHour;
  if (g.hour_cache != hour) g.hour_cache = hour;  // the schedule pass is built later
  return true;
}

// One cycle is 1800 ticks: mana grows at 900, hit points and hunger at 1800. Points stop at twice
// the stat, so an intelligence of 20 allows 40 mana.
bool regenerate(Game& g, TickScratch&) {
  if (g.avatar_dead != 0) return true;
  ++g.regeneration;
  if (g.npc_stats.size() < 2) return true;
  NpcStats& a = g.npc_stats[kAvatar];
  if (g.regeneration == kRegenerationCycle / 2 && a.mana < 2 * a.intelligence) ++a.mana;
  // Not an equality test, because the counter also runs while there are no stats and may already
  // be past the cycle.
  if (g.regeneration >= kRegenerationCycle) {
    g.regeneration = 0;
    if (a.hit_points < 2 * a.strength) ++a.hit_points;
    if (g.hunger < kMaxHunger) ++g.hunger;
  }
  return true;
}

bool count_down_npcs(Game& g, TickScratch&) {
  const std::size_t end = std::min<std::size_t>(g.npc_stats.size(), 256);
  for (std::size_t n = 1; n < end; ++n) {
    NpcStats& s = g.npc_stats[n];
    if (s.further_word != 0) --s.further_word;
    if (s.feign_death == 0) continue;
    // The rise starts on the step from 901 to 900, and the counter then runs on towards 0. A
    // counter that begins at 900 or less never starts it.
    if (--s.feign_death != kFeignDeathRise || s.dead) continue;
    const auto npc = static_cast<ItemNumber>(n);
    const auto dir = actors::facing(g.world, g.data->anim, npc);
    if (dir)
      actors::start_animation(g.world, {*g.world_data, g.data->anim}, npc, kRiseAction, *dir);
  }
  return true;
}

bool run_script_machine(Game& g, TickScratch&) {
  if (!g.scripts) return false;
  // Copied before the scripts run, so that they see the time of this tick and not of the last.
  g.scripts->machine.minutes = g.clock / kTicksPerMinute;
  g.scripts->machine.clock = g.clock;
  run_scripts(g);
  return true;
}

struct NamedStep {
  std::string_view name;
  Step run;
};

// The order is part of the behaviour: the tick is counted before steps that read g.ticks, and the
// clock moves before the script machine copies it. Keep the size equal to the number of rows,
// since a missing row would leave a null function to call.
constexpr std::array<NamedStep, 34> kSteps{{
    {"count the tick", count_tick},
    {"hatch the first egg", hatch_first_egg},
    {"count down the quake", count_down_quake},
    {"enter the map", enter_map},
    {"advance the clock", advance_clock},
    {"jitter the quake", jitter_quake},
    {"step the actor animations", step_animations},
    {"finish ended processes", finish_ended_processes},
    {"handle frame triggers", built_later},
    {"collapse the dead", built_later},
    {"step the scenery", step_scenery},
    {"query the eggs", query_eggs},
    {"run the fast-area events", run_fast_area_events},
    {"run the schedules", run_schedules},
    {"step the path followers", built_later},
    {"step the wanderers", built_later},
    {"count down the revivals", built_later},
    {"regenerate", regenerate},
    {"step the target sequence", built_later},
    {"step the fireballs", built_later},
    {"step the delayed effects", built_later},
    {"step the item timers", built_later},
    {"settle the moving items", built_later},
    {"step the moving items", built_later},
    {"handle the contacts", built_later},
    {"handle the landings", built_later},
    {"drop the unsupported actors", built_later},
    {"count down the NPCs", count_down_npcs},
    {"take the combat turns", built_later},
    {"track the fast-area actors", built_later},
    {"refill the free NPC numbers", built_later},
    {"run the script machine", run_script_machine},
    {"carry out the script requests", built_later},
    {"step the camera and the talk gestures", built_later},
}};

// Built from kSteps, so the published names cannot drift from the steps that run.
constexpr std::array<std::string_view, kSteps.size()> kStepNames = [] {
  std::array<std::string_view, kSteps.size()> names{};
  for (std::size_t i = 0; i < kSteps.size(); ++i) names[i] = kSteps[i].name;
  return names;
}();

bool live_process(const Process& p) {
  if (p.finished) return false;
  return p.stack() != nullptr || (std::holds_alternative<NativeBody>(p.body) && p.type != 517);
}

// When no script runs any longer, the Avatar leaves stasis and the camera
// follows it again.
bool scripts_busy(Game& g) {
  if (!g.scripts) return false;
  UsecodeVm& m = g.scripts->machine;
  // One live process is enough to leave stasis and the camera as they are.
  if (std::any_of(m.processes.begin(), m.processes.end(), live_process)) return true;
  m.avatar_in_stasis = false;
  g.camera_follow = 1;
  g.followed_item = kAvatar;
  g.camera_pan = false;
  return false;
}

// Footsteps and animation sounds of the frame become game events: the
// animation's own sound plays at the item, a footstep is an item sound.
void post_step_sounds(Game& g) {
  // Taken out whole, so each sound is posted once.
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

}  // namespace

std::span<const std::string_view> tick_steps() { return kStepNames; }

void tick(Game& g, const StepObserver& observe) {
  TickScratch scratch;
  for (const NamedStep& step : kSteps) {
    // Called before the step, so the observer also hears of the one that ends the tick.
    if (observe) observe(step.name);
    if (!step.run(g, scratch)) return;
  }
}

std::uint32_t update(Game& g, float dt, const StepObserver& observe) {
  // A negative time counts as 0, and a long frame is cut so that it cannot demand a flood of
  // ticks. Time short of a tick stays for the next call: 2.5 ticks' worth runs two and keeps half.
  g.accumulator += std::min(kMaxFrameSeconds, std::max(0.0f, dt));
  while (g.accumulator >= kTickSeconds) {
    g.accumulator -= kTickSeconds;
    tick(g, observe);
  }
  post_step_sounds(g);
  const bool busy = scripts_busy(g);
  refresh_roof_cache(g);
  const std::uint32_t refresh = g.fast_area_refresh;
  g.fast_area_refresh = 0;
  return refresh | (busy ? 1u << 16 : 0u) | refresh << 24;
}

}  // namespace game
