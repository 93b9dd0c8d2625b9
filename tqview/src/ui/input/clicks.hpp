#pragma once
// The world's mouse buttons: the left one looks (one click), uses (two
// within 0.45 s), drags or pans; the right one walks, fights and kicks;
// both together jump at the pointer. With `left_handed` the physical
// buttons trade places before they reach here.

#include <cstdint>
#include <optional>

#include "tqview/src/ui/app.hpp"
#include "tqview/src/ui/pointer/pointer_view.hpp"

namespace controls {

// An item of an item window under the pointer, else the topmost world item.
std::optional<std::uint16_t> item_under_pointer(App& a);

void left_button(App& a, bool pressed);
void right_button(App& a, bool pressed);

// Uses the item unless a script holds the Avatar; a use the game refuses
// shows the busy cursor for half a second.
void use_or_wait(App& a, std::uint16_t item);

}  // namespace controls
