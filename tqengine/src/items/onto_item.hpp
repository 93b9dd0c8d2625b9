#pragma once
// An item let go on another item in the player's interface: a whole item,
// or a part chosen with the quantity slider. The target takes it into
// itself when it is a container that the item does not stack with, and
// merges it when the two stack. A part dropped anywhere else is drop_part's.

#include <cstdint>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/items/messages.hpp"

namespace items {

// The whole item: the take checked and the theft noticed, then put into
// the container at (20, 20) or merged onto the stack.
Message put_into(Game& g, ItemNumber n, ItemNumber target);
// `count` units of the item: into the container at (20, 20) or onto the
// stack; "They don't go together." for any other target.
Message move_onto_item(Game& g, ItemNumber n, std::uint16_t count, ItemNumber target);

}  // namespace items
