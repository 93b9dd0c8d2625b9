#include "tqengine/src/game/game.hpp"

#include <limits>

#include "tqdata/src/save_entries.hpp"
#include "tqengine/src/world/body_totals.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/roofs.hpp"

namespace game {

namespace {

constexpr std::size_t kNpcCount = 256;

std::vector<NpcStats> npc_stats_of(const GameData& data) {
  std::vector<NpcStats> stats;
  if (data.npcs) stats = map::load_npc_stats(*data.npcs);
  stats.resize(kNpcCount);
  return stats;
}

bool follows_avatar(const Game& g) {
  return g.camera_follow == 1 && !g.camera_pan && g.followed_item == kAvatar;
}

CameraPoint stored_position(const Item& it) { return {it.stored.x, it.stored.y, it.stored.z}; }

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

bool avatar_on_map(const Game& g) {
  if (!follows_avatar(g)) return false;
  const Item* a = world::find(g.world, kAvatar);
  return a != nullptr && (a->stored.x != 0 || a->stored.y != 0 || a->stored.z != 0);
}

bool avatar_in_combat(const Game& g) { return combat::in_combat(g.world, kAvatar); }

std::optional<std::int32_t> avatar_roof(const Game& g) {
  std::optional<std::int32_t> roof = g.roof_cache.answer;
  const Item* a = world::find(g.world, kAvatar);
  if (a != nullptr && follows_avatar(g) && g.roof_cache.at != stored_position(*a))
    roof = collision::roof_above(g.world, kAvatar);
  if (!roof) return std::nullopt;
  return *roof == std::numeric_limits<std::int32_t>::min() ? *roof : *roof - 1;
}

std::optional<CameraPoint> camera_focus(const Game& g) {
  if (g.camera_follow != 1 || g.camera_pan) return g.camera_point;
  const Item* it = world::find(g.world, g.followed_item);
  if (it == nullptr) return std::nullopt;
  const CameraPoint at = stored_position(*it);
  if (at == CameraPoint{}) return g.camera_point;
  return CameraPoint{at.x - 8, at.y - 8, at.z + 20};
}

void refresh_roof_cache(Game& g) {
  const Item* a = world::find(g.world, kAvatar);
  if (a == nullptr || !follows_avatar(g)) return;
  const CameraPoint at = stored_position(*a);
  if (g.roof_cache.at == at) return;
  g.roof_cache = {collision::roof_above(g.world, kAvatar), at};
}

}  // namespace game
