#include "tqengine/src/combat/roster.hpp"

#include "tqengine/src/game/combat_records.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/npc_stats.hpp"
#include "tqengine/src/world/scenery.hpp"

namespace combat {

namespace {

constexpr std::uint32_t kChangelingShape = 357;

// The direction whose frames show the actor's frame, the mirror compared
// first; none for an actor not in the World.
std::optional<std::uint64_t> facing_of(const Game& g, ItemNumber actor) {
  const Item* it = world::find(g.world, actor);
  if (it == nullptr) return std::nullopt;
  const auto d = world::frame_direction(g.data->anim, it->stored);
  if (!d) return std::nullopt;
  return *d;
}

bool fought_when_stored(const Game& g, ItemNumber n) {
  const Item* it = world::find(g.world, n);
  const NpcStats* s = world::stats_of(g.npc_stats, n);
  // flag_b3 is the in-combat bit that a save writes from the combat map.
  return it != nullptr && it->off_map == 0 && s != nullptr && s->flag_b3 && !s->dead;
}

}  // namespace

void fresh_record(Game& g, ItemNumber actor, std::uint16_t cast_flag, std::uint16_t cast_pid) {
  CombatRecord r;
  r.facing = facing_of(g, actor);
  const Item* it = world::find(g.world, actor);
  r.changeling = it != nullptr && it->stored.shape == kChangelingShape ? 1 : 0;
  r.cast_flag = cast_flag;
  r.cast_pid = cast_pid;
  game::combat_records::replace(g.combat_records, actor, r);
}

void restore_roster(Game& g, bool from_stats) {
  if (from_stats) {
    for (ItemNumber n = kAvatar; n <= kLastNpc; ++n) {
      if (fought_when_stored(g, n)) set_in_combat(g.world, n, true);
    }
  }
  for (const ItemNumber n : actors_in_combat(g.world)) {
    if (n != kAvatar) fresh_record(g, n, 0, 0);
  }
}

}  // namespace combat
