#pragma once
// The actor records that the game keeps in each World next to its items: one
// state record per actor, the running animations and the smooth move.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "tqdata/src/map.hpp"
#include "tqengine/src/world/item.hpp"
#include "tqengine/src/world/list_index.hpp"

// One running animation of an actor.
struct ActorAnimation {
  std::optional<std::pair<std::uint64_t, std::uint64_t>> follow_up;  // (action, direction)
  std::vector<std::uint64_t> steps;  // frame entries to play, in order
  std::uint64_t action = 0;
  std::uint64_t direction = 0;
  std::uint64_t position = 0;  // index into steps of the step last applied
  std::uint32_t fresh = 1;
  StoredItem saved;  // the actor's record just before the start
  std::int32_t countdown = 0;
  std::int32_t period = 0;
  ItemNumber actor = 0;
  std::uint16_t waiting_pid = 0;
  std::uint8_t in_place = 0;
  std::uint8_t half_toggle = 0;
  std::uint8_t blocked = 0;
};

// The sprite drawn over an actor; mirrored 2 means no overlay.
struct ActorOverlay {
  std::uint32_t shape = 0;
  std::uint32_t frame = 0;
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  std::uint8_t mirrored = 2;

  bool operator==(const ActorOverlay&) const = default;
};

// An actor's current target (0 = nobody yet) and the first nonzero target it
// was given since it entered the map.
struct CombatTargets {
  ItemNumber current = 0;
  ItemNumber first = 0;

  bool operator==(const CombatTargets&) const = default;
};

// Actor number -> its targets, ascending: who fights in a World, as a save
// records it. An actor is in combat mode exactly when it has an entry.
using CombatMap = std::map<ItemNumber, CombatTargets>;

// Everything a World keeps about one actor beside its item record, so that
// removing the actor, its death and a map change each deal with one record.
// A field at its default means "none", and a record with nothing left in it
// is not kept: the World holds records only for actors that have some
// state.
struct ActorState {
  std::optional<ActorOverlay> overlay;  // never one with mirrored byte 2
  std::uint32_t blocked_count = 0;      // stops because a step was blocked
  // The last action started (61 after a blocked stop) and the last direction
  // started; an animation's end leaves them.
  std::optional<std::uint16_t> last_action;
  std::optional<std::uint16_t> last_direction;
  // Its next two-half animation plays the first half.
  bool half_toggle = false;
  // Present exactly while the actor is in combat mode.
  std::optional<CombatTargets> combat;

  bool operator==(const ActorState&) const = default;
  bool empty() const { return *this == ActorState{}; }
};

// Combat mode on keeps the targets the actor has (none for a newcomer); off
// drops them.
inline void set_combat_mode(ActorState& s, bool on) {
  if (!on) {
    s.combat.reset();
  } else if (!s.combat) {
    s.combat = CombatTargets{};
  }
}

// A sound that an animation step makes. Kind 2: the frame's own sound; 1: a
// footstep during action 1; 0: any other footstep.
struct StepSound {
  std::uint16_t sound = 0;
  ItemNumber actor = 0;
  std::uint8_t kind = 0;

  bool operator==(const StepSound&) const = default;
};

// A frame that triggers the game's special handling: the actor and its
// action.
struct SpecialStep {
  ItemNumber actor = 0;
  std::uint64_t action = 0;

  bool operator==(const SpecialStep&) const = default;
};

// An actor that stepped off its support, and how far the step took it: the
// game lets it fall on from there.
struct Unsupported {
  ItemNumber actor = 0;
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  std::int32_t dz = 0;

  bool operator==(const Unsupported&) const = default;
};

struct SpecialStepHash {
  std::size_t operator()(const SpecialStep& s) const {
    return std::hash<std::uint64_t>{}((s.action * 0x9E3779B97F4A7C15ULL) ^ s.actor);
  }
};

// Where the entries waiting in the World's step lists stand, by what makes
// two entries one (step_output).
struct StepListIndex {
  ListIndex<std::uint64_t> sounds;  // sound, actor and kind in one key
  ListIndex<SpecialStep, SpecialStepHash> specials;
  ListIndex<ItemNumber> deaths;
  ListIndex<ItemNumber> unsupported;
};

// The one item whose drawn position is offset for a smooth move.
struct SmoothMove {
  std::uint32_t present = 0;
  ItemNumber item = 0;
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  std::int32_t dz = 0;
};
