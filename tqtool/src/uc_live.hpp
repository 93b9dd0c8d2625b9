#pragma once
// The tool's headless play, "uc live": a whole Game, new or loaded, on a
// map, updated tick by tick with a walking direction held or none. It
// prints what the player would have heard and read, the NPCs that moved,
// a summary, and can save the result into a slot.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tqdata/src/error.hpp"
#include "tqengine/src/game/game.hpp"
#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/world/point.hpp"
#include "tqtool/src/args.hpp"

namespace uc {

// The NPC positions are looked at again every this many ticks.
inline constexpr std::uint32_t kNpcReportTicks = 1500;
// The walking directions of the Avatar's input: 0 (north) to 7, clockwise.
inline constexpr std::uint64_t kDirections = 8;

struct LiveOptions {
  std::uint16_t map = 40;
  std::uint32_t ticks = 300;
  std::optional<std::uint64_t> walk;            // held for every update
  std::optional<std::vector<std::int32_t>> at;  // x, then y, then z
  std::optional<std::uint32_t> save;            // the saved game to play on
  std::optional<std::uint32_t> write;           // the slot to save to
};

// uc live <map> [ticks] [walk=DIR] [at=x,y,z] [save=N] [write=N]; the
// options are read from argument 5 on. A walk outside 0 to 7 is refused.
ErrorResult<LiveOptions> live_options(const cli::Args& args);

// NPC number -> position, as uc::npc_positions takes them.
using NpcPositions = std::map<std::uint16_t, WorldPoint>;

// A play as its ticks left it: the Game and what the summary reports.
struct LivePlay {
  Game game;
  NpcPositions start_positions;  // of the NPCs
  std::uint64_t peak_processes = 0;
  std::uint32_t stasis_ticks = 0;
};

// Starts the game and plays the ticks, printing as it goes.
ErrorResult<LivePlay> play(const std::filesystem::path& folder, const LiveOptions& o,
                           std::ostream& out);

// The whole command: play, the summary, and the save of "write=".
ErrorResult<Unit> live(const cli::Args& args, std::ostream& out);

// "[t{t} {time}] NPC {n} now at (x, y, z)" for every NPC of `now` that is
// new or stands elsewhere than in `last`, in ascending number.
std::string snapshot_lines(std::uint32_t t, std::string_view time, const NpcPositions& last,
                           const NpcPositions& now);
// "NPC {n} moved {start} → (x, y, z)" for every NPC of `now` that had no
// start position (None) or left it, in ascending number.
std::string moved_lines(const NpcPositions& start, const NpcPositions& now);

// The event's line of the play, led by the tick; empty for the kinds it
// does not report. Spoken and read texts are trimmed of white space.
std::string live_event_line(std::uint32_t tick, const GameEvent& event);

}  // namespace uc
