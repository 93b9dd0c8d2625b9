/*
 * Looks up processes and their stacks by pid, counts the unfinished ones, and sends text lines to
 * a replaceable sink.
 */
#include "tqengine/src/usecode/vm.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

UsecodeVm::UsecodeVm() : print_line(vm::error_stream_sink()) {}

// Gives nullptr for a pid that has no process, so callers must check.
ProcessStack* UsecodeVm::stack_of(std::uint16_t pid) {
  Process* p = vm::find(*this, pid);
  return p != nullptr ? p->stack() : nullptr;
}

namespace vm {

LineSink error_stream_sink() {
  return [](std::string_view line) { fmt::print(stderr, "{}\n", line); };
}

Process* find(UsecodeVm& m, std::uint16_t pid) { return m.processes.find(pid); }

const Process* find(const UsecodeVm& m, std::uint16_t pid) { return m.processes.find(pid); }

// Finished processes can still be in the table, so its size may exceed this.
std::size_t live_count(const UsecodeVm& m) {
  return static_cast<std::size_t>(std::count_if(m.processes.begin(), m.processes.end(),
                                                [](const Process& p) { return !p.finished; }));
}

// Calling an empty std::function throws, so without a sink the line is dropped.
void print(UsecodeVm& m, std::string_view line) {
  if (m.print_line) m.print_line(line);
}

}  // namespace vm
