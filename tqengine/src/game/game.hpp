#pragma once
// The Game: the record of one running game. The whole-game data it started
// from, the World of the current map, the Worlds of maps left earlier, the
// optional script state, the NPC stats table and the counters and flags of
// the tick.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "tqdata/src/gamedata.hpp"
#include "tqdata/src/npc.hpp"
#include "tqdata/src/save_entries.hpp"
#include "tqengine/src/game/combat_record.hpp"
#include "tqengine/src/game/saved_state.hpp"
#include "tqengine/src/usecode/vm/state.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/map_table.hpp"
#include "tqengine/src/world/random.hpp"
#include "tqengine/src/world/world.hpp"

struct LastLook {
  ItemNumber item = 0;
  std::uint32_t tick = 0;
};

struct QuakeState {
  XorShift32 rng{0x2545F491};
  std::int8_t offset_x = 0;
  std::int8_t offset_y = 0;
  std::int8_t velocity_x = 0;
  std::int8_t velocity_y = 0;
};

struct CameraPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  bool operator==(const CameraPoint&) const = default;
};

// The roof over the Avatar and the position it was looked up at: the
// painter asks every frame, the update looks again only after a move.
struct RoofCache {
  std::optional<std::int32_t> answer;
  std::optional<CameraPoint> at;
};

struct Game {
  // Held apart so that the World's view of the data keeps its address when
  // the Game moves.
  std::unique_ptr<GameData> data;
  std::unique_ptr<WorldData> world_data;
  World world;
  std::vector<std::uint16_t> map_list;
  std::vector<NpcStats> npc_stats;
  std::optional<ScriptState> scripts;
  // Ordered by number, so that every walk is ascending and runs repeat.
  MapTable other_worlds;
  CombatRecords combat_records;
  std::uint32_t quake_countdown = 0;
  std::optional<std::uint32_t> hour_cache;
  RoofCache roof_cache;
  float view_width = 320.0f;
  float view_height = 200.0f;
  std::uint32_t regeneration = 0;
  std::uint16_t hunger = 0;
  QuakeState quake;
  std::optional<LastLook> last_look;
  std::uint32_t clock = 0;
  std::uint32_t ticks = 0;
  float accumulator = 0.0f;
  std::uint8_t teleport_arrival = 0;
  std::uint8_t avatar_dead = 0;
  std::uint8_t map_entered = 1;
  std::uint8_t new_game = 0;
  std::uint8_t fast_area_refresh = 0;
  // The camera, as request steps leave it.
  std::uint16_t camera_follow = 1;
  ItemNumber followed_item = 1;
  bool camera_pan = false;
  CameraPoint camera_point;
  // Carried by the side file next to a save.
  std::array<std::uint32_t, 3> practice{};  // strength, dexterity, intelligence
  std::vector<RestoredEntry> restored;
  std::uint8_t restore_flag = 0;
};

namespace game {

// The game clock is the one the save keeps.
inline constexpr std::uint32_t kTicksPerHour = save::kTicksPerHour;
inline constexpr std::uint32_t kTicksPerMinute = save::kTicksPerMinute;
inline constexpr std::uint32_t kNewGameClock = 9 * kTicksPerHour;  // nine o'clock
// The regeneration counter's cycle in ticks, and the most hunger there is.
inline constexpr std::uint32_t kRegenerationCycle = 1800;
inline constexpr std::uint16_t kMaxHunger = 200;

// The Game over its data and script state, with an empty World of the map
// and every other field at its starting value: the clock from the data (a
// new game without one sets the new-game flag), 256 NPC stats records from
// its NPC records (zeros where a record is missing).
Game assemble(GameData data, std::optional<ScriptState> scripts, std::uint16_t map);

// Keeps the data's, the script state's and AVATAR.DAT's copies in step.
void set_avatar_name(Game& g, std::string_view name);
// The armour shown in the Avatar's paperdoll: its worn direct contents.
std::int32_t avatar_armour_total(const Game& g);
// Whether the camera follows the Avatar, which stands somewhere on the map.
bool avatar_on_map(const Game& g);
bool avatar_in_combat(const Game& g);
// The height above which the world view is cut away over the Avatar: one
// below the roof over it. Never looks anything up while the Avatar stands
// where the update last looked.
std::optional<std::int32_t> avatar_roof(const Game& g);
// The point the world view centres on: the followed item a little above
// its feet, else the camera's stored point; nothing when the followed item
// is not on this map.
std::optional<CameraPoint> camera_focus(const Game& g);
// Looks the roof over the Avatar up again when the camera follows it and it
// stands elsewhere than at the last look.
void refresh_roof_cache(Game& g);

}  // namespace game
