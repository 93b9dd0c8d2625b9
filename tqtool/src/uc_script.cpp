/*
 * Steps a script machine on a World without a game, and turns what the scripts show or ask into
 * text and replies. ScriptRun holds the World, the NPC stats, the machine and the host that joins
 * them. A caller takes the events of one step, picks an index for a question, prints the event and
 * then answers it, which finishes the process waiting on it. Requests meant for a game are
 * released or dropped within the step, so none pile up between ticks. The other functions find
 * items and names and format text for the commands.
 */
#include "tqtool/src/uc_script.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <type_traits>
#include <variant>

#include "tqdata/src/text.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"
#include "tqengine/src/world/step_output.hpp"
#include "tqtool/src/args.hpp"
#include "tqtool/src/quote.hpp"

namespace uc {

namespace {

// The position is the style number of a readable: 0 is Book and 3 is Plaque.
constexpr std::array<std::string_view, 4> kReadableKinds = {"Book", "Scroll", "Grave", "Plaque"};

// Game data without NPC data gives an empty list, not an error.
std::vector<NpcStats> npc_stats_of(const GameData& data) {
  std::vector<NpcStats> stats;
  if (data.npcs) stats = map::load_npc_stats(*data.npcs);
  return stats;
}

// The result is a view of the file's own bytes, not a copy of them.
std::optional<ByteView> saved_globals(const UsecodeFile& file) {
  if (!file.flag_bytes) return std::nullopt;
  return ByteView(*file.flag_bytes);
}

std::string as_text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string quoted_bytes(const Bytes& bytes) { return cli::quoted(text::utf8_lossy(bytes)); }

// A script run has no game to carry requests out. Camera scrolls, launches
// and sprites would end by themselves in a game a moment later, so their
// processes go on at once; every other kind is left undone, and a process
// that waits on it waits on.
struct RunRequests {
  UsecodeVm& machine;

  // Takes every kind without an overload of its own below; for those three the plain overloads win
  // over the template.
  template <class Kind>
  void operator()(const Kind&) const {}
  void operator()(const ScriptRequest::CameraScroll& r) const { release(r); }
  void operator()(const ScriptRequest::Launch& r) const { release(r); }
  void operator()(const ScriptRequest::Sprite& r) const { release(r); }

  template <class Kind>
  void release(const Kind& r) const {
    // A request that no process waits on has no pid, and then there is nothing to finish.
    if (const auto pid = requests::waiting_pid(r)) procs::finish(machine, *pid, 0);
  }
};

}  // namespace

std::string answers_text(const std::vector<Bytes>& answers) {
  std::string text = "[";
  for (std::size_t i = 0; i < answers.size(); ++i) {
    if (i > 0) text += ", ";
    text += quoted_bytes(answers[i]);
  }
  return text + "]";
}

// A style past the table keeps its number: 4 gives "kind 4".
std::string readable_kind(std::uint8_t style) {
  return style < kReadableKinds.size() ? std::string(kReadableKinds[style])
                                       : fmt::format("kind {}", style);
}

// Only an odd marker ties the stop to the item, as the player reads it.
std::string stopped_item(const GameEvent::StopSound& e) {
  return (e.item_marker & 1) != 0 ? fmt::format("Some({})", e.item) : "None";
}

// Called after each tick, so a process waiting on a camera scroll, launch or sprite is finished
// before the next tick begins.
void release_requests(UsecodeVm& m) {
  requests::dispatch(requests::take_left_over(m.requests), RunRequests{m});
}

// Checks for the class's bytes first, so that a number without a class gives no name at all.
std::optional<std::string> class_name(const UsecodeFile& file, std::uint32_t class_number) {
  if (!usecode::class_bytes(file, class_number)) return std::nullopt;
  return usecode::record_name(file, class_number);
}

std::optional<ItemNumber> nearest_of_shape(std::span<const ItemNumber> items, const World& w,
                                           std::uint32_t shape, std::int32_t px, std::int32_t py) {
  std::optional<ItemNumber> best;
  std::int64_t best_distance = 0;
  for (const ItemNumber n : items) {
    const auto s = world::stored_record(w, n);
    if (!s || s->shape != shape) continue;
    // Distance is the x and y differences added up, without z: from (0, 0), an item at (10, 0) is
    // 10 away and beats one at (6, 6), which is 12 away. The sums use 64 bits so that far
    // coordinates cannot overflow. On a tie the earlier item stays.
    const std::int64_t distance =
        std::llabs(std::int64_t{s->x} - px) + std::llabs(std::int64_t{s->y} - py);
    if (!best || distance < best_distance) {
      best = n;
      best_distance = distance;
    }
  }
  return best;
}

std::vector<std::uint64_t> answer_numbers(std::span<const std::string> args) {
  std::vector<std::uint64_t> numbers;
  for (const std::string& a : args) {
    // Words that do not parse are skipped without an error, so "2 x 0" gives 2 and 0.
    if (auto n = cli::parse_usize(a, "answer")) numbers.push_back(*n);
  }
  return numbers;
}

std::map<std::uint16_t, WorldPoint> npc_positions(const World& w) {
  std::map<std::uint16_t, WorldPoint> positions;
  // Numbers 2 to 255 are the ones looked at. One that is missing or off the map gets no entry,
  // rather than a position of zeros.
  for (ItemNumber n = 2; n <= 255; ++n) {
    const Item* item = world::find(w, n);
    if (item == nullptr || item->off_map) continue;
    positions[n] = WorldPoint{item->stored.x, item->stored.y, item->stored.z};
  }
  return positions;
}

std::string unimplemented_text(const Tally& tally) {
  std::string text;
  for (const auto& [number, count] : tally) {
    if (!text.empty()) text += ' ';
    // The width of 5 includes the "0x", so number 10 counted three times prints as "0x00a×3".
    text += fmt::format("{:#05x}×{}", number, count);
  }
  return text;
}

// Members are initialised in the order the class declares them, so world_ and npc_stats_ must be
// declared before host_, which is built from them.
ScriptRun::ScriptRun(const GameData& data, const WorldData& view, const UsecodeFile& file,
                     World world)
    : file_(file),
      world_(std::move(world)),
      npc_stats_(npc_stats_of(data)),
      machine_(vm::make(file, saved_globals(file))),
      host_(HostParts{world_, view, data, npc_stats_, nullptr}) {}

// Events are taken last, so those raised while requests are released belong to the same step. The
// caller replies between two calls, and the next tick is the first to run with the reply.
std::vector<GameEvent> ScriptRun::step() {
  vm::tick(machine_, host_, file_);
  release_requests(machine_);
  // What the started animations left for a game to carry out (sounds,
  // collapses, falls) has none here: kept, it would pile up tick after tick.
  actors::drop_step_output(world_);
  return events::take(machine_.events);
}

// With the list 1, 9 and questions of two answers, the first pick is 1, the second is 9 lowered to
// 1, and later ones are 0 because the list is used up. A question without answers also gives 0,
// which is then no valid index.
std::size_t AnswerPicker::pick(std::size_t count) {
  std::uint64_t index = count == 0 ? 0 : count - 1;
  if (from_list_) {
    const std::uint64_t wanted = next_ < numbers_.size() ? numbers_[next_++] : 0;
    index = std::min(wanted, index);
  }
  return static_cast<std::size_t>(index);
}

// Finishes the process that waits on the event: a slider returns its minimum, a question the
// chosen answer, and barks, readables and targets 0. Other kinds need no reply.
void answer(UsecodeVm& m, const GameEvent& event, std::size_t chosen) {
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, GameEvent::Slider>) {
          procs::finish(m, e.pid, e.minimum);
        } else if constexpr (std::is_same_v<E, GameEvent::Bark> ||
                             std::is_same_v<E, GameEvent::Readable> ||
                             std::is_same_v<E, GameEvent::Target>) {
          procs::finish(m, e.pid, 0);
        } else if constexpr (std::is_same_v<E, GameEvent::Ask>) {
          procs::finish_with_string(m, e.pid, e.answers, chosen);
        }
      },
      event.body);
}

