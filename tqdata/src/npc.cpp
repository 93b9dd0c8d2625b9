/*
 * Reads and writes single fields of NPC records directly in the table's bytes, and turns the
 * stored attribute bytes into working stats and back. Every access by record number first goes
 * through fits, so a short table yields an empty optional or an error. Loading runs npc_attributes
 * and then stats_from_attributes for each whole record; saving takes attributes_from_stats and
 * then set_npc_attributes. No state is kept between calls, and the table belongs to the caller.
 */
#include "tqdata/src/npc.hpp"

#include <algorithm>

namespace map {

namespace {

// Byte offsets within one record. The four fields at offsets 0 to 3 have no constant and are
// indexed directly.
constexpr std::size_t kFacing = 4;
constexpr std::size_t kLastAnim = 5;
constexpr std::size_t kFrameHigh = 7;
constexpr std::size_t kAlignments = 11;
constexpr std::size_t kFlagsA = 27;
constexpr std::size_t kEquipment = 29;
constexpr std::size_t kMana = 45;
constexpr std::size_t kFlagsB = 47;
constexpr std::size_t kFlagsC = 48;

// Whether bytes [n * 49, n * 49 + size) lie inside the table.
bool fits(std::size_t table, std::size_t n, std::size_t size) {
  // The division test comes first so that a huge n cannot overflow the multiplication. With 53
  // bytes, n = 1 and size 5, 1 <= 53 / 49 holds, but 49 + 5 = 54 does not fit.
  return n <= table / kNpcRecordSize && n * kNpcRecordSize + size <= table;
}

DataResult<Unit> no_record() { return fail(DataError::bad("npc table has no such record")); }

std::uint8_t bit(bool set, int shift) { return static_cast<std::uint8_t>((set ? 1 : 0) << shift); }

}  // namespace

bool has_npc_record(ByteView npcs, std::size_t n) { return fits(npcs.size(), n, kNpcRecordSize); }

std::optional<NpcAttributes> npc_attributes(ByteView npcs, std::size_t n) {
  if (!has_npc_record(npcs, n)) return std::nullopt;
  const std::uint8_t* r = npcs.data() + n * kNpcRecordSize;
  NpcAttributes a;
  a.mana = bytes::load_u16(r + kMana);
  a.strength = r[0];
  a.dexterity = r[1];
  a.intelligence = r[2];
  a.hit_points = r[3];
  a.alignments = r[kAlignments];
  a.flags_a = r[kFlagsA];
  a.flags_b = r[kFlagsB];
  a.flags_c = r[kFlagsC];
  return a;
}

DataResult<Unit> set_npc_attributes(MutableByteView npcs, std::size_t n, const NpcAttributes& a) {
  // Checked before the first store, so a failure leaves no half-written record.
  if (!fits(npcs.size(), n, kNpcRecordSize)) return no_record();
  std::uint8_t* r = npcs.data() + n * kNpcRecordSize;
  bytes::store_u16(r + kMana, a.mana);
  r[0] = a.strength;
  r[1] = a.dexterity;
  r[2] = a.intelligence;
  r[3] = a.hit_points;
  r[kAlignments] = a.alignments;
  r[kFlagsA] = a.flags_a;
  r[kFlagsB] = a.flags_b;
  r[kFlagsC] = a.flags_c;
  return Unit{};
}

std::optional<NpcEquipment> npc_equipment(ByteView npcs, std::size_t n) {
  if (!has_npc_record(npcs, n)) return std::nullopt;
  NpcEquipment slots{};
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Slot i starts at byte 29 + 2 * i, so the seven words end at byte 42, short of the mana at
    // 45.
    slots[i] = bytes::load_u16(npcs.data() + n * kNpcRecordSize + kEquipment + 2 * i);
  }
  return slots;
}

DataResult<Unit> set_npc_equipment(MutableByteView npcs, std::size_t n, const NpcEquipment& slots) {
  if (!fits(npcs.size(), n, kNpcRecordSize)) return no_record();
  for (std::size_t i = 0; i < slots.size(); ++i)
    bytes::store_u16(npcs.data() + n * kNpcRecordSize + kEquipment + 2 * i, slots[i]);
  return Unit{};
}

