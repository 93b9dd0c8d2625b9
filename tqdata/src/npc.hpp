#pragma once
// NPC records: GAMEDAT/NPCDATA.DAT entry 0, one 49-byte record per NPC slot,
// record n at n * 49. A record exists only when all 49 bytes are present.
//
//   byte  0 strength      1 dexterity    2 intelligence   3 hit points (0..255)
//   byte  4 facing (low 3 bits)          5 u16 last animation
//   byte  7 frame bits 8-15 (the cache keeps only the low 8 bits)
//   byte 11 low nibble alignment, high nibble enemy alignment
//   byte 27 flags A: bit 0 flag A0, bit 3 refuses animations
//   byte 29 7 x u16 equipment: body slots 1-6, then a worn container
//   byte 45 u16 mana
//   byte 47 flags B: bit 3 flag B3, bit 4 dead
//   byte 48 flags C: bit 0 air walk, 2 immortal, 3 withstand death, 4 feign death
//
// The other bits of the three flag bytes pass through unchanged.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/error.hpp"

// NPCDATA.DAT entry 0, read and written in place.
using NpcTable = Bytes;

// The bytes of one record that the stats come from and go back to.
struct NpcAttributes {
  std::uint16_t mana = 0;
  std::uint8_t strength = 0;
  std::uint8_t dexterity = 0;
  std::uint8_t intelligence = 0;
  std::uint8_t hit_points = 0;
  std::uint8_t alignments = 0;  // byte 11
  std::uint8_t flags_a = 0;     // byte 27
  std::uint8_t flags_b = 0;     // byte 47
  std::uint8_t flags_c = 0;     // byte 48

  bool operator==(const NpcAttributes&) const = default;
};

// The stats of one NPC slot that the usecode machine and the game keep.
struct NpcStats {
  std::int16_t hit_points = 0;
  std::int16_t mana = 0;
  std::int16_t feign_death = 0;   // counter; not 0 while feigning death
  std::int16_t further_word = 0;  // the game's own; never stored
  std::uint8_t strength = 0;
  std::uint8_t dexterity = 0;
  std::uint8_t intelligence = 0;
  std::uint8_t alignment = 0;
  std::uint8_t enemy_alignment = 0;
  std::uint8_t raw_a = 0;  // bytes 27, 47, 48 as read, for their pass-through bits
  std::uint8_t raw_b = 0;
  std::uint8_t raw_c = 0;
  bool dead = false;
  bool refuses_anims = false;
  bool immortal = false;
  bool flag_a0 = false;
  bool air_walk = false;
  bool flag_b3 = false;
  bool withstand_death = false;

  bool operator==(const NpcStats&) const = default;
};

using NpcEquipment = std::array<std::uint16_t, 7>;

namespace map {

constexpr std::size_t kNpcRecordSize = 49;
constexpr std::int16_t kFeignDeathTicks = 900;
constexpr std::uint16_t kNoAnimation = 2;

bool has_npc_record(ByteView npcs, std::size_t n);

std::optional<NpcAttributes> npc_attributes(ByteView npcs, std::size_t n);
std::optional<NpcEquipment> npc_equipment(ByteView npcs, std::size_t n);
// Byte 7, the high byte of the NPC's frame; nothing when the record is too short.
std::optional<std::uint8_t> npc_frame_high(ByteView npcs, std::size_t n);
// The low 3 bits of byte 4 of record n.
std::optional<std::uint8_t> npc_facing(ByteView npcs, std::size_t n);
// The Avatar's starting direction: 3 when the table is shorter than 54 bytes.
std::uint8_t avatar_facing(ByteView npcs);

// Writers fail, leaving the table unchanged, when it is too short for the
// record they write: a save must not report success over a lost write.
DataResult<Unit> set_npc_attributes(MutableByteView npcs, std::size_t n,
                                    const NpcAttributes& values);
DataResult<Unit> set_npc_equipment(MutableByteView npcs, std::size_t n, const NpcEquipment& slots);
DataResult<Unit> set_npc_last_anim(MutableByteView npcs, std::size_t n, std::uint16_t anim);

NpcStats stats_from_attributes(const NpcAttributes& a);
NpcAttributes attributes_from_stats(const NpcStats& s);

// One NpcStats per whole record, at most 256.
std::vector<NpcStats> load_npc_stats(ByteView npcs);

}  // namespace map