std::string event_line(std::uint32_t tick, const GameEvent& event, std::size_t chosen) {
  const std::string t = fmt::format("[t{}] ", tick);
  return std::visit(
      [&](const auto& e) -> std::string {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, GameEvent::OpenGump>) {
          return t + fmt::format("open window {} for {}\n", e.gump_shape, e.item);
        } else if constexpr (std::is_same_v<E, GameEvent::CloseGump>) {
          return t + fmt::format("close window of {}\n", e.item);
        } else if constexpr (std::is_same_v<E, GameEvent::CloseAllGumps>) {
          return t + "close every item window\n";
        } else if constexpr (std::is_same_v<E, GameEvent::Slider>) {
          // Shown as a signed 16-bit number, so 65535 prints as -1.
          return t + fmt::format("slider: {}\n", static_cast<std::int16_t>(e.minimum));
        } else if constexpr (std::is_same_v<E, GameEvent::Bark>) {
          return t + fmt::format("{} says: {}\n", e.speaker, as_text(e.text));
        } else if constexpr (std::is_same_v<E, GameEvent::Ask>) {
          // An empty list must be caught before the index is used; otherwise chosen has to be
          // below the number of answers.
          const std::string pick =
              e.answers.empty() ? "None" : "Some(" + quoted_bytes(e.answers[chosen]) + ")";
          return t + fmt::format("ask {} -> {}\n", answers_text(e.answers), pick);
        } else if constexpr (std::is_same_v<E, GameEvent::Readable>) {
          return t + fmt::format("read {}: {}\n", readable_kind(e.style), as_text(e.text));
        } else if constexpr (std::is_same_v<E, GameEvent::Music>) {
          return t + fmt::format("music {}\n", e.track);
        } else if constexpr (std::is_same_v<E, GameEvent::Sound>) {
          return t + fmt::format("sfx {} at {}{}\n", e.sound, e.item, e.ambient ? " (loop)" : "");
        } else if constexpr (std::is_same_v<E, GameEvent::ItemSound>) {
          // The empty text means that this kind adds no line to the output.
          return {};
        } else if constexpr (std::is_same_v<E, GameEvent::StopSound>) {
          return t + fmt::format("stop sfx {} at {}\n", e.sound, stopped_item(e));
        } else if constexpr (std::is_same_v<E, GameEvent::SoundVolume>) {
          return t + fmt::format("sfx {} volume {}\n", e.sound, e.volume);
        } else if constexpr (std::is_same_v<E, GameEvent::Target>) {
          return t + "target (declined)\n";
        } else if constexpr (std::is_same_v<E, GameEvent::Endgame>) {
          return t + "the ending film\n";
        } else {
          // Takes every kind not named above, so a new event kind needs its own branch or it
          // prints as the fanfare.
          return t + "victory fanfare\n";
        }
      },
      event.body);
}

}  // namespace uc
