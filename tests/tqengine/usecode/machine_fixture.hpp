#pragma once
// A usecode machine over assembled classes and a host of a few items, with
// the machine's error-stream lines collected.

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/uc_assembler.hpp"
#include "tests/support/usecode_host.hpp"
#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"

namespace uctest {

using FakeHost = support::MapHost;

// The assembled classes and a machine over them, its error-stream lines
// collected. Not movable: the machine's line sink points back into it.
struct AssembledVm {
  explicit AssembledVm(std::string_view source)
      : uc(support::assemble(source)), file(uc.file()), vm(vm::make(file, std::nullopt)) {
    vm.trace = false;
    vm.trace_calls = false;
    vm.print_line = [this](std::string_view line) { lines.emplace_back(line); };
  }
  AssembledVm(const AssembledVm&) = delete;
  AssembledVm& operator=(const AssembledVm&) = delete;

  support::UcAssembly uc;
  UsecodeFile file;
  UsecodeVm vm;
  std::vector<std::string> lines;
};

struct Machine : AssembledVm {
  explicit Machine(std::string_view source) : AssembledVm(source) {}

  // A process of the class at the label, with no this-bytes or arguments.
  std::uint16_t start(std::string_view klass, std::string_view label, ByteView this_bytes = {},
                      ByteView args = {}) {
    const auto number = static_cast<std::uint16_t>(uc.klass(klass).number);
    return procs::start(vm, number, uc.label(klass, label), this_bytes, args);
  }
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) vm::tick(vm, host, file);
  }
  Process* slot(std::uint16_t pid) { return vm::find(vm, pid); }
  // The bytes between sp and the frame base, top first, as hex pairs.
  std::string frame_bytes(std::uint16_t pid) {
    const ProcessStack* s = slot(pid) != nullptr ? slot(pid)->stack() : nullptr;
    if (s == nullptr) return "no stack";
    std::string out;
    for (std::uint32_t a = s->sp; a < s->bp && a < ProcessStack::kSize; ++a) {
      out += fmt::format("{:02x}", s->buffer[a]);
    }
    return out;
  }

  FakeHost host;
};

}  // namespace uctest
