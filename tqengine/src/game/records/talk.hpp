#pragma once
// The speakers of the barks and questions on show, the speech that answers
// a look of the player's, and when each speaker may gesture again. Tick-to-
// tick state: the processes it follows do not outlive a load, so neither
// does it. Changed through game/talk_gestures.hpp.

#include <cstdint>
#include <map>
#include <vector>

#include "tqengine/src/world/item.hpp"

// A bark or question's process and who says it.
struct Talker {
  std::uint16_t pid = 0;
  ItemNumber speaker = 0;

  bool operator==(const Talker&) const = default;
};

struct Talk {
  std::vector<Talker> talkers;         // each pair once, in the order first seen
  std::vector<std::uint16_t> ignored;  // speech answering a look: no gestures
  // Speaker -> the tick counter before which it starts no other gesture.
  std::map<ItemNumber, std::uint32_t> next_gesture;
};
