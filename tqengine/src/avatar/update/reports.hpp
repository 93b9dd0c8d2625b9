#pragma once
// What the Avatar's action handling leaves for the Game to carry out after
// it, each taken out of the action state and cleared: a hurt from a blocked
// step, a fall, the practice of a jump, a climb or an attack, and a blow.

#include "tqengine/src/game/game.hpp"

namespace avatar {

// A sure hurt always, a maybe one in three draws, strikes the Avatar for 1.
void take_hit(Game& g);
// A fall a step started: with its velocity, or from rest when the Avatar
// can fall.
void take_launch(Game& g);
// The exertion trains strength and dexterity.
void take_exertion(Game& g);
// The blow of an attack; a struck target marks the running action's attack
// as landed.
void take_attack(Game& g);

}  // namespace avatar
