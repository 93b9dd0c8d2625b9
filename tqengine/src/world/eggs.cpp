/*
 * Compares the Avatar's box with the range of each egg and keeps the result in the egg's hatched
 * mark, which makes an egg fire on entry and not on every tick inside. egg_query runs per tick and
 * returns what fired; settle_eggs sets the same marks without firing anything. The caller carries
 * the arrival flag between calls.
 */
#include "tqengine/src/world/eggs.hpp"

#include <cstdlib>
#include <optional>

namespace world {

namespace {

constexpr std::uint8_t kUsecodeFamily = 4;
constexpr std::int64_t kReachZ = 48;
constexpr std::int64_t kRangeStep = 32;

bool contains(const StoredItem& egg, const Item& avatar) {
  // The high four bits of npc_array give the x reach and the low four the y reach, in steps of 32:
  // 0x23 reaches 64 along x and 96 along y.
  const std::int64_t xr = (egg.npc_array >> 4) * kRangeStep;
  const std::int64_t yr = (egg.npc_array & 15) * kRangeStep;
  const StoredItem& a = avatar.stored;
  return a.x >= egg.x - xr && avatar.x0 < egg.x + xr && a.y >= egg.y - yr &&
         avatar.y0 < egg.y + yr && std::llabs(std::int64_t{a.z} - egg.z) <= kReachZ;
}

bool is_teleporter(const StoredItem& egg, const WorldData& data) {
  return data.info(egg.shape).family == kTeleportFamily && egg.frame != kDestinationFrame;
}

}  // namespace

std::vector<EggEntry> egg_query(World& w, const WorldData& data, std::uint8_t& arrival) {
  std::vector<EggEntry> entries;
  const Item* avatar = find(w, 1);
  if (avatar == nullptr) return entries;
  const Item me = *avatar;
  const bool arrived = arrival != 0;
  bool in_teleporter = false;
  // Walks a copy, so the loop does not depend on what set_hatched does to the World.
  const std::vector<std::uint32_t> eggs(w.eggs().begin(), w.eggs().end());
  for (const std::uint32_t i : eggs) {
    const Item& it = w.item(i);
    if (it.removed || it.off_map || !contains(it.stored, me)) {
      set_hatched(w, i, false);
      continue;
    }
    const std::uint8_t fam = data.info(it.stored.shape).family;
    const bool teleporter = is_teleporter(it.stored, data);
    in_teleporter = in_teleporter || teleporter;
    // A teleporter held back by the arrival flag is left unhatched, yet it already counted in
    // in_teleporter, which keeps the flag set until the Avatar steps out.
    if (it.hatched != 0 || (teleporter && arrived)) continue;
    set_hatched(w, i, true);
    if (fam == kUsecodeFamily) {
      entries.push_back(EggHatch{w.numbers()[i]});
    } else if (teleporter) {
      entries.push_back(
          EggTeleport{it.stored.map_array, static_cast<std::uint8_t>(it.stored.quality & 0xFF)});
    }
  }
  if (!in_teleporter) arrival = 0;
  return entries;
}

bool settle_eggs(World& w, const WorldData& data) {
  const Item* avatar = find(w, 1);
  const std::optional<Item> me = avatar != nullptr ? std::optional<Item>(*avatar) : std::nullopt;
  bool in_teleporter = false;
  const std::vector<std::uint32_t> eggs(w.eggs().begin(), w.eggs().end());
  for (const std::uint32_t i : eggs) {
    const Item& it = w.item(i);
    const bool inside = me && !it.removed && !it.off_map && contains(it.stored, *me);
    in_teleporter = in_teleporter || (inside && is_teleporter(it.stored, data));
    set_hatched(w, i, inside);
  }
  return in_teleporter;
}

}  // namespace world
