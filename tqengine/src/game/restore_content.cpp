/*
 * Puts restored items and states into the world from a fixed table. Each call of restore_content
 * walks the rows in table order. A row takes effect when its name is not yet in g.restored, holds
 * finds its condition met and carry_out succeeds. Its name is then recorded with the game minute;
 * that record stops the row from firing again and is also what a kSince row measures its wait
 * from. A row that fails one of these tests is not recorded and is tried again on the next call.
 */
#include "tqengine/src/game/restore_content.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <string>

#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/restored.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/folds.hpp"
#include "tqengine/src/world/search.hpp"

namespace game {

namespace {

constexpr std::uint16_t kStartQuake = 0x0C6;
constexpr std::uint16_t kPlaySound = 0x0EC;
constexpr std::int32_t kPutBackReach = 64;  // an item this near counts as already back
constexpr int kMaxCarryDepth = 64;
constexpr std::uint64_t kStillBit = 15;  // set while the world must not shake

// RestoreTrigger keeps only a span, which does not own its elements, so this array must live as
// long as the table.
constexpr std::array<std::uint16_t, 3> kQuakeMaps{39, 40, 41};

using RA = RestoreAction;
using RC = RestoreCondition;

constexpr RestoreTrigger put_on_map(std::string_view name, std::uint16_t map, std::uint32_t shape,
                                    std::uint64_t frame, std::uint16_t quality, std::int32_t x,
                                    std::int32_t y, std::int32_t z) {
  return {.action = RA::kPutItem,
          .argument = quality,
          .shape = shape,
          .frame = frame,
          .x = x,
          .y = y,
          .z = z,
          .condition = RC::kOnMap,
          .number = map,
          .name = name};
}

// The names must be spelled as in restored.cpp, or restored::add refuses the record and the row
// fires on every call that finds its condition met. Three rows work through one bit: has-heart
// sets bit 60, quake needs it on maps 39 to 41, and dead-rest clears it 1440 minutes after
// has-heart was recorded.
constexpr std::array<RestoreTrigger, kMaxRestored> kTriggers{{
    put_on_map("trowel", 6, 834, 0, 0, 7903, 25823, 8),
    put_on_map("earth-book", 6, 613, 23, 110, 8159, 24863, 80),
    put_on_map("torch", 41, 568, 0, 0, 15295, 1951, 112),
    {.action = RA::kSetBit,
     .frame = 282,
     .condition = RC::kNpcDead,
     .number = 7,
     .name = "queen-dead"},
    {.action = RA::kSetBit,
     .frame = 60,
     .condition = RC::kCarries,
     .value = 793,
     .reference = 1,
     .name = "has-heart"},
    {.action = RA::kClearBit,
     .frame = 60,
     .condition = RC::kSince,
     .value = 1440,
     .reference_name = "has-heart",
     .name = "dead-rest"},
    {.action = RA::kQuake,
     .argument = 1,
     .shape = 49 | (200u << 16),  // the sound's word, then the second
     .frame = 120,
     .condition = RC::kMapsWithBit,
     .reference = 60,
     .maps = kQuakeMaps,
     .name = "quake"},
    put_on_map("necromancer-key", 50, 232, 4, 0, 14212, 12684, 64),
}};

std::uint32_t game_minute(const Game& g) { return g.clock.time / kTicksPerMinute; }

const RestoredEntry* entry_named(const Game& g, std::string_view name) {
  const auto& list = g.restored.entries;
  const auto it = std::find_if(list.begin(), list.end(),
                               [&](const RestoredEntry& e) { return e.name == name; });
  return it == list.end() ? nullptr : &*it;
}

// Bit 60 is bit 4 of byte 7. Without scripts, or past the end of the globals, a bit reads as
// clear.
bool global_bit(const Game& g, std::uint64_t bit) {
  if (!g.scripts) return false;
  const Bytes& globals = g.scripts->machine.global_bytes;
  return bit / 8 < globals.size() && (globals[bit / 8] >> (bit % 8) & 1) != 0;
}

// Depth first through what the Avatar holds, at most 64 levels down from it
// (its own contents the first); a holder loop among them ends there too.
bool avatar_carries(const Game& g, std::uint32_t shape, std::uint64_t frame) {
  // The table's frame has 64 bits; cut to 32, a larger one could match the wrong item.
  if (frame > std::numeric_limits<std::uint32_t>::max()) return false;
  return world::holds_shape_frame(g.world, contents::children(g.world, kAvatar), shape,
                                  static_cast<std::uint32_t>(frame), kMaxCarryDepth - 1);
}

bool holds(const Game& g, const RestoreTrigger& row) {
  switch (row.condition) {
    case RC::kOnMap: return g.world.map() == row.number;
    case RC::kCarries: return avatar_carries(g, row.value, row.reference);
    case RC::kNpcDead: return row.number < g.npc_stats.size() && g.npc_stats[row.number].dead != 0;
    case RC::kSince: {
      const RestoredEntry* e = entry_named(g, row.reference_name);
      if (!e) return false;
      // Added in 64 bits and then capped, because a 32-bit sum could wrap to an early minute:
      // 4294967000 + 1440 would become 1144. A record of minute 100 comes due at 1540.
      const std::uint64_t due = std::min<std::uint64_t>(std::uint64_t{e->minute} + row.value,
                                                        std::numeric_limits<std::uint32_t>::max());
      return game_minute(g) >= due;
    }
    case RC::kMapsWithBit:
      return std::find(row.maps.begin(), row.maps.end(), g.world.map()) != row.maps.end() &&
             global_bit(g, row.reference);
  }
  return false;
}

void put_item(Game& g, const RestoreTrigger& row) {
  for (const ItemNumber n : search::items_in_square(g.world, row.x, row.y, kPutBackReach)) {
    const Item* item = world::find(g.world, n);
    if (!item) continue;
    const StoredItem& s = item->stored;
    // A matching item close by in all three axes means nothing is added, yet carry_out still
    // reports success, so the row is recorded and does not fire later when that item is gone.
    if (s.shape == row.shape && s.frame == row.frame && std::abs(s.z - row.z) <= kPutBackReach)
      return;
  }
  StoredItem s;
  s.x = row.x;
  s.y = row.y;
  s.z = row.z;
  s.shape = row.shape;
  s.frame = static_cast<std::uint32_t>(row.frame);
  s.quality = row.argument;
  world::add_item(g.world, *g.world_data, s, true);
}

// False when the row must wait: it is neither carried out nor recorded.
bool change_bit(Game& g, const RestoreTrigger& row) {
  if (!g.scripts) return false;
  Bytes& globals = g.scripts->machine.global_bytes;
  // A bit outside the globals changes nothing but counts as done, so the row is recorded rather
  // than tried for ever.
  if (row.frame / 8 >= globals.size()) return true;
  const auto mask = static_cast<std::uint8_t>(1u << (row.frame % 8));
  std::uint8_t& byte = globals[row.frame / 8];
  byte = static_cast<std::uint8_t>(row.action == RA::kSetBit ? byte | mask : byte & ~mask);
  return true;
}

bool start_quake(Game& g, const RestoreTrigger& row) {
  // Stasis and the still bit only postpone the quake: false leaves the row unrecorded, and a later
  // call tries it again.
  if (!g.scripts || g.scripts->machine.avatar_in_stasis) return false;
  if (g.scripts->machine.global_bytes.size() >= 2 && global_bit(g, kStillBit)) return false;
  const std::array<std::uint8_t, 2> strength{static_cast<std::uint8_t>(row.argument),
                                             static_cast<std::uint8_t>(row.argument >> 8)};
  call_intrinsic(g, kStartQuake, strength);
  if (g.scripts) {
    // The two sound words go out as bytes, low byte first: 49 and 200 become 49, 0, 200, 0.
    std::array<std::uint8_t, 4> sound{};
    for (std::size_t i = 0; i < sound.size(); ++i)
      sound[i] = static_cast<std::uint8_t>(row.shape >> (8 * i));
    call_intrinsic(g, kPlaySound, sound);
  }
  g.quake.countdown = static_cast<std::uint32_t>(row.frame);
  return true;
}

bool carry_out(Game& g, const RestoreTrigger& row) {
  switch (row.action) {
    case RA::kSetBit:
    case RA::kClearBit: return change_bit(g, row);
    case RA::kPutItem: put_item(g, row); return true;
    case RA::kQuake: return start_quake(g, row);
  }
  return false;
}

}  // namespace

std::span<const RestoreTrigger> restore_triggers() { return kTriggers; }

void restore_content(Game& g) {
  for (const RestoreTrigger& row : kTriggers) {
    // A kSince row runs even with the flag off, so that a bit set while it was on is still cleared
    // in time.
    if (row.condition != RC::kSince && g.restored.flag == 0) continue;
    // The order matters: carry_out changes the world, so it must come last, after the checks that
    // can refuse the row.
    if (entry_named(g, row.name) || !holds(g, row) || !carry_out(g, row)) continue;
    restored::add(g.restored, {std::string(row.name), game_minute(g)});
  }
}

}  // namespace game
