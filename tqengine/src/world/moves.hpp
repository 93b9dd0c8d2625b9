#pragma once
// Whether an item may move into a container or onto an actor, and which
// sentence the player sees when it may not. No sentence means allowed.

#include <cstdint>
#include <optional>
#include <string_view>

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"

namespace contents {

constexpr std::string_view kWontGoIn = "It won't go in there.";
constexpr std::string_view kCantWear = "You can't wear that.";
constexpr std::string_view kNoRoom = "There's no room for that.";
constexpr std::string_view kGone = "It's gone.";
constexpr std::string_view kTooHeavy = "That's too heavy.";

// A refusal sentence, or none when the move is allowed.
using MoveCheck = std::optional<std::string_view>;

// Whether the holder may wear the item: its body slot is free.
bool check_wear(const WorldData& data, const World& w, ItemNumber holder, ItemNumber item);
// Whether the container has room for the item (only its contents with
// `contents_only`, unless it is a stack).
MoveCheck check_room(const WorldData& data, const World& w, ItemNumber item, ItemNumber container,
                     bool contents_only);
MoveCheck check_move(const WorldData& data, const World& w, ItemNumber item, ItemNumber target,
                     bool full_check, std::uint8_t strength);
// The Avatar's backpack: the first of its direct contents that is a container.
std::optional<ItemNumber> backpack(const World& w);

}  // namespace contents
