// Runs arbitrary bytes as the code of up to four usecode classes: the first
// byte picks the class count, the rest is split evenly among them, each
// class's event 0 starting at its first byte. A process on class 0 and
// everything it spawns run for three ticks; hostile code must only ever
// end processes with their error lines.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "tests/support/usecode_writer.hpp"
#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"

namespace {

class Host final : public UsecodeHost {
 public:
  std::optional<StoredItem> item_record(std::uint16_t item) override {
    if (item != 300) return std::nullopt;
    return StoredItem{.shape = 0, .quality = 1};
  }
  std::uint64_t type_flags(std::uint32_t) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t classes = 1 + data[0] % 4;
  const std::size_t part = (size - 1) / classes;
  support::UsecodeWriter archive;
  for (std::size_t c = 0; c < classes; ++c) {
    support::ClassWriter code;
    code.event(0).raw(ByteView(data + 1 + c * part, part));
    archive.add_class("C", code);
  }
  auto file = usecode::parse(archive.build());
  if (!file) return 0;
  UsecodeVm vm = vm::make(*file, std::nullopt);
  vm.print_line = [](std::string_view) {};
  Host host;
  procs::start_event(vm, *file, host, 300, 0);
  for (int t = 0; t < 3; ++t) vm::tick(vm, host, *file);
  return 0;
}
