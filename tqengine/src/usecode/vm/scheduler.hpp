#pragma once
// The scheduler: making the machine, the per-tick step, running one
// process, and running a just-started process inside the running one (at
// most 64 deep), plus detached intrinsic calls made from outside a script.
//
// One tick: the tick counter, the fade and the inversion ramp, the timers,
// then every runnable slot in table order (slots added meanwhile run in the
// same tick), then the finished slots that nobody waits on are removed.

#include <cstdint>
#include <optional>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/usecode.hpp"
#include "tqengine/src/usecode/vm.hpp"

class UsecodeHost;

namespace vm {

inline constexpr std::uint32_t kMaxNesting = 64;

// Globals of max(1024, bits / 8) bytes with the saved ones copied in; the
// trace flags from UC_TRACE and UC_CALLS being set at all.
UsecodeVm make(const UsecodeFile& archive, std::optional<ByteView> saved_globals);
void tick(UsecodeVm& m, UsecodeHost& host, const UsecodeFile& archive);
// Runs the slot's process until it yields, waits, ends or fails; a failure
// is printed, counted and finishes it with 0.
void run_process(UsecodeVm& m, std::size_t slot, UsecodeHost& host, const UsecodeFile& archive);
// Runs the runnable process now when fewer than 64 runs are nested; else
// it runs at its turn.
void run_at_once(UsecodeVm& m, std::uint16_t pid, UsecodeHost& host, const UsecodeFile& archive);
// Drops the finished slots whose pid no slot waits on.
void remove_finished(UsecodeVm& m);

}  // namespace vm

namespace procs {

// Calls an intrinsic on behalf of a native process of type 256 (pid 0 at
// the process limit, the call goes on) with a scratch stack.
std::int32_t call_intrinsic_detached(UsecodeVm& m, UsecodeHost& host, const UsecodeFile& archive,
                                     std::uint16_t number, ByteView arguments);

}  // namespace procs
