#pragma once
// A small game for the script host: a World with a few shapes, the game data
// that carries their type-flag records, a table of NPC stats, and a runner of
// assembled scripts that call one intrinsic each against a GameHost.

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/typeflag_writer.hpp"
#include "tests/support/uc_assembler.hpp"
#include "tests/support/world_builder.hpp"
#include "tqengine/src/game/game_host.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"

namespace hosttest {

class HostGame {
 public:
  HostGame() : stats(256) {}

  // Declares the shape in the World and in the game data's type flags.
  HostGame& shape(std::uint32_t number, const ShapeInfo& info, std::uint8_t extra_bits = 0) {
    builder.shape(number, info);
    if (data.type_flags.size() <= number) data.type_flags.resize(number + 1);
    const Bytes packed = support::pack_typeflag({info, extra_bits});
    std::copy(packed.begin(), packed.end(), data.type_flags[number].begin());
    return *this;
  }
  World& world() { return builder.world(); }
  GameHost host() { return GameHost({builder.world(), builder.data(), data, stats, &maps}); }

  support::WorldBuilder builder;
  GameData data;
  std::vector<NpcStats> stats;
  MapTable maps;
};

// Runs the body as a script of its own and hands back its stack as the
// suspend left it.
inline ProcessStack run_script(UsecodeHost& host, const std::string& body) {
  const auto uc = support::assemble("class Main\nmain:\n" + body + " suspend\n");
  const UsecodeFile file = uc.file();
  UsecodeVm vm = vm::make(file, std::nullopt);
  vm.trace = false;
  vm.trace_calls = false;
  const std::uint16_t pid = procs::start(vm, static_cast<std::uint16_t>(uc.klass("Main").number),
                                         uc.label("Main", "main"), {}, {});
  vm::tick(vm, host, file);
  return *vm::find(vm, pid)->stack();
}

// Runs one script that stores `item` in a local, pushes the words (the
// first lands at byte 4 of the argument block), a pointer to the local,
// calls the intrinsic and suspends; the answer is its 32-bit result.
inline std::int32_t call_intrinsic(UsecodeHost& host, std::uint16_t number, std::uint16_t item,
                                   const std::vector<std::uint16_t>& words = {},
                                   std::size_t block_size = 0) {
  std::string source = fmt::format(" init 2\n push.w {}\n pop.w bp -2\n", item);
  for (auto w = words.rbegin(); w != words.rend(); ++w) source += fmt::format(" push.w {}\n", *w);
  const std::size_t size = block_size != 0 ? block_size : 4 + 2 * words.size();
  source += fmt::format(" push addr bp -2\n calli {} {}\n push ret.d\n", size, number);
  const ProcessStack s = run_script(host, source);
  return static_cast<std::int32_t>(bytes::load_u32(s.buffer.data() + s.sp));
}

}  // namespace hosttest
