#pragma once
// Talk gestures: an NPC plays its talk action again and again, with pauses,
// while one of its barks or questions is on show, and stands again when it
// stops speaking. Speech that answers the player's look makes no gestures.

#include "tqengine/src/game/game.hpp"

namespace game::talk {

// The talk action and the pauses after each gesture: 30, 60 or 90 ticks.
inline constexpr std::uint64_t kTalkAction = 53;
inline constexpr std::uint32_t kPauseTicks = 30;

// Run last in every tick with scripts: takes in the speakers of the queued
// barks and questions, lets those whose speech ended stand, and starts the
// next gesture of each speaker that is free to make one. Nothing without
// scripts.
void gesture(Game& g);

}  // namespace game::talk
