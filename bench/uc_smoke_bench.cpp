// The tool's smoke run on the largest map of the full-size game. That game
// has no scripts, so the demo game's classes are put on shapes that lie on
// the map, each on a handful of items.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/largest_map.hpp"
#include "tests/support/demo_scripts.hpp"
#include "tests/support/full_game.hpp"
#include "tests/support/uc_assembler.hpp"
#include "tqdata/src/shapeinfo.hpp"
#include "tqtool/src/uc_run.hpp"

namespace {

constexpr std::uint32_t kMaxItemsOfAShape = 12;

// Shapes of the map with at most a handful of items each, none an egg, one
// for each demo class, most items first.
std::vector<std::uint32_t> chosen_shapes() {
  const World& w = bench::largest_map();
  const WorldData& view = bench::largest_map_data();
  std::map<std::uint32_t, std::uint32_t> counts;
  for (const Item& it : w.items()) {
    if (!it.removed && !it.off_map) ++counts[it.stored.shape];
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> few;  // (count, shape)
  for (const auto& [shape, count] : counts) {
    const bool plain = view.has_info(shape) && !family::is_egg(view.info(shape).family);
    if (plain && count <= kMaxItemsOfAShape) few.emplace_back(count, shape);
  }
  std::sort(few.begin(), few.end(), std::greater<>());
  std::vector<std::uint32_t> shapes;
  for (const auto& [count, shape] : few) {
    if (shapes.size() < support::demo_classes().size()) shapes.push_back(shape);
  }
  return shapes;
}

// The demo classes on the chosen shapes; the one that never ends gets the
// last, with the fewest items. Class numbers ascend in the archive.
std::string scripts_source(const std::vector<std::uint32_t>& shapes) {
  std::vector<support::DemoClass> classes(support::demo_classes().begin(),
                                          support::demo_classes().end());
  std::stable_partition(classes.begin(), classes.end(),
                        [](const support::DemoClass& c) { return c.name != "Fountain"; });
  std::map<std::uint32_t, std::string_view> bodies;
  for (std::size_t i = 0; i < shapes.size(); ++i) bodies[shapes[i]] = classes[i].body;
  std::string source;
  for (const auto& [shape, body] : bodies)
    source += fmt::format("class Demo{} {}\n{}", shape, shape, body);
  return source;
}

void BM_UcSmokeLargestMap(benchmark::State& state) {
  const std::vector<std::uint32_t> shapes = chosen_shapes();
  if (shapes.size() < support::demo_classes().size()) {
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
