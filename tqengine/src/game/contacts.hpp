#pragma once
// The contact memory's operations.

#include "tqengine/src/game/game.hpp"

namespace game::contacts {

// Remembers the item as it stands now: its position and what touches it.
// Nothing for an item not in the World.
void remember(Game& g, ItemNumber item);
// Looks again at an item the memory already follows, after a script moved
// it; an item it does not follow stays unfollowed.
void refresh(Game& g, ItemNumber item);
void forget(Contacts& c, ItemNumber item);
// A map change: the items remembered belong to the map left.
void forget_all(Contacts& c);
const ContactEntry* find(const Contacts& c, ItemNumber item);

}  // namespace game::contacts
