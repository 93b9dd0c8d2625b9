#pragma once
// The Avatar's body and backpack. A worn item lies directly inside the
// Avatar, flagged worn, its z the slot less one and its x and y its place
// on the paperdoll. Putting an item on swaps whatever was worn in that slot
// into the backpack, the first container among the Avatar's direct
// contents; without one the old item must come off first.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/items/messages.hpp"

namespace items {

inline constexpr std::string_view kTakeOffFirst = "Take that off first.";
inline constexpr std::string_view kNoBackpack = "You have no backpack.";

// Where an item goes in the backpack's window.
inline constexpr std::int32_t kBackpackX = 20;
inline constexpr std::int32_t kBackpackY = 20;
// Where a bag put on in place of a missing backpack sits on the paperdoll.
inline constexpr std::int32_t kBagX = 40;
inline constexpr std::int32_t kBagY = 63;
// The z of a worn item whose shape has no body slot.
inline constexpr std::int32_t kNoSlotZ = 6;

struct PaperdollPlace {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The places of body slots 1 to 6 on the paperdoll.
inline constexpr std::array<PaperdollPlace, 6> kSlotPlaces{
    {{24, 60}, {36, 50}, {40, 26}, {40, 63}, {40, 92}, {16, 18}}};

// The item let go on the paperdoll: "You can't wear that." for a shape
// without a body slot; the take is checked and the theft noticed first.
Message wear(Game& g, ItemNumber n);
// Puts the item into the Avatar at (x, y) on the paperdoll and marks it
// worn, weighing it first unless it is the Avatar.
Message equip(Game& g, ItemNumber n, std::int32_t x, std::int32_t y);
// Into the backpack at (20, 20); without one a bag is put on and becomes
// the backpack, anything else is refused.
Message put_in_backpack(Game& g, ItemNumber n);
std::optional<ItemNumber> avatar_has_backpack(const Game& g);

}  // namespace items
