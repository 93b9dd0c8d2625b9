#include "tqengine/src/usecode/vm.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

ProcessStack* Process::stack() const {
  const auto* s = std::get_if<std::unique_ptr<ProcessStack>>(&body);
  return s != nullptr ? s->get() : nullptr;
}

TimerBody* Process::timer() { return std::get_if<TimerBody>(&body); }

bool Process::runnable() const { return !finished && wait_kind == 0 && stack() != nullptr; }

UsecodeVm::UsecodeVm() : print_line(vm::error_stream_sink()) {}

ProcessStack* UsecodeVm::stack_of(std::uint16_t pid) {
  Process* p = vm::find(*this, pid);
  return p != nullptr ? p->stack() : nullptr;
}

namespace vm {

LineSink error_stream_sink() {
  return [](std::string_view line) { fmt::print(stderr, "{}\n", line); };
}

namespace {

template <class Table>
auto* first_with(Table& processes, std::uint16_t pid) {
  const auto it = std::find_if(processes.begin(), processes.end(),
                               [pid](const Process& p) { return p.pid == pid; });
  return it != processes.end() ? &*it : nullptr;
}

}  // namespace

Process* find(UsecodeVm& m, std::uint16_t pid) { return first_with(m.processes, pid); }

const Process* find(const UsecodeVm& m, std::uint16_t pid) { return first_with(m.processes, pid); }

std::size_t live_count(const UsecodeVm& m) {
  return static_cast<std::size_t>(std::count_if(m.processes.begin(), m.processes.end(),
                                                [](const Process& p) { return !p.finished; }));
}

void print(UsecodeVm& m, std::string_view line) {
  if (m.print_line) m.print_line(line);
}

}  // namespace vm
