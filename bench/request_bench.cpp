// The ticks of the fixture game's start map that carry out 1,000 queued
// script requests, of the kinds the game carries out without leaving the
// map: the camera's, moves within the map, NPCs brought or created, and the
// world's own. A tick carries out at most 64 whose work grows with the
// map's items, so the list empties in a few ticks; each iteration times
// them all and the `ticks` counter says how many. Pans carry no process and
// nothing is created, and the events the ticks queued (the schedules'
// barks) are taken and answered as the player's frames would, so every
// iteration starts from the same state; that and the list are done with
// the clock paused.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <variant>

#include "tests/support/fixture_game.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/requests.hpp"

namespace {

constexpr std::size_t kRequests = 1000;

using R = ScriptRequest;

// The mix, repeated in this order; the points move with the request's place
// in the list.
ScriptRequest request(std::size_t i) {
  const auto step = static_cast<std::int32_t>(i);
  const WorldPoint at{1000 + step, 1000 - step, 0};
  switch (i % 13) {
    case 0: return {R::CameraScroll{0, at}};
    case 1: return {R::CameraFollow{1, 1}};
    case 2: return {R::CameraMove{at}};
    case 3: return {R::MoveWithinMap{1, 0, at}};
    case 4: return {R::MoveWithinMap{7, 0, at}};
    case 5: return {R::BringHere{40, 0, at}};
    case 6: return {R::ActorCreated{41}};
    case 7: return {R::SetDead{0, 42}};
    case 8: return {R::IgniteChaos{at.x, at.y}};
    case 9: return {R::Moved{static_cast<std::uint16_t>(256 + i % 64)}};
    case 10: return {R::Practice{1, static_cast<std::uint32_t>(i % 3)}};
    case 11: return {R::Feed{1}};
    default: return {R::SetHours{12}};
  }
}

// Left queued, the barks would pile up from one iteration to the next, and
// each tick's talk gestures walk every queued event.
void answer_events(Game& g) {
  for (const GameEvent& e : game::take_events(g)) {
    std::visit(
        [&g](const auto& body) {
          if constexpr (requires { body.pid; }) procs::finish(g.scripts->machine, body.pid, 0);
        },
        e.body);
  }
}

void BM_GameTickThousandRequests(benchmark::State& state) {
  support::TempDir dir;
  support::write_fixture_game(dir.path());
  auto g = game::start_or_load(dir.path(), false, 0, std::nullopt);
  if (!g || !g->scripts) {
    state.SkipWithError("the fixture game did not start with scripts");
    return;
  }
  ScriptRequestList& queued = g->scripts->machine.requests;
  std::size_t ticks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    answer_events(*g);
    queued.clear();
    for (std::size_t i = 0; i < kRequests; ++i) queued.push_back(request(i));
    state.ResumeTiming();
    ticks = 0;
    while (!queued.empty() && ticks < kRequests) {
      game::tick(*g);
      ++ticks;
    }
    benchmark::DoNotOptimize(g->camera.point);
  }
  if (!queued.empty()) state.SkipWithError("requests were left after a tick for each");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRequests));
  state.counters["ticks"] = static_cast<double>(ticks);
}
BENCHMARK(BM_GameTickThousandRequests);

}  // namespace
