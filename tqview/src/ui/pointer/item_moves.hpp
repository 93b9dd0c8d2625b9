#pragma once
// The interface's door to the game's item moves for a dragged item: each
// call asks the game, which checks and carries out the move or answers with
// its refusal sentence. The interface only says where the item goes.

#include <cstdint>
#include <optional>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/items/messages.hpp"

namespace item_moves {

// Where a dragged item goes, as the game is told: into a container at a
// place of its window, or onto a surface on the map at a world point.
enum class MoveKind : std::uint16_t { IntoContainer = 0, OntoSurface = 1 };
struct MoveTarget {
  MoveKind kind = MoveKind::IntoContainer;
  ItemNumber item = 0;  // the container or the surface
  std::int32_t x = 0;   // inside the container, or the world point
  std::int32_t y = 0;
  std::int32_t z = 0;
  bool operator==(const MoveTarget&) const = default;
};

// Why the game will not let the item be taken, if it will not.
items::Message may_take(const Game& g, ItemNumber item);
// Tells the NPCs who see it that the item is being taken.
void note_taken(Game& g, ItemNumber item);

// What letting go at a target would do.
enum class Outcome : std::uint8_t { Put = 0, Thrown = 1, Refused = 2 };
Outcome check(const Game& g, ItemNumber item, const MoveTarget& target);

// A whole item: to the target, onto another item (into it or merged with
// it) or into the Avatar's backpack.
items::Message move_to(Game& g, ItemNumber item, const MoveTarget& target);
items::Message put_into(Game& g, ItemNumber item, ItemNumber onto);
items::Message put_in_backpack(Game& g, ItemNumber item);
// Put on by the Avatar.
items::Message wear(Game& g, ItemNumber item);

// `count` of a stack, once the slider has answered. The theft was noticed
// when the slider opened (note_taken), so nobody is told again here.
items::Message move_part_to(Game& g, ItemNumber item, std::uint16_t count,
                            const MoveTarget& target);
items::Message move_part_onto(Game& g, ItemNumber item, std::uint16_t count, ItemNumber onto);
// The Avatar's backpack at its usual place; "You have no backpack." without one.
items::Message move_part_to_backpack(Game& g, ItemNumber item, std::uint16_t count);

// A stack of two or more that the slider may split.
bool can_split(const Game& g, ItemNumber item);
// The two merge, and the Avatar can reach the one let go on.
bool takes_onto(const Game& g, ItemNumber dragged, ItemNumber onto);
// Whether the shape goes on a body slot of the paperdoll.
bool wearable(const Game& g, ItemNumber item);
// The count of a stack, capped for the slider.
std::int32_t stack_count(const Game& g, ItemNumber item);

}  // namespace item_moves
