/*
 * Keeps the list of restore rows that have fired, refusing unknown names and repeats, so that it
 * can never outgrow the table.
 */
#include "tqengine/src/game/restored.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace game::restored {

namespace {

// The rows of the restore table, each recorded under its name when it fires.
constexpr std::string_view kNames[] = {
    "trowel",    "earth-book", "torch", "queen-dead",
    "has-heart", "dead-rest",  "quake", "necromancer-key",
};
// Compares only the counts; a name spelled differently from its row in restore_content.cpp still
// compiles.
static_assert(std::size(kNames) == kMaxRestored);

bool holds(const Restored& r, std::string_view name) {
  return std::any_of(r.entries.begin(), r.entries.end(),
                     [&](const RestoredEntry& e) { return e.name == name; });
}

}  // namespace

bool known(std::string_view name) {
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

bool add(Restored& r, RestoredEntry entry) {
  // The first entry stays, so its minute is not moved by a later one.
  if (!known(entry.name) || holds(r, entry.name)) return false;
  r.entries.push_back(std::move(entry));
  return true;
}

void forget_all(Restored& r) { r.entries.clear(); }

}  // namespace game::restored
