#pragma once
// The tick's spawning steps: fallen creatures coming back once their
// countdown runs out, the frames on which spawners bring forth their young
// and the young burst near the Avatar, and the free NPC numbers handed to
// the scripts.

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace spawn {

// The shapes whose flagged frames do something.
constexpr std::uint32_t kSpawner = 411;
constexpr std::uint32_t kBurster = 413;
// A spawner makes no more while this many of its young are near it.
constexpr std::size_t kYoungCap = 6;
constexpr std::int32_t kYoungRange = 1536;
// A burster this near the Avatar (largest axis) bursts.
constexpr std::int32_t kBurstRange = 96;

bool revive_due(Game& g, game::TickScratch&);
bool handle_frame_triggers(Game& g, game::TickScratch&);
bool refill_free_npc_numbers(Game& g, game::TickScratch&);

}  // namespace spawn
