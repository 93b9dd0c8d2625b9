#include "tqengine/src/game/game.hpp"

namespace game {

namespace {

constexpr std::size_t kNpcCount = 256;

std::vector<NpcStats> npc_stats_of(const GameData& data) {
  std::vector<NpcStats> stats;
  if (data.npcs) stats = map::load_npc_stats(*data.npcs);
  stats.resize(kNpcCount);
  return stats;
}

}  // namespace

Game assemble(GameData data, std::optional<ScriptState> scripts, std::uint16_t map) {
  Game g;
  g.data = std::make_unique<GameData>(std::move(data));
  g.world_data = std::make_unique<WorldData>(*g.data);
  g.world = world::empty_world(map);
  g.npc_stats = npc_stats_of(*g.data);
  g.scripts = std::move(scripts);
  g.new_game = g.data->clock ? 0 : 1;
  g.clock = g.data->clock.value_or(kNewGameClock);
  g.avatar_dead = g.npc_stats[1].dead ? 1 : 0;
  return g;
}

}  // namespace game
