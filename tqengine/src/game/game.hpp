#pragma once
// The Game: the record of one running game. The whole-game data it started
// from, the World of the current map, the optional script state and the NPC
// stats table, then the sub-records of the game's concerns. Each sub-record
// is defined in game/records/ and changed only through the operations of
// its own module (named beside it). The records sit below this header and
// their modules above it, so that a module's tick steps may take the whole
// Game. A new concern adds its record there, a line here and its module.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "tqdata/src/gamedata.hpp"
#include "tqdata/src/npc.hpp"
#include "tqengine/src/game/records/avatar.hpp"
#include "tqengine/src/game/records/camera.hpp"
#include "tqengine/src/game/records/clock.hpp"
#include "tqengine/src/game/records/combat.hpp"
#include "tqengine/src/game/records/contacts.hpp"
#include "tqengine/src/game/records/fireballs.hpp"
#include "tqengine/src/game/records/fixed_edits.hpp"
#include "tqengine/src/game/records/last_look.hpp"
#include "tqengine/src/game/records/maps.hpp"
#include "tqengine/src/game/records/moving_items.hpp"
#include "tqengine/src/game/records/path_followers.hpp"
#include "tqengine/src/game/records/quake.hpp"
#include "tqengine/src/game/records/restored.hpp"
#include "tqengine/src/game/records/talk.hpp"
#include "tqengine/src/game/records/target_sequence.hpp"
#include "tqengine/src/game/records/tick_flags.hpp"
#include "tqengine/src/game/records/timers.hpp"
#include "tqengine/src/game/records/vitals.hpp"
#include "tqengine/src/game/records/wanderers.hpp"
#include "tqengine/src/usecode/vm/state.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"

struct Game {
  // Held apart so that the World's view of the data keeps its address when
  // the Game moves.
  std::unique_ptr<GameData> data;
  std::unique_ptr<WorldData> world_data;
  World world;
  std::vector<NpcStats> npc_stats;
  std::optional<ScriptState> scripts;
  // The Avatar's action state; none while the game has no Avatar.
  // avatar/start_pose.hpp makes it, avatar/acts/ changes it.
  std::optional<AvatarState> avatar;
  // Where the game's own lines go (a map it can't enter, a new game without
  // its first egg) while there are no scripts; with scripts they go to the
  // script machine's sink, so that both reach one place. Changed through
  // game::set_line_sink.
  LineSink print_line;

  Maps maps;                          // game/maps.hpp
  Clock clock;                        // game/clock.hpp
  TickFlags flags;                    // game/tick_flags.hpp
  Camera camera;                      // game/camera.hpp
  Vitals vitals;                      // game/vitals.hpp
  Quake quake;                        // game/quake.hpp
  CombatRecords combat_records;       // game/combat_records.hpp
  Restored restored;                  // game/restored.hpp
  FixedEdits fixed_edits;             // game/fixed_edits.hpp
  std::optional<LastLook> last_look;  // game::look_at, game/doors.hpp
  PathFollowers path_followers;       // path/followers.hpp
  Wanderers wanderers;                // path/wander.hpp
  Contacts contacts;                  // game/contacts.hpp
  Timers timers;                      // game/timers.hpp
  TargetSequence target_sequence;     // game/target_sequence.hpp
  MovingItems moving_items;           // game/moving_items.hpp
  Fireballs fireballs;                // fireball/fireballs.hpp
  Talk talk;                          // game/talk_gestures.hpp
};

namespace game {

// The Game over its data and script state, with an empty World of the map
// and every other field at its starting value: the clock from the data (a
// new game without one sets the new-game flag), 256 NPC stats records from
// its NPC records (zeros where a record is missing).
Game assemble(GameData data, std::optional<ScriptState> scripts, std::uint16_t map);

// Keeps the data's, the script state's and AVATAR.DAT's copies in step.
void set_avatar_name(Game& g, std::string_view name);
// The armour shown in the Avatar's paperdoll: its worn direct contents.
std::int32_t avatar_armour_total(const Game& g);
bool avatar_in_combat(const Game& g);

// Reports one line of the game's own.
void print_line(const Game& g, std::string_view line);
// Sends the game's lines and the script machine's to the sink.
void set_line_sink(Game& g, LineSink sink);

}  // namespace game
