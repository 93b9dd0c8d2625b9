/*
 * Keeps, by item number, where an item stood and what touched it when it was last looked at.
 */
#include "tqengine/src/game/contacts.hpp"

#include "tqengine/src/world/touching.hpp"

namespace game::contacts {

void remember(Game& g, ItemNumber item) {
  const Item* it = world::find(g.world, item);
  // An item the World lacks returns before the write, so an entry it already had stays.
  if (it == nullptr) return;
  g.contacts.entries[item] = ContactEntry{{it->stored.x, it->stored.y, it->stored.z},
                                          collision::touching_items(g.world, item)};
}

void refresh(Game& g, ItemNumber item) {
  if (g.contacts.entries.contains(item)) remember(g, item);
}

void forget(Contacts& c, ItemNumber item) { c.entries.erase(item); }

void forget_all(Contacts& c) { c.entries.clear(); }

// The pointer leads into the map, so forgetting the item invalidates it.
const ContactEntry* find(const Contacts& c, ItemNumber item) {
  const auto found = c.entries.find(item);
  return found == c.entries.end() ? nullptr : &found->second;
}

}  // namespace game::contacts
