#pragma once
// The contact memory: for items whose moves the game follows, where each
// stood when last looked at and what touched it then, so that a later look
// can tell what it newly met. Changed through game/contacts.hpp.

#include <map>
#include <vector>

#include "tqengine/src/world/item.hpp"
#include "tqengine/src/world/point.hpp"

struct ContactEntry {
  WorldPoint at;
  std::vector<ItemNumber> touching;

  bool operator==(const ContactEntry&) const = default;
};

struct Contacts {
  std::map<ItemNumber, ContactEntry> entries;
};
