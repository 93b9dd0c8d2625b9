// Reads arbitrary bytes as a side file into a small game and checks that the
// clamps and the cap on restored entries hold whatever the file says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tqengine/src/run/side_file.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/world.hpp"

namespace {

// The game is built once; each input starts from it again with every part
// a side file can change put back as it was built (building a game for each
// input took most of the time).
struct Start {
  Start() : game(game::assemble(GameData{}, std::nullopt, 0)) {
    // What the game says of damaged fixed-item lines would flood the log.
    game::set_line_sink(game, {});
    StoredItem npc;
    npc.npc = 2;
    world::insert_item(game.world, *game.world_data, npc, 2, true);
    world = game.world;
    vitals = game.vitals;
    avatar = game.avatar;
    combat_records = game.combat_records;
    restored = game.restored;
    fixed_edits = game.fixed_edits;
  }

  void reset() {
    game.world = world;
    game.vitals = vitals;
    game.avatar = avatar;
    game.combat_records = combat_records;
    game.restored = restored;
    game.fixed_edits = fixed_edits;
  }

  Game game;
  World world;
  Vitals vitals;
  std::optional<AvatarState> avatar;
  CombatRecords combat_records;
  Restored restored;
  FixedEdits fixed_edits;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Start start;
  start.reset();
  Game& g = start.game;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The empty save's hash, so that the seeds' bound lines apply.
  (void)game::read_side_file(g, text, game::save_hash({}));
  // A load's own path: the fixed-item lines read before the Worlds are
  // built, then the rest.
  const game::SideText side{std::string(text), game::save_hash({})};
  (void)game::read_fixed_lines(side);
  (void)game::apply_side_lines(g, side);
  if (g.restored.entries.size() > game::kMaxRestored) std::abort();
  if (g.vitals.regeneration > 1800 || g.vitals.hunger > 200) std::abort();
  for (const auto& [npc_number, record] : g.combat_records) {
    if (record.changeling_kind > 6 || !combat::in_combat(g.world, npc_number)) std::abort();
  }
  return 0;
}
