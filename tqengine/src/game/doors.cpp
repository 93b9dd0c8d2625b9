/*
 * Passes events, item scripts and intrinsic calls from the Game to its script machine. Each call
 * that runs the machine or an intrinsic first borrows a short-lived host over the current World
 * and its data. Events started on items become processes, which run_scripts then steps. In the
 * tick, finish_ended_processes hands over the processes the World reported as ended, and
 * run_script_machine sets the machine's time before stepping it.
 */
#include "tqengine/src/game/doors.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "tqengine/src/game/camera.hpp"
#include "tqengine/src/game/game_host.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"

namespace game {

namespace {

// The wanderers' native processes (type 517) keep nobody busy.
constexpr std::uint16_t kWanderType = 517;

// Lent for one call into the machine, over the Game's current World, its
// data, its NPC stats and the Worlds of the maps left earlier.
GameHost lend_host(Game& g) {
  return GameHost(HostParts{g.world, *g.world_data, *g.data, g.npc_stats, &g.maps.left,
                            &g.fixed_edits,
                            g.scripts ? &g.scripts->machine.print_line : &g.print_line});
}

// An unfinished process counts if it has a stack, or if its body is native and its type is not
// 517.
bool live_process(const Process& p) {
  if (p.finished) return false;
  return p.stack() != nullptr ||
         (std::holds_alternative<NativeBody>(p.body) && p.type != kWanderType);
}

}  // namespace

void post_event(Game& g, GameEvent event) {
  if (g.scripts) g.scripts->machine.events.push_back(std::move(event));
}

std::vector<GameEvent> take_events(Game& g) {
  if (!g.scripts) return {};
  return events::take(g.scripts->machine.events);
}

bool call_event(Game& g, ItemNumber item, std::uint16_t event) {
  if (!g.scripts) return false;
  GameHost host = lend_host(g);
  return procs::start_event(g.scripts->machine, g.scripts->archive, host, item, event).has_value();
}

void call_event_with(Game& g, ItemNumber item, std::uint32_t event, ItemNumber other,
                     std::uint16_t value) {
  if (!g.scripts) return;
  const Item* it = world::find(g.world, item);
  if (it == nullptr) return;
  ScriptState& s = *g.scripts;
  // The class depends on the item's stored state and its shape's type flags as well as its number,
  // hence the lookup in the World first.
  const std::uint32_t klass = procs::event_class(
      s.archive, item, it->stored, host::type_flag_word(*g.data, it->stored.shape), event);
  // Stacks hold 16-bit class numbers.
  if (klass > 0xFFFF) return;
  const auto offset = usecode::event_offset(s.archive, klass, event);
  if (!offset) return;
  // Words go in low byte first: item 0x012C becomes 2C 01.
  const std::array<std::uint8_t, 2> self{static_cast<std::uint8_t>(item),
                                         static_cast<std::uint8_t>(item >> 8)};
  const std::array<std::uint8_t, 4> args{
      static_cast<std::uint8_t>(other), static_cast<std::uint8_t>(other >> 8),
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  procs::start(s.machine, static_cast<std::uint16_t>(klass), *offset, self, args);
}

bool look_at(Game& g, ItemNumber item) {
  // Recorded before the call, which returns early without scripts.
  g.last_look = LastLook{item, g.clock.ticks};
  return call_event(g, item, 0);
}

std::uint32_t call_intrinsic(Game& g, std::uint16_t number, ByteView arguments) {
  if (!g.scripts) return 0;
  GameHost host = lend_host(g);
  return static_cast<std::uint32_t>(procs::call_intrinsic_detached(
      g.scripts->machine, host, g.scripts->archive, number, arguments));
}

void run_scripts(Game& g) {
  if (!g.scripts) return;
  GameHost host = lend_host(g);
  vm::tick(g.scripts->machine, host, g.scripts->archive);
}

bool finish_ended_processes(Game& g, TickScratch&) {
  // Emptied before the script check, so ended pids don't pile up in a World that runs without
  // scripts.
  const std::vector<std::uint16_t> pids = std::exchange(g.world.finished_pids, {});
  if (!g.scripts) return true;
  for (const std::uint16_t pid : pids) procs::finish(g.scripts->machine, pid, 0);
  return true;
}

bool run_script_machine(Game& g, TickScratch&) {
  if (!g.scripts) return false;
  // Whole minutes, rounded down; set before the step so that scripts run in it see this tick's
  // time.
  g.scripts->machine.minutes = g.clock.time / kTicksPerMinute;
  g.scripts->machine.clock = g.clock.time;
  run_scripts(g);
  return true;
}

bool scripts_busy(Game& g) {
  if (!g.scripts) return false;
  UsecodeVm& m = g.scripts->machine;
  if (std::any_of(m.processes.begin(), m.processes.end(), live_process)) return true;
  // Reached only when no process counts as live; until then stasis and camera stay as they are.
  m.avatar_in_stasis = false;
  camera::follow_avatar(g.camera);
  return false;
}

}  // namespace game
