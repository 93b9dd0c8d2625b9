#pragma once
// The game the actor-intrinsic tests call into through the script host: the
// Avatar and one NPC of a small person shape, and classes with no events,
// so a caller's request list holds only what the intrinsics appended.

#include <cstdint>
#include <string>

#include "tests/tqengine/game/host_fixture.hpp"
#include "tests/tqengine/usecode/item_calls_fixture.hpp"

namespace actorcalls {

inline constexpr std::uint32_t kPerson = 2;
inline constexpr ItemNumber kNpc = 5;

struct PeopleGame : hosttest::HostGame {
  PeopleGame() {
    shape(kPerson, {.x_size = 2, .y_size = 2, .z_size = 4});
    builder.npc(kAvatar, kPerson, 1000, 1000, 0);
    builder.npc(kNpc, kPerson, 1200, 1000, 0);
  }
};

inline std::string classes() { return itemcalls::probe_class(500, {}); }

}  // namespace actorcalls
