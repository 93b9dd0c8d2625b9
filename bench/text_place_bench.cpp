// Placing barks in one frame on a 1,920 × 1,200 interface: each page
// searches a grid of 240 × 150 places (36,000) against the barks placed
// before it. Speakers either stand side by side or all on one spot, where
// each new page must go further out to keep off the others. Twenty barks
// is a busy scene; 256, as many as the text layer holds, fill the screen,
// so that the last pages search all of it against every bark before them.
#include <benchmark/benchmark.h>

#include <vector>

#include "tqview/src/ui/text/text_place.hpp"

namespace {

constexpr std::int32_t kWindowW = 1920;
constexpr std::int32_t kWindowH = 1200;

// Places `barks` pages, each against the pages placed before it.
void place(benchmark::State& state, int barks) {
  const bool one_spot = state.range(0) != 0;
  std::vector<UiRect> anchors;
  for (int i = 0; i < barks; ++i)
    anchors.push_back({one_spot ? 950 : 720 + 24 * (i % 20), 600, 20, 40});
  for (auto _ : state) {
    std::vector<UiRect> occupied;
    for (const UiRect& a : anchors) {
      const UiPoint at = ui::choose_place(a, 160, 40, kWindowW, kWindowH, occupied);
      occupied.push_back({at.x, at.y, 160, 40});
    }
    benchmark::DoNotOptimize(occupied.data());
  }
  state.SetLabel(one_spot ? "speakers on one spot" : "speakers side by side");
}

void place_twenty(benchmark::State& state) { place(state, 20); }
BENCHMARK(place_twenty)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void place_full_layer(benchmark::State& state) { place(state, 256); }
BENCHMARK(place_full_layer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
