#pragma once
// Using an item, the player's double click: the body of a dead actor opens
// and closes like a container, an actor that is fighting is refused, and
// anything else starts its "use" event. Beside it the item-window flag
// (itemflag::kWindowOpen) that the game keeps on items whose window is
// open, and the two ways of clearing it.

#include "tqengine/src/game/game.hpp"

namespace items {

// The usecode event a use starts.
inline constexpr std::uint16_t kUseEvent = 1;
// The gump shape of a dead actor's item window.
inline constexpr std::uint16_t kBodyGump = 12;

// NPCs may always be used; other items when the Avatar can reach them.
bool can_use(const Game& g, ItemNumber n);
// True when a body's window was opened or closed (scripts or not) or a
// use process was started.
bool use_item(Game& g, ItemNumber n);
// Clears the flag and asks the player to close the item's windows; the
// request goes out also for an item that is gone, whose window may still
// be up.
void close_container(Game& g, ItemNumber n);
// Clears the flag only: the interface closed the window itself.
void mark_closed(Game& g, ItemNumber n);

}  // namespace items
