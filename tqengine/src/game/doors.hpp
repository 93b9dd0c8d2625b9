#pragma once
// The Game's doors into the script machine: game events for the player,
// usecode events on items and detached intrinsic calls, and the machine's
// own steps in the tick and the update. Without a script state each reports
// failure or does nothing, and the world still runs.

#include <cstdint>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"
#include "tqengine/src/usecode/events.hpp"

namespace game {

// Queued behind every earlier event; dropped without a script state.
void post_event(Game& g, GameEvent event);
// Every queued event, front first; the queue is left empty.
std::vector<GameEvent> take_events(Game& g);
// Whether a process was started for the item's event.
bool call_event(Game& g, ItemNumber item, std::uint16_t event);
// Starts the item's event with (other, value) as its argument words, when
// scripts run and the item's class has the event: hit and gotHit events.
void call_event_with(Game& g, ItemNumber item, std::uint32_t event, ItemNumber other,
                     std::uint16_t value);
// The single click: records the last look, scripts or not, then starts the
// look event.
bool look_at(Game& g, ItemNumber item);
// The intrinsic's result; 0 without a script state.
std::uint32_t call_intrinsic(Game& g, std::uint16_t number, ByteView arguments);
// One scheduler step with a host lent over the Game.
void run_scripts(Game& g);

// Tick step: the processes whose animations ended this tick finish with 0.
bool finish_ended_processes(Game& g, TickScratch&);
// Tick step: the machine learns the time and runs one step. Without
// scripts it ends the tick.
bool run_script_machine(Game& g, TickScratch&);

// Whether a script process is still alive. When none is, the Avatar leaves
// stasis and the camera follows it again.
bool scripts_busy(Game& g);

}  // namespace game
