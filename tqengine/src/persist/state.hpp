#pragma once
// The save entries of a running game: the entries it was started from,
// brought up to date with the engine's state.
//
//   NONFIXED.DAT  every World's non-fixed items replace its map's entry
//   ITEMCACH.DAT  the object cache: every NPC in its slot with what it
//                 carries, and the surroundings of the Avatar (see
//                 persist_cache.hpp and persist_surroundings.hpp)
//   NPCDATA.DAT   statistics, poses and equipment of the NPCs
//   FLAG.DAT      the script globals, no longer than the base entry
//   KERNEL.DAT    the clock, its hour and the counter at twice its rate
//   VMGATE.DAT    exactly "version", "clock" and "map"
//
// Every other entry passes through unchanged.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqdata/src/npc.hpp"
#include "tqdata/src/save.hpp"
#include "tqengine/src/world/world.hpp"

namespace persist {

inline constexpr std::uint32_t kVmgateVersion = 2;

struct StoredState {
  SaveFile entries;
  // Items that found no free slot of the object cache: a save with any of
  // them would lose them.
  std::uint64_t unplaced = 0;
  // An archive too large for its format; the base entry was kept.
  std::optional<std::string> error;
};

// `worlds` holds the current World first, then the Worlds of maps left.
StoredState store_state(const GameData& data, std::span<const World* const> worlds,
                        const std::vector<NpcStats>& stats, std::optional<ByteView> globals,
                        std::uint32_t clock);

}  // namespace persist
