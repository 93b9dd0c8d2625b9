#pragma once
// The fixture game's item and actor records: map items and globs, the
// object cache and its index, NPC records, the animation table, the weapon
// overlays and an executable with a weapon table.
//
//   FIXED.DAT     map 0: floor, walls, a chest holding coins and a bag with a
//                 key in it, a glob egg (glob 0), a torch, a fountain, a door
//                        and a second chest in block (1, 1)
//                 map 1: a barrel holding arrows, a glob egg (glob 1)
//                 map 2: absent; map 3: a table and a signpost
//   GLOB.FLX      glob 0: three floor pieces and a marker; glob 1: two cobwebs
//   NONFIXED.DAT  map 0: a sword, armour, coins, a bag holding arrows
//                 map 1: a key
//   ITEMCACH.DAT  the Avatar (slot 1) and a villager (slot 2) on map 0, a
//                 villager (slot 3) on map 1; index of map 0 with block
//                 (1, 1) cached: the chest (slot 300) holding 25 coins
//                 (302), a dropped key (301); a reusable slot (303) on the
//                 free list; the Avatar's worn bag, its backpack (320)
//   NPCDATA.DAT   records 0 to 3
//   ANIM.DAT      shapes 1 (sharing shape 2's actions), 2 and 3: stand (0),
//                 walk (1, 4 frames), strike (2, 3 frames)
//   WPNOVLAY.DAT  overlays for actions 0 to 2 of shape 1
//   TQ.EXE        hold shapes 241, 243, 244, 245, 250; sword and armour

#include <filesystem>

#include "tqdata/src/bytes.hpp"

namespace support {

namespace fixture_map {
constexpr std::uint16_t kAvatarX = 600;
constexpr std::uint16_t kAvatarY = 640;
constexpr std::uint32_t kMaps = 4;
// A new game's opening egg, lying on map 0 far from the Avatar; its shape is
// past the shape table, so its class is its shape's.
constexpr std::uint32_t kFirstEggShape = 73;
constexpr std::uint16_t kFirstEggQuality = 36;
}  // namespace fixture_map

Bytes fixture_fixed();
Bytes fixture_globs();
Bytes fixture_nonfixed();
Bytes fixture_itemcache();
Bytes fixture_npcdata();
Bytes fixture_anim();
Bytes fixture_overlays();
Bytes fixture_exe();

// Writes Static/Glob.Flx, FIXED.DAT, Anim.Dat, WPNOVLAY.DAT, GAMEDAT/
// NONFIXED.DAT, ItemCach.dat, npcdata.dat and Tq.Exe under `folder`.
void write_fixture_records(const std::filesystem::path& folder);

}  // namespace support
