#pragma once
// Script runs of the tool: one usecode event on one item of a fresh World of
// a map, followed tick by tick with the tool standing in for the player. It
// answers every question, bark, readable and target pick at once, finishes
// the requests that only a running game would carry out, and prints what a
// player would have seen. No Game exists in such a run: nothing moves but
// what the scripts do.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tqdata/src/gamedata.hpp"
#include "tqdata/src/npc.hpp"
#include "tqdata/src/usecode.hpp"
#include "tqengine/src/game/game_host.hpp"
#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"

namespace uc {

// The class's name: only for a class with code whose record entry 1 holds.
std::optional<std::string> class_name(const UsecodeFile& file, std::uint32_t class_number);

// Intrinsic number -> calls of the intrinsics that have no body.
using Tally = std::map<std::uint16_t, std::uint32_t>;

// Of the listed items with the shape, the one nearest to (px, py) by
// |dx| + |dy|; the first in list order on equal distances.
std::optional<ItemNumber> nearest_of_shape(std::span<const ItemNumber> items, const World& w,
                                           std::uint32_t shape, std::int32_t px, std::int32_t py);

// The arguments that read as unsigned decimal numbers ("+" allowed, no
// overflow), in order; every other argument is skipped.
std::vector<std::uint64_t> answer_numbers(std::span<const std::string> args);

// Every live, on-map item numbered 2 to 255 and its position.
std::map<std::uint16_t, WorldPoint> npc_positions(const World& w);

// "0x049×3 0x04c×1": each entry in ascending order, the number zero-padded
// to five characters with its prefix; empty for an empty tally.
std::string unimplemented_text(const Tally& tally);

// A machine over a World of its own: the World, a copy of the NPC stats,
// the machine with the archive's flag bytes as its globals, and the game's
// script host over them, without the Worlds of other maps.
class ScriptRun {
 public:
  ScriptRun(const GameData& data, const WorldData& view, const UsecodeFile& file, World world);
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;

  World& world() { return world_; }
  UsecodeVm& machine() { return machine_; }
  GameHost& host() { return host_; }

  // One tick of the machine, then the left-over requests answered and what
  // the actors' steps left for a game dropped; returns the events the tick
  // queued, oldest first.
  std::vector<GameEvent> step();

 private:
  const UsecodeFile& file_;
  World world_;
  std::vector<NpcStats> npc_stats_;
  UsecodeVm machine_;
  GameHost host_;
};

// The requests left after a tick that no game carried out: camera scrolls,
// launches and sprites let their processes go on at once, every other kind
// is dropped. Those a game holds for its next ticks stay: it carries them
// out there, as it would for the player.
void release_requests(UsecodeVm& m);

// A question's answers as a list of quoted texts: ["yes", "no"].
std::string answers_text(const std::vector<Bytes>& answers);
// "Book", "Scroll", "Grave" or "Plaque"; "kind {n}" past them.
std::string readable_kind(std::uint8_t style);
// The item a stop of a sound names: Some(item) for an odd marker, else None.
std::string stopped_item(const GameEvent::StopSound& e);

// Which answer a question gets: the next number of the command line's list
// (0 when it is used up), or always the last answer.
class AnswerPicker {
 public:
  AnswerPicker() = default;  // always the last answer
  explicit AnswerPicker(std::vector<std::uint64_t> numbers)
      : numbers_(std::move(numbers)), from_list_(true) {}
  // The index for a question of `count` answers (0 when there are none).
  std::size_t pick(std::size_t count);

 private:
  std::vector<std::uint64_t> numbers_;
  std::size_t next_ = 0;
  bool from_list_ = false;
};

// Answers the event as the player would at once: a number with the
// slider's minimum, barks, readables and target picks with 0, a question
// with the answer at `chosen`. Other events need no answer.
void answer(UsecodeVm& m, const GameEvent& event, std::size_t chosen);

// The event's line in a run's report, led by the tick; empty for a sound
// at an item, which the run does not report. `chosen` is the question's
// answer index.
std::string event_line(std::uint32_t tick, const GameEvent& event, std::size_t chosen);

}  // namespace uc
