#pragma once
// The usecode machine of one running game: the process table, the
// bit-addressed script globals, the heap, and the clocks and flags that
// scripts read. The slots and their pid index are in `process_table`, the
// process operations in `procs`, the scheduler and the nested runs in
// `vm/scheduler`, the interpreter in `vm/exec`.

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/usecode.hpp"
#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/usecode/fade.hpp"
#include "tqengine/src/usecode/heap.hpp"
#include "tqengine/src/usecode/memory.hpp"
#include "tqengine/src/usecode/process_table.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/usecode/stack.hpp"
#include "tqengine/src/world/random.hpp"

class UsecodeHost;
class UsecodeVm;
namespace exec::fast {
struct DecodedCode;
}

// A sound that scripts started on an item (0 for none). Scripts treat it
// as playing until its end tick, kept beside it in the machine's map.
struct PlayingSound {
  static constexpr std::uint32_t kNever = 0xFFFFFFFF;  // ambient: until stopped

  std::uint16_t sound = 0;
  std::uint16_t item = 0;
  auto operator<=>(const PlayingSound&) const = default;
};
// Each playing sound's end tick; one entry a sound and item, and at most
// kMaxPlayingSounds that have not ended: far more than a mixer plays at
// once, while the sound and item words would allow four billion.
using PlayingSounds = std::map<PlayingSound, std::uint32_t>;
inline constexpr std::size_t kMaxPlayingSounds = 1024;

// The text of the one book that stands in the class code, found once for
// the archive whose bytes lie at `source`: the search passes every class.
struct SpecialBookText {
  const std::uint8_t* source = nullptr;
  std::size_t size = 0;
  std::optional<Bytes> text;
};

// Where the machine's lines for the error stream go; stderr unless replaced.
using LineSink = std::function<void(std::string_view)>;

// Runs a just-started process inside the running one. The scheduler, which
// sits above the interpreter and the intrinsic bodies, sets it in
// `vm::make`; a machine without it runs children at their own turn.
using NestedRun = void (*)(UsecodeVm&, std::uint16_t pid, UsecodeHost&, const UsecodeFile&);

namespace vm {
// The work that one scheduler step's runs may do, in units of one plain
// instruction: twice that of 1,024 processes each running its whole budget
// of 20,000 instructions. Only charged work can pass it.
inline constexpr std::uint64_t kTickWork = std::uint64_t{2} * 1024 * 20000;
}  // namespace vm

class UsecodeVm final : public ScriptMemory {
 public:
  ProcessTable processes;      // at most 1024, in start order
  Bytes global_bytes;          // global bit b is bit (b & 7) of byte b >> 3
  GameEventQueue events;       // for the player, taken once a frame
  ScriptRequestList requests;  // for the game, taken after each scheduler step
  std::string avatar_name = "Avatar";
  std::vector<std::uint32_t> sound_lengths;  // ticks per sound number
  std::vector<std::uint16_t> free_npc_numbers;
  PlayingSounds playing_sounds;
  UsecodeHeap heap;
  std::map<std::uint16_t, std::uint32_t> missing_intrinsics;  // number -> calls
  std::map<std::uint16_t, Bytes> loop_scripts;                // list id -> condition script
  LevelRamp level_ramp;
  // Each class's code decoded for the fast path when first run.
  std::map<std::uint16_t, std::shared_ptr<const exec::fast::DecodedCode>> decoded_code;
  SpecialBookText special_book;
  FadeState fade;
  std::uint32_t minutes = 0;
  std::uint32_t error_count = 0;
  std::uint32_t tick_counter = 0;
  XorShift32 random{0x9E3779B9};
  std::uint32_t clock = 0;
  std::uint32_t nesting_depth = 0;
  // The work of the runs since this tick's scheduler step began, the game's
  // request step after it included: one unit an instruction, and what
  // costly instructions and calls charge (vm::charge). Past the limit no
  // process runs until the next step.
  std::uint64_t tick_work = 0;
  std::uint64_t tick_work_limit = vm::kTickWork;  // tests lower it
  // What the innermost run has been charged; it counts against that run's
  // budget as its instructions do.
  std::uint64_t run_charged = 0;
  std::uint16_t next_pid = 1;
  std::uint16_t quake = 0;
  bool trace = false;        // UC_TRACE: a line per instruction
  bool trace_calls = false;  // UC_CALLS: a line per intrinsic call
  bool fuse = true;          // common runs of instructions as one step; tests turn it off
  bool avatar_in_stasis = false;
  bool cheat_allowed = false;
  LineSink print_line;
  NestedRun run_nested = nullptr;

  UsecodeVm();

  ProcessStack* stack_of(std::uint16_t pid) override;
  MutableByteView globals() override { return global_bytes; }
};

namespace vm {

// The slot of the first process with the pid, or nullptr.
Process* find(UsecodeVm& m, std::uint16_t pid);
const Process* find(const UsecodeVm& m, std::uint16_t pid);
// Processes that have not ended.
std::size_t live_count(const UsecodeVm& m);

// Counts work that the running instruction or intrinsic does beside being
// one instruction, in units of a plain instruction's time, against the
// running process's budget and this tick's. The instruction itself always
// finishes; the process yields before its next one once either is spent.
// Inline, as every slow instruction and intrinsic call charges.
inline void charge(UsecodeVm& m, std::uint64_t units) {
  m.run_charged += units;
  m.tick_work += units;
}
// Charges the heap's work done since the last charge, at this many bytes
// copied or compared a unit; the rest waits for the next.
inline constexpr std::uint64_t kHeapBytesPerUnit = 256;
inline void charge_heap_work(UsecodeVm& m) {
  if (m.heap.work < kHeapBytesPerUnit) return;
  charge(m, m.heap.work / kHeapBytesPerUnit);
  m.heap.work %= kHeapBytesPerUnit;
}
// One line on the machine's error stream.
// Writes each line to the error stream: the sink a machine, and a game,
// start with.
LineSink error_stream_sink();
void print(UsecodeVm& m, std::string_view line);

}  // namespace vm
