/*
 * Answers whether the player may take an item, and starts the theft event on NPCs around the
 * Avatar when one is taken. The check only reads the game and returns the first refusal that
 * applies. The notice is a separate call that tests neither reach nor weight, so a caller runs
 * check_take first, as stack_onto does.
 */
#include "tqengine/src/items/take.hpp"

#include <array>

#include "tqengine/src/game/game_host.hpp"
#include "tqengine/src/items/reach.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/search.hpp"

namespace items {

namespace {

bool fixed_in_place(const Game& g, const Item& it) {
  if (it.stored.npc != 0) return true;
  // Looks the shape up without a test of its own; check_take asks has_info first.
  const ShapeInfo& info = g.world_data->info(it.stored.shape);
  return family::is_egg(info.family) || (info.flags & shapeflag::kRoofMap) != 0 || info.weight == 0;
}

bool witness(const Game& g, ItemNumber n) {
  // The size test stands before the index, so a number past the stats table is no witness instead
  // of a bad read.
  if (n < 2 || n > kLastNpc || n >= g.npc_stats.size() || g.npc_stats[n].dead) return false;
  const Item* it = world::find(g.world, n);
  return it != nullptr && it->off_map == 0;
}

// The NPC's class when it has the theft event: the same choice of class as
// any event the item starts.
void tell_witness(Game& g, ItemNumber npc, ItemNumber taken) {
  ScriptState& s = *g.scripts;
  const StoredItem& record = world::find(g.world, npc)->stored;
  const std::uint32_t klass = procs::event_class(
      s.archive, npc, record, host::type_flag_word(*g.data, record.shape), kStoleEvent);
  // Stacks hold 16-bit class numbers.
  if (klass > 0xFFFF) return;
  const auto offset = usecode::event_offset(s.archive, klass, kStoleEvent);
  if (!offset) return;
  // Numbers go to the script low byte first: item 300 (0x012C) becomes 0x2C, 0x01.
  const std::array<std::uint8_t, 2> self{static_cast<std::uint8_t>(npc),
                                         static_cast<std::uint8_t>(npc >> 8)};
  const std::array<std::uint8_t, 2> args{static_cast<std::uint8_t>(taken),
                                         static_cast<std::uint8_t>(taken >> 8)};
  procs::start(s.machine, static_cast<std::uint16_t>(klass), *offset, self, args);
}

}  // namespace

Message check_take(const Game& g, ItemNumber item) {
  const Item* it = world::find(g.world, item);
  if (it == nullptr) return kGone;
  if (!g.world_data->has_info(it->stored.shape) || fixed_in_place(g, *it)) return kCantMove;
  if (!can_reach(g, item)) return kCantReach;
  return std::nullopt;
}

void note_taken(Game& g, ItemNumber item) {
  const Item* it = world::find(g.world, item);
  // Ownership is read as it stands now, so this has to run before a move marks the item the
  // Avatar's.
  if (it == nullptr || (it->stored.flags & itemflag::kOwned) != 0) return;
  if (world::outermost_container(g.world, item) == kAvatar) return;
  const Item* avatar = world::find(g.world, kAvatar);
  if (avatar == nullptr || !g.scripts) return;
  const auto near =
      search::items_in_square(g.world, avatar->stored.x, avatar->stored.y, kTheftRadius);
  for (const ItemNumber n : near) {
    if (witness(g, n)) tell_witness(g, n, item);
  }
}

}  // namespace items
