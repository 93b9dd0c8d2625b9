#pragma once
// What a blow that an actor survived does next: the Avatar's flinch, block
// or fall; another actor's turn on whoever struck it, its allies joining
// in, its recoil and a kick's stun.

#include <cstdint>

#include "tqengine/src/game/game.hpp"

namespace combat {

// An item of the current World with an NPC word.
inline bool is_actor(const Game& g, ItemNumber n) {
  const Item* it = world::find(g.world, n);
  return it != nullptr && it->stored.npc != 0;
}

// Whether the holder wears the kicking boots on its feet.
bool wears_kick_boots(const Game& g, ItemNumber holder);

// A blow as it landed on an actor.
struct Blow {
  ItemNumber target = 0;
  ItemNumber attacker = 0;  // 0: none
  std::uint64_t direction = 0;
  std::int32_t done = 0;  // the damage done
  std::uint16_t type = 0;
  bool busy = false;  // the target was animating when struck
  bool kick = false;  // the attacker's last action was a kick
  bool avatar_attacked = false;
};

// The consequences for a target that is still alive after the blow.
void react(Game& g, const Blow& b);

}  // namespace combat
