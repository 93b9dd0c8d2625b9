#pragma once
// The frame update and the tick: the Game advances in fixed steps of 1/30 s
// (kTickSeconds), each running its steps in a fixed order. Each step's body
// lives in the module of the concern that owns it; the tick only lists them.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "tqengine/src/game/game.hpp"

namespace game {

// Hears the name of every tick step just before it runs.
using StepObserver = std::function<void(std::string_view)>;

// The names of the tick's steps, in the order they run.
std::span<const std::string_view> tick_steps();

// One step of 1/30 s. A step that ends the tick (a teleport of the Avatar
// by an egg) skips every later step.
void tick(Game& g, const StepObserver& observe = {});

// One frame: the Avatar acts on the input for dt clamped to [0, 0.5], which
// then joins the accumulator, and a tick runs for every whole 1/30 s in it.
// Returns the update's flags: bit 0 when the Avatar's actions changed
// something, else the fast-area refresh flag; bit 8 while the Avatar is
// busy; bit 16 while scripts run and a live process exists; bits 24 to 31
// the fast-area refresh flag, which it clears.
std::uint32_t update(Game& g, float dt, const AvatarInput& input, const StepObserver& observe = {});

}  // namespace game
