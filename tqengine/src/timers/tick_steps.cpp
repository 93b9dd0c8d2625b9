#include "tqengine/src/timers/tick_steps.hpp"

#include <utility>
#include <vector>

#include "tqengine/src/timers/timers.hpp"
#include "tqengine/src/usecode/procs.hpp"

namespace timers {

namespace {

// Steps the records taken out of `list`, keeps those the step keeps, and
// puts them back in front of any the steps added.
template <class Record, class StepOne>
void step_list(std::vector<Record>& list, StepOne&& step_one) {
  std::vector<Record> taken = std::exchange(list, {});
  std::size_t kept = 0;
  for (Record& r : taken)
    if (step_one(r)) taken[kept++] = r;
  taken.resize(kept);
  taken.insert(taken.end(), list.begin(), list.end());
  list = std::move(taken);
}

}  // namespace

bool step_delayed_effects(Game& g, game::TickScratch&) {
  step_list(g.timers.delayed_effects, [&g](DelayedEffect& e) { return step_delayed_effect(g, e); });
  return true;
}

bool step_item_timers(Game& g, game::TickScratch&) {
  std::vector<std::uint16_t> finished;
  step_list(g.timers.item_timers,
            [&](ItemTimer& t) { return step_item_timer(t, *g.world_data, g.world, finished); });
  if (g.scripts)
    for (const std::uint16_t pid : finished) procs::finish(g.scripts->machine, pid, 0);
  return true;
}

}  // namespace timers
