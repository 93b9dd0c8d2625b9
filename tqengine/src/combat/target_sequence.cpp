/*
 * Advances the aimed action; once a step yields a pick, the effect lands on the picked item before
 * the pick's process is finished.
 */
#include "tqengine/src/combat/target_sequence.hpp"

#include "tqengine/src/combat/explode.hpp"
#include "tqengine/src/game/target_sequence.hpp"
#include "tqengine/src/usecode/procs.hpp"

namespace combat {

bool step_target_sequence(Game& g, game::TickScratch&) {
  const auto picked = game::target_sequence::step(g);
  if (!picked) return true;
  targeted_effect(g, picked->item);
  if (g.scripts) procs::finish(g.scripts->machine, picked->pid, 0);
  return true;
}

}  // namespace combat
