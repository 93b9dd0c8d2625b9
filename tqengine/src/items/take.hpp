#pragma once
// Taking an item: whether the player may pick it up at all, and the
// notice that NPCs near the Avatar get when it takes what was never its
// own.

#include <cstdint>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/items/messages.hpp"

namespace items {

// How far from the Avatar NPCs notice a theft.
inline constexpr std::int32_t kTheftRadius = 640;
// The usecode event a noticed theft starts on each NPC ("AvatarStoleSomething").
inline constexpr std::uint32_t kStoleEvent = 19;

// "It's gone.", "You can't move that." (no shape information, an actor,
// an egg, a fixed or weightless shape) or "You can't reach that.", in
// that order; none when the item may be taken.
Message check_take(const Game& g, ItemNumber item);
// Nearby living NPCs whose class has the event get it with the item's
// number, unless the item is or has been the Avatar's. Nothing without
// scripts.
void note_taken(Game& g, ItemNumber item);

}  // namespace items
