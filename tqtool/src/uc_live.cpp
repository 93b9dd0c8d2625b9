/*
 * Plays the game without a screen for a set number of ticks and prints what happens. The command
 * line becomes a set of options; the game is then started or loaded, the Avatar moved if asked,
 * and each tick updated, its events printed and answered at once. Positions of NPCs are compared
 * at intervals during the run and once more over the whole of it. The game, its starting positions
 * and the running counts travel together in one record, from which the closing summary is made
 * and, on request, a save is written.
 */
#include "tqtool/src/uc_live.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "tqdata/src/objcache.hpp"
#include "tqengine/src/avatar/start_pose.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/records/clock.hpp"
#include "tqengine/src/run/save_game.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/travel/bring_here.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/world/queries.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqtool/src/uc_script.hpp"

namespace uc {

namespace {

// The description that a save written by this command carries in its slot.
constexpr std::string_view kWriteDescription = "tqtool live";
constexpr std::string_view kBlanks = " \t\n\r\f\v";

// The option's value from argument 5 on, read by `parse` when present.
template <class T, class Parse>
ErrorResult<std::optional<T>> option(const cli::Args& args, std::string_view key, Parse parse) {
  const auto text = cli::key_value(args, 5, key);
  // An option left out is a success holding an empty value, so callers can tell it from one that
  // was given but could not be read, which is an error.
  if (!text) return std::optional<T>{};
  auto value = parse(*text);
  if (!value) return fail(std::move(value).error());
  return std::optional<T>(std::move(*value));
}

// Any direction past 7 would reach the Avatar's input as another one, its
// number taken modulo 8; the command line names one of the eight or fails.
ErrorResult<std::uint64_t> parse_walk(std::string_view text) {
  auto walk = cli::parse_usize(text, "walk");
  if (!walk) return fail(std::move(walk).error());
  if (*walk >= kDirections) {
    return fail(Error(fmt::format("walk must be a direction from 0 to 7, got {}", text)));
  }
  return *walk;
}

// A place a saved record can hold: x and y in 16 bits, z in 8. Anything
// wider would be cut on saving and overflow the ticks' arithmetic.
ErrorResult<std::vector<std::int32_t>> parse_place(std::string_view text) {
  auto at = cli::parse_i32_list(text);
  if (!at) return fail(std::move(at).error());
  constexpr std::int32_t kMost[] = {0xFFFF, 0xFFFF, 0xFF};
  // Only the numbers present are checked, and only the first three. A shorter list is allowed,
  // since the coordinates left out keep their old values.
  for (std::size_t i = 0; i < std::min(at->size(), std::size(kMost)); ++i) {
    const std::int32_t v = (*at)[i];
    if (v < 0 || v > kMost[i]) return fail(Error(fmt::format("at must be a number, got {}", v)));
  }
  return at;
}

// Blanks inside the text stay, line breaks among them; text of nothing but blanks becomes empty.
std::string trimmed(const Bytes& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The day is dropped: the remainder brings the total hours back to 0 to 23.
std::string time_text(const Game& g) {
  return fmt::format("{:02}:{:02}", g.clock.time / game::kTicksPerHour % 24,
                     g.clock.time / game::kTicksPerMinute % 60);
}

std::string point_text(const WorldPoint& p) { return fmt::format("({}, {}, {})", p.x, p.y, p.z); }

std::string optional_point(const std::optional<WorldPoint>& p) {
  return p ? "Some(" + point_text(*p) + ")" : "None";
}

// Nothing when the World of the current map holds no Avatar, which the reports print as "None".
std::optional<WorldPoint> avatar_position(const Game& g) {
  const auto a = world::stored_record(g.world, kAvatar);
  if (!a) return std::nullopt;
  return WorldPoint{a->x, a->y, a->z};
}

// Null when the game runs without scripts, so every caller has to test it. The pointer is into the
// game and must not outlive its scripts.
UsecodeVm* machine(Game& g) { return g.scripts ? &g.scripts->machine : nullptr; }

// The Avatar's record from the World, else the game data's NPC record 1.
std::optional<StoredItem> avatar_record(const Game& g) {
  if (auto stored = world::stored_record(g.world, kAvatar)) return stored;
  if (!g.data->object_cache) return std::nullopt;
  const ByteView npcs = g.data->npcs ? ByteView(*g.data->npcs) : ByteView();
  const auto cached = map::avatar_record(*g.data->object_cache, npcs);
  if (!cached) return std::nullopt;
  return cached->item;
}

// An Avatar that lives on another map comes with all it carries, out of
// that map's World or the object cache, as a script brings an NPC: the game
// never holds two of it, and the save keeps its backpack.
ErrorResult<Unit> place_avatar(Game& g, const std::vector<std::int32_t>& at) {
  const bool here = world::index_of(g.world, kAvatar).has_value();
  // Other maps are searched only when the Avatar is not on this one. A record found there is
  // preferred to the game data's, because it marks an Avatar that has to be moved rather than
  // filed afresh.
  const auto elsewhere = here ? std::nullopt : travel::record_elsewhere(g, kAvatar);
  auto s = elsewhere ? elsewhere : avatar_record(g);
  if (!s) return fail(Error("no Avatar in the saved game"));
  // Each coordinate is replaced only if it was given: "100,200" sets x and y and leaves z as the
  // record had it.
  if (!at.empty()) s->x = at[0];
  if (at.size() > 1) s->y = at[1];
  if (at.size() > 2) s->z = at[2];
  // The record is filed directly in two cases: the Avatar was not found on another map, or
  // bringing it over from there did not succeed.
  if (!elsewhere || !travel::bring_npc_here(g, kAvatar, {s->x, s->y, s->z}))
    travel::file_npc(g.world, *g.world_data, kAvatar, *s);
  // The pose is taken from the World, so this must follow the move; done earlier, it would be that
  // of the old place.
  g.avatar = avatar::start_pose({*g.data, *g.world_data}, g.world);
  return Unit{};
}

AvatarInput input_of(const LiveOptions& o) {
  AvatarInput in;
  if (o.walk) {
    // Without a walk option the input keeps its defaults. A direction alone is not enough, as
    // `walk` has to be set with it.
    in.walk = 1;
    in.direction = *o.walk;
  }
  return in;
}

// The events of the tick, printed and answered as the player would at once;
// a question takes its last answer.
void answer_events(Game& g, std::uint32_t t, std::ostream& out) {
  AnswerPicker last;
  for (const GameEvent& e : game::take_events(g)) {
    out << live_event_line(t, e);
    const auto* ask = std::get_if<GameEvent::Ask>(&e.body);
    // Events are printed even when there is no machine to answer. Anything other than a question
    // is answered with 0.
    if (UsecodeVm* m = machine(g)) answer(*m, e, ask ? last.pick(ask->answers.size()) : 0);
  }
}

void report_npcs(const Game& g, std::uint32_t t, NpcPositions& last, std::ostream& out) {
  NpcPositions now = npc_positions(g.world);
  out << snapshot_lines(t, time_text(g), last, now);
  // The new positions become the base for the next report, so each report tells only what changed
  // since the one before.
  last = std::move(now);
}

void play_tick(LivePlay& p, const AvatarInput& in, std::uint32_t t, NpcPositions& last,
               std::ostream& out) {
  Game& g = p.game;
  // Copied before the update, which may put the Avatar on another map; comparing afterwards is how
  // the change is noticed.
  const std::uint16_t map = g.world.map();
  game::update(g, game::kTickSeconds, in);
  if (g.world.map() != map) {
    out << fmt::format("[t{}] now on map {} at {}\n", t, g.world.map(),
                       optional_point(avatar_position(g)));
  }
  UsecodeVm* m = machine(g);
  // The requests the game holds for its next ticks stay for them.
  if (m != nullptr) release_requests(*m);
  answer_events(g, t, out);
  // Counted once a tick, after the answers, so processes that came and went within one update do
  // not show in the peak.
  if (m != nullptr)
    p.peak_processes = std::max<std::uint64_t>(p.peak_processes, vm::live_count(*m));
  // Ticks count from 0, hence the added 1: with an interval of 30 the first report would come at
  // t29, after thirty updates.
  if ((std::uint64_t{t} + 1) % kNpcReportTicks == 0) report_npcs(g, t, last, out);
  if (m != nullptr && m->avatar_in_stasis) ++p.stasis_ticks;
}

void report_moves(const LivePlay& p, std::ostream& out) {
  out << moved_lines(p.start_positions, npc_positions(p.game.world));
}

void report_summary(const LivePlay& p, std::uint32_t ticks, std::ostream& out) {
  const Game& g = p.game;
  // Looked up here again because the helper above needs a game it may change, and this one is
  // const.
  const UsecodeVm* m = g.scripts ? &g.scripts->machine : nullptr;
  out << fmt::format("game time {}\n", time_text(g));
  out << fmt::format(
      "after {} ticks: map {} avatar {}, {} processes (peak {}), stasis {} ticks, {} errors, "
      "heap ({}, {})\n",
      ticks, g.world.map(), optional_point(avatar_position(g)), m ? vm::live_count(*m) : 0,
      p.peak_processes, p.stasis_ticks, m ? m->error_count : 0, m ? m->heap.strings.size() : 0,
      m ? m->heap.lists.size() : 0);
  out << fmt::format("unimplemented: {}\n", m ? unimplemented_text(m->missing_intrinsics) : "");
}

}  // namespace

// Map and tick count go by position, 3 and 4, and the named options are read from 5 on, so both
// must be written out before any named option. Reading stops at the first bad value, in the order
// below.
ErrorResult<LiveOptions> live_options(const cli::Args& args) {
  LiveOptions o;
  auto map = cli::arg_u16(args, 3, "40", "map");
  if (!map) return fail(std::move(map).error());
  o.map = *map;
  auto ticks = cli::arg_u32(args, 4, "300", "ticks");
  if (!ticks) return fail(std::move(ticks).error());
  o.ticks = *ticks;
  auto walk = option<std::uint64_t>(args, "walk", parse_walk);
  if (!walk) return fail(std::move(walk).error());
  o.walk = *walk;
  auto at = option<std::vector<std::int32_t>>(args, "at", parse_place);
  if (!at) return fail(std::move(at).error());
  o.at = std::move(*at);
  const auto slot = [](std::string_view name) {
    // The name is captured by value, since the outer function has returned by the time the inner
    // one runs. The text it views is a literal and lives on.
    return [name](std::string_view text) { return cli::parse_u32(text, name); };
  };
  auto save = option<std::uint32_t>(args, "save", slot("save"));
  if (!save) return fail(std::move(save).error());
  o.save = *save;
  auto write = option<std::uint32_t>(args, "write", slot("write"));
  if (!write) return fail(std::move(write).error());
  o.write = *write;
  return o;
}

// The game starts as the player's does (a load applies its side file), on
// the map of the command line.
ErrorResult<LivePlay> play(const std::filesystem::path& folder, const LiveOptions& o,
                           std::ostream& out) {
  // The flag is passed beside the number because 0 stands in when no save was asked for and could
  // not be told from a request for slot 0.
  auto started = game::start_or_load(folder, o.save.has_value(), o.save.value_or(0), o.map);
  if (!started) return fail(std::move(started).error());
  LivePlay p{std::move(started).value(), {}, 0, 0};
  Game& g = p.game;
  out << fmt::format("starting {} as {}\n", time_text(g),
                     g.scripts ? g.scripts->machine.avatar_name : "?");
  // Done before the starting positions are taken, so what the placing itself changes is part of
  // the start and not reported as a move.
  if (o.at) {
    auto placed = place_avatar(g, *o.at);
    if (!placed) return fail(std::move(placed).error());
  }
  p.start_positions = npc_positions(g.world);
  NpcPositions last = p.start_positions;
  // Built once and given to every tick, so a walking Avatar is steered the same way for the whole
  // run.
  const AvatarInput in = input_of(o);
  for (std::uint32_t t = 0; t < o.ticks; ++t) play_tick(p, in, t, last, out);
  return p;
}

ErrorResult<Unit> live(const cli::Args& args, std::ostream& out) {
  auto options = live_options(args);
  if (!options) return fail(std::move(options).error());
  auto p = play(args[0], *options, out);
  if (!p) return fail(std::move(p).error());
  // The reports come before the save, so they are printed even if writing the slot then fails.
  report_moves(*p, out);
  report_summary(*p, options->ticks, out);
  if (options->write) {
    auto saved = game::save_to_slot(p->game, args[0], *options->write, kWriteDescription);
    if (!saved) return fail(std::move(saved).error());
    out << fmt::format("saved to {}\n", saved->string());
  }
  return Unit{};
}

std::string snapshot_lines(std::uint32_t t, std::string_view time, const NpcPositions& last,
                           const NpcPositions& now) {
  std::string lines;
  for (const auto& [npc, at] : now) {
    const auto before = last.find(npc);
    // An NPC without an earlier position gets a line, as does one that moved. One that is gone
    // from the new positions gets none, since only those are walked through.
    if (before != last.end() && before->second == at) continue;
    lines += fmt::format("[t{} {}] NPC {} now at {}\n", t, time, npc, point_text(at));
  }
  return lines;
}

// Compares just the two ends of the run: an NPC that walked off and came back is not listed, and
// one that appeared on the way shows as "None → (x, y, z)".
std::string moved_lines(const NpcPositions& start, const NpcPositions& now) {
  std::string lines;
  for (const auto& [npc, at] : now) {
    const auto from = start.find(npc);
    if (from != start.end() && from->second == at) continue;
    const std::optional<WorldPoint> was =
        from == start.end() ? std::nullopt : std::optional(from->second);
    lines += fmt::format("NPC {} moved {} → {}\n", npc, optional_point(was), point_text(at));
  }
  return lines;
}

std::string live_event_line(std::uint32_t tick, const GameEvent& event) {
  const std::string t = fmt::format("[t{}] ", tick);
  // The branches must be chosen at compile time, because each kind of event has different fields
  // and a plain `if` would have to compile all of them for every kind.
  return std::visit(
      [&](const auto& e) -> std::string {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, GameEvent::Bark>) {
          return t + fmt::format("{} says: {}\n", e.speaker, trimmed(e.text));
        } else if constexpr (std::is_same_v<E, GameEvent::Ask>) {
          return t + fmt::format("ask {}\n", answers_text(e.answers));
        } else if constexpr (std::is_same_v<E, GameEvent::Readable>) {
          return t + fmt::format("read {}: {}\n", readable_kind(e.style), trimmed(e.text));
        } else if constexpr (std::is_same_v<E, GameEvent::Music>) {
          return t + fmt::format("music {}\n", e.track);
        } else if constexpr (std::is_same_v<E, GameEvent::Sound>) {
          return t + fmt::format("{}sfx {} at {}\n", e.ambient ? "ambient " : "", e.sound, e.item);
        } else if constexpr (std::is_same_v<E, GameEvent::StopSound>) {
          return t + fmt::format("stop sfx {} at {}\n", e.sound, stopped_item(e));
        } else {
          // Other kinds of event give an empty string, so they leave no line in the output, not
          // even the tick's prefix.
          return {};
        }
      },
      event.body);
}

}  // namespace uc
