#pragma once
// Fireballs: made by scripts and by splitting fireballs, they steer toward
// their target, bounce off walls, hurt the actor they reach and burst into
// a short fading animation. The head's frame is the fireball's kind.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace fireball {

constexpr std::uint32_t kHeadShape = 260;
constexpr std::uint32_t kBurstShape = 261;

// Flags of a fireball.
constexpr std::uint16_t kHoming = 0x0001;  // the height homes on the target's
constexpr std::uint16_t kTrail = 0x0002;   // a trail was made

// Kinds (the head's frame); any other kind only flies.
constexpr std::uint32_t kWaiting = 0;
constexpr std::uint32_t kHunting = 1;
constexpr std::uint32_t kSplitOnContact = 2;
constexpr std::uint32_t kSplitting = 3;
constexpr std::uint32_t kHuntingShort = 4;  // hunts with a short trail

// Splitting fireballs multiply: no fireball is made while this many live,
// so that a script cannot fill memory with them. A splitting one waits and
// tries again on the next tick.
constexpr std::size_t kMaxFireballs = 64;

struct Flight {
  bool blocked = false;
  ItemNumber blocker = 0;  // only when blocked

  bool operator==(const Flight&) const = default;
};

// A new fireball at the point (or the first free place around it) aimed at
// the target; false when none could be placed or too many live.
bool spawn(Game& g, std::uint32_t kind, std::uint16_t flags, ItemNumber target, WorldPoint p);
// Steps every record in order and drops those done; appends to `met` the
// heads of other fireballs that a hunting fireball ran into.
void step_all(std::vector<Fireball>& list, Game& g, std::vector<ItemNumber>& met);
// One tick of one fireball; false when it is done.
bool step(Fireball& f, Game& g, std::vector<ItemNumber>& met);
// The head and the trail turn into the fading burst (once).
void burst(Game& g, Fireball& f);
// One step of a burst item's fade; it is removed after its sixth frame.
void fade_item(Game& g, ItemNumber item);
// Steers toward the target and moves the head.
Flight fly(Game& g, Fireball& f);
void set_kind(Game& g, ItemNumber head, std::uint32_t kind);

// The tick's step: the list is taken out of the Game and stepped; what the
// step made goes behind the survivors, and the fireballs met by hunting
// ones burst.
bool step_fireballs(Game& g, game::TickScratch& scratch);

}  // namespace fireball
