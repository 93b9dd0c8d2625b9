/*
 * Turns a destination number into a point by scanning the World's egg list, so when two
 * destinations share a number the earlier one wins.
 */
#include "tqengine/src/game/travel.hpp"

namespace travel {

namespace {

constexpr std::uint8_t kTeleportFamily = 8;
constexpr std::uint32_t kDestinationFrame = 1;

}  // namespace

std::optional<WorldPoint> find_destination(const WorldData& data, const World& w,
                                           std::uint8_t number) {
  for (const std::uint32_t i : w.eggs()) {
    const Item& it = w.item(i);
    if (it.removed || it.off_map) continue;
    const StoredItem& s = it.stored;
    if (data.info(s.shape).family != kTeleportFamily || s.frame != kDestinationFrame) continue;
    // Bits above the low byte play no part: quality 0x0305 matches number 5.
    if ((s.quality & 0xFF) != number) continue;
    return WorldPoint{s.x, s.y, s.z};
  }
  return std::nullopt;
}

}  // namespace travel
