// Reads arbitrary bytes as a side file into a small game and checks that the
// clamps and the cap on restored entries hold whatever the file says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tqengine/src/run/side_file.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/world.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Game g = game::assemble(GameData{}, std::nullopt, 0);
  StoredItem npc;
  npc.npc = 2;
  world::insert_item(g.world, *g.world_data, npc, 2, true);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The empty save's hash, so that the seeds' bound lines apply.
  (void)game::read_side_file(g, text, game::save_hash({}));
  if (g.restored.entries.size() > game::kMaxRestored) std::abort();
  if (g.vitals.regeneration > 1800 || g.vitals.hunger > 200) std::abort();
  for (const auto& [npc_number, record] : g.combat_records) {
    if (record.changeling_kind > 6 || !combat::in_combat(g.world, npc_number)) std::abort();
  }
  return 0;
}
