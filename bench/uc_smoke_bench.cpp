// The tool's smoke run on the largest map of the full-size game. That game
// has no scripts, so the demo game's kinds of classes (a bark, a book, a
// slider, music and sound, two questions, one that never ends) are put on
// six shapes that lie on the map, each on a handful of items.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/largest_map.hpp"
#include "tests/support/full_game.hpp"
#include "tests/support/uc_assembler.hpp"
#include "tqdata/src/shapeinfo.hpp"
#include "tqtool/src/uc_run.hpp"

namespace {

// Class bodies in the order the shapes are handed out; the last never ends.
constexpr const char* kBodies[] = {
    R"(event 0
  init 0
  push str "A word."
  push.d bp 6
  calli 6 0x49
  end
)",
    R"(event 0
  init 0
  push str "A book."
  push.d bp 6
  calli 6 0x6E
  end
)",
    R"(event 1
  init 0
  push.w 5
  push.w 100
  push.w 10
  push.d 0
  calli 10 0x4B
  push ret.w
  end
)",
    R"(event 1
  init 0
  push.b 4
  calli 2 0xBB
  push.w 5
  calli 2 0xEC
  end
)",
    R"(event 1
  init 0
  push str "yes"
  push str "no"
  create list 2 2
  push.d bp 6
  calli 6 0x4A
  push pid
  push ret.w
  implies
  suspend
  push str "now"
  push str "later"
  create list 2 2
  push.d bp 6
  calli 6 0x4A
  push pid
  push ret.w
  implies
  suspend
  push.w 1
  push.d bp 6
  calli 6 0x10
  end
)",
    R"(event 1
  init 0
again:
  suspend
  jmp again
)",
};
constexpr std::size_t kClasses = std::size(kBodies);
constexpr std::uint32_t kMaxItemsOfAShape = 12;

// Six shapes of the map with few items each, ascending, none an egg; the
// never-ending class goes to the one with the fewest.
std::vector<std::uint32_t> chosen_shapes() {
  const World& w = bench::largest_map();
  const WorldData& view = bench::largest_map_data();
  std::map<std::uint32_t, std::uint32_t> counts;
  for (const Item& it : w.items()) {
    if (!it.removed && !it.off_map) ++counts[it.stored.shape];
  }
  std::vector<std::uint32_t> shapes;
  for (const auto& [shape, count] : counts) {
    const bool plain = view.has_info(shape) && !family::is_egg(view.info(shape).family);
    if (plain && count <= kMaxItemsOfAShape && shapes.size() < kClasses) shapes.push_back(shape);
  }
  return shapes;
}

std::string scripts_source(const std::vector<std::uint32_t>& shapes) {
  std::string source;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    source += fmt::format("class Demo{} {}\n{}", i, shapes[i], kBodies[i]);
  }
  return source;
}

void BM_UcSmokeLargestMap(benchmark::State& state) {
  const std::vector<std::uint32_t> shapes = chosen_shapes();
  if (shapes.size() < kClasses) {
    state.SkipWithError("too few shapes with few items on the largest map");
    return;
  }
  const UsecodeFile file = support::assemble(scripts_source(shapes)).file();
  const cli::Args args = {bench::full_game_folder().string(), "uc", "smoke",
                          std::to_string(support::full_game::kLargestMap)};
  std::uint32_t runs = 0;
  for (auto _ : state) {
    std::ostringstream out;
    auto done = uc::smoke(args, bench::full_game(), file, out);
    if (!done) {
      state.SkipWithError(done.error().message().c_str());
      return;
    }
    const std::string text = out.str();
    const std::size_t at = text.find(": ", text.find("map "));
    runs =
        at == std::string::npos ? 0 : static_cast<std::uint32_t>(std::stoul(text.substr(at + 2)));
  }
  state.counters["runs"] = runs;
  state.counters["runs/s"] =
      benchmark::Counter(runs, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_UcSmokeLargestMap)->Unit(benchmark::kMillisecond);

}  // namespace
