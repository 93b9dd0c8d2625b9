/*
 * Empties the queue by moving its events out, so their texts need no copy.
 */
#include "tqengine/src/usecode/events.hpp"

#include <iterator>

namespace events {

std::vector<GameEvent> take(GameEventQueue& queue) {
  std::vector<GameEvent> out(std::make_move_iterator(queue.begin()),
                             std::make_move_iterator(queue.end()));
  queue.clear();
  return out;
}

}  // namespace events