DataResult<Unit> set_npc_last_anim(MutableByteView npcs, std::size_t n, std::uint16_t anim) {
  // Needs only the record's first 7 bytes, so a cut-off last record can still take an animation.
  if (!fits(npcs.size(), n, kLastAnim + 2)) return no_record();
  bytes::store_u16(npcs.data() + n * kNpcRecordSize + kLastAnim, anim);
  return Unit{};
}

std::optional<std::uint8_t> npc_frame_high(ByteView npcs, std::size_t n) {
  if (!fits(npcs.size(), n, kFrameHigh + 1)) return std::nullopt;
  return npcs[n * kNpcRecordSize + kFrameHigh];
}

std::optional<std::uint8_t> npc_facing(ByteView npcs, std::size_t n) {
  if (!fits(npcs.size(), n, kFacing + 1)) return std::nullopt;
  return static_cast<std::uint8_t>(npcs[n * kNpcRecordSize + kFacing] & 7);
}

// The Avatar is record 1, so its facing is byte 49 + 4 = 53.
std::uint8_t avatar_facing(ByteView npcs) { return npc_facing(npcs, 1).value_or(3); }

NpcStats stats_from_attributes(const NpcAttributes& a) {
  NpcStats s;
  s.hit_points = a.hit_points;
  s.mana = static_cast<std::int16_t>(a.mana);
  // The record holds one bit for feigning, not the counter, so a set bit starts the full count
  // again.
  s.feign_death = (a.flags_c & 0x10) ? kFeignDeathTicks : 0;
  s.strength = a.strength;
  s.dexterity = a.dexterity;
  s.intelligence = a.intelligence;
  // 0x21 gives alignment 1 and enemy alignment 2.
  s.alignment = a.alignments & 0x0F;
  s.enemy_alignment = static_cast<std::uint8_t>(a.alignments >> 4);
  s.raw_a = a.flags_a;
  s.raw_b = a.flags_b;
  s.raw_c = a.flags_c;
  s.dead = (a.flags_b & 0x10) != 0;
  s.refuses_anims = (a.flags_a & 0x08) != 0;
  s.immortal = (a.flags_c & 0x04) != 0;
  s.flag_a0 = (a.flags_a & 0x01) != 0;
  s.air_walk = (a.flags_c & 0x01) != 0;
  s.flag_b3 = (a.flags_b & 0x08) != 0;
  s.withstand_death = (a.flags_c & 0x08) != 0;
  return s;
}

// Mana and hit points outside the stored range are clamped: 300 hit points become 255, and -5 mana
// becomes 0.
NpcAttributes attributes_from_stats(const NpcStats& s) {
  NpcAttributes a;
  a.mana = static_cast<std::uint16_t>(std::max<std::int16_t>(s.mana, 0));
  a.strength = s.strength;
  a.dexterity = s.dexterity;
  a.intelligence = s.intelligence;
  a.hit_points = static_cast<std::uint8_t>(std::clamp<std::int16_t>(s.hit_points, 0, 255));
  a.alignments = static_cast<std::uint8_t>(s.enemy_alignment << 4 | (s.alignment & 0x0F));
  // Each mask clears just the bits that have their own stat, so the live values replace them and
  // the raw byte supplies the rest. With raw_c 0x12, immortal set and no feigning, 0x12 & 0xE2 =
  // 0x02, and | 0x04 gives 0x06.
  a.flags_a =
      static_cast<std::uint8_t>((s.raw_a & 0xF6) | bit(s.refuses_anims, 3) | bit(s.flag_a0, 0));
  a.flags_b = static_cast<std::uint8_t>((s.raw_b & 0xE7) | bit(s.dead, 4) | bit(s.flag_b3, 3));
  a.flags_c = static_cast<std::uint8_t>((s.raw_c & 0xE2) | bit(s.immortal, 2) | bit(s.air_walk, 0) |
                                        bit(s.withstand_death, 3) | bit(s.feign_death != 0, 4));
  return a;
}

std::vector<NpcStats> load_npc_stats(ByteView npcs) {
  std::vector<NpcStats> stats;
  // Counts whole records only: 100 bytes give 2. This is why the optional from npc_attributes can
  // be dereferenced unchecked in the loop.
  const std::size_t count = std::min<std::size_t>(npcs.size() / kNpcRecordSize, 256);
  stats.reserve(count);
  for (std::size_t n = 0; n < count; ++n)
    stats.push_back(stats_from_attributes(*npc_attributes(npcs, n)));
  return stats;
}

}  // namespace map
