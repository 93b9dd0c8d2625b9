#pragma once
// A usecode machine over assembled classes and a host of a few items, with
// the machine's error-stream lines collected.

#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/uc_assembler.hpp"
#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"

namespace uctest {

class FakeHost final : public UsecodeHost {
 public:
  std::map<std::uint16_t, StoredItem> items;
  std::map<std::uint32_t, std::uint64_t> flags;

  std::optional<StoredItem> item_record(std::uint16_t item) override {
    const auto it = items.find(item);
    if (it == items.end()) return std::nullopt;
    return it->second;
  }
  std::uint64_t type_flags(std::uint32_t shape) override {
    const auto it = flags.find(shape);
    return it == flags.end() ? 0 : it->second;
  }
};

// Not movable: the machine's line sink points back into it.
struct Machine {
  explicit Machine(std::string_view source)
      : uc(support::assemble(source)), file(uc.file()), vm(vm::make(file, std::nullopt)) {
    vm.trace = false;
    vm.trace_calls = false;
    vm.print_line = [this](std::string_view line) { lines.emplace_back(line); };
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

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

  support::UcAssembly uc;
  UsecodeFile file;
  UsecodeVm vm;
  FakeHost host;
  std::vector<std::string> lines;
};

}  // namespace uctest
