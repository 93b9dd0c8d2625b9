#pragma once
// Search loops: a script walks the items of one of five searches, filtered
// by a small condition program, one item a step.
//
// `loop` collects the candidates, keeps those that pass the condition, and
// stores them as a heap list of item numbers; the condition bytes go to the
// machine's loop-scripts map under the list's id. The loop's record sits at
// the top of the process stack while it runs:
//
//   +0 the loop variable's offset from bp (signed 16-bit)
//   +2 index of the next candidate to try
//   +4 id of the candidate list; 0 once the loop has ended
//
// Every step checks its item again, so items that vanished or changed since
// are skipped. When the candidates run out the list and the script are
// dropped and the variable becomes 0.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/map.hpp"
#include "tqengine/src/usecode/stack.hpp"

class UsecodeHost;
class UsecodeVm;

namespace exec {

// Search kinds: 2 and 3 an area around an item's outermost container (3
// with contents), 4 a container's contents, 5 its contents at every depth,
// 6 the items touching one. Others find nothing.
inline constexpr std::uint8_t kLoopArea = 2;
inline constexpr std::uint8_t kLoopAreaWithContents = 3;
inline constexpr std::uint8_t kLoopContents = 4;
inline constexpr std::uint8_t kLoopAllContents = 5;
inline constexpr std::uint8_t kLoopTouching = 6;

// The bytes a loop of the kind reserves for its record.
std::uint32_t loop_record_size(std::uint8_t kind);

// The candidates of a search, in search order; `a` and `b` are the two
// words the script pushed (b first).
std::vector<std::uint16_t> loop_search_start(UsecodeHost& host, std::uint8_t kind, std::uint16_t a,
                                             std::uint16_t b);

// The condition program over the item's record; an empty one is true.
bool eval_loop_script(ByteView script, const StoredItem& item, UsecodeHost& host);

// Starts a loop: pops the two search words, takes the script bytes below
// them, reserves the record and takes the first step.
std::optional<StackError> loop_start(UsecodeVm& machine, ProcessStack& s, UsecodeHost& host,
                                     std::int8_t variable, std::uint8_t script_length,
                                     std::uint8_t kind);

// One step: the next surviving item into the variable and 1 pushed, or 0
// in both when the loop has ended.
std::optional<StackError> loop_next(UsecodeVm& machine, ProcessStack& s, UsecodeHost& host);

}  // namespace exec
