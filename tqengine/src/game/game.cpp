/*
 * Builds the Game record from loaded data and keeps in step the values it holds more than once:
 * the line sink lives in the Game and in the script machine, the Avatar's name in the data, the
 * machine and the save entry. Assembly puts the data on the heap before the world view is made
 * from it, as that view must not see it move. The two Avatar queries only read the World.
 */
#include "tqengine/src/game/game.hpp"

#include "tqdata/src/save_entries.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/world/body_totals.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/contents.hpp"

namespace game {

namespace {

constexpr std::size_t kNpcCount = 256;

std::vector<NpcStats> npc_stats_of(const GameData& data) {
  std::vector<NpcStats> stats;
  if (data.npcs) stats = map::load_npc_stats(*data.npcs);
  // Cuts a longer table as well as padding a shorter one, so assemble may read npc_stats[1] even
  // when there is no NPC data.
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
  g.print_line = vm::error_stream_sink();
  g.flags.new_game = g.data->clock ? 0 : 1;
  g.clock.time = g.data->clock.value_or(kNewGameClock);
  g.flags.avatar_dead = g.npc_stats[1].dead ? 1 : 0;
  return g;
}

void print_line(const Game& g, std::string_view line) {
  const LineSink& sink = g.scripts ? g.scripts->machine.print_line : g.print_line;
  if (sink) sink(line);
}

void set_line_sink(Game& g, LineSink sink) {
  // The machine's copy is made first, since the line below moves the sink away.
  if (g.scripts) g.scripts->machine.print_line = sink;
  g.print_line = std::move(sink);
}

void set_avatar_name(Game& g, std::string_view name) {
  g.data->avatar_name = std::string(name);
  if (g.scripts) g.scripts->machine.avatar_name = std::string(name);
  const auto entry = g.data->save_entries.find("AVATAR.DAT");
  if (entry == g.data->save_entries.end()) return;
  Bytes copy = entry->second;
  save::set_avatar_name(copy, name);
  entry->second = std::move(copy);
}

std::int32_t avatar_armour_total(const Game& g) {
  const std::vector<ItemNumber> worn = contents::children(g.world, kAvatar);
  return static_cast<std::int32_t>(contents::armour_total(*g.world_data, g.world, worn, 0));
}

bool avatar_in_combat(const Game& g) { return combat::in_combat(g.world, kAvatar); }

}  // namespace game
