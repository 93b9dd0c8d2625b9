#include "tqengine/src/run/save_game.hpp"

#include <fmt/format.h>

#include <vector>

#include "tqdata/src/files.hpp"
#include "tqdata/src/save.hpp"
#include "tqdata/src/slots.hpp"
#include "tqengine/src/game/fixed_edits.hpp"
#include "tqengine/src/run/fixed_edit_lines.hpp"
#include "tqengine/src/run/side_file.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace game {

namespace {

// Bit of an NPC's second flag byte (byte 47 of its record) that keeps the
// Avatar's half toggle.
constexpr std::uint8_t kHalfToggleBit = 0x04;

// Each NPC's in-combat flag from the World it lives in; the current World,
// visited last, wins.
void mark_in_combat(std::vector<NpcStats>& stats, const World& w) {
  for (ItemNumber n = 1; n <= kLastNpc && n < stats.size(); ++n) {
    if (world::index_of(w, n)) stats[n].flag_b3 = combat::in_combat(w, n);
  }
}

ErrorResult<std::filesystem::path> refused(std::uint32_t slot, std::string why) {
  return fail(Error(std::move(why)).context(fmt::format("saving to slot {}", slot)));
}

}  // namespace

persist::StoredState collect_save_state(const Game& g) {
  std::optional<ByteView> globals;
  if (g.scripts) globals = ByteView(g.scripts->machine.global_bytes);
  std::vector<NpcStats> stats = g.npc_stats;
  for (const auto& [map, w] : g.maps.left) mark_in_combat(stats, w);
  mark_in_combat(stats, g.world);
  // The start pose reads the half toggle back from this bit after a load.
  if (g.avatar && stats.size() > kAvatar) {
    std::uint8_t& flags = stats[kAvatar].raw_b;
    flags = static_cast<std::uint8_t>(g.avatar->half_toggle != 0 ? flags | kHalfToggleBit
                                                                 : flags & ~kHalfToggleBit);
  }
  std::vector<const World*> worlds{&g.world};
  for (const auto& [map, w] : g.maps.left) worlds.push_back(&w);
  return persist::store_state(*g.data, worlds, stats, globals, g.clock.time);
}

ErrorResult<std::filesystem::path> save_to_slot(const Game& g, const std::filesystem::path& folder,
                                                std::uint32_t slot, std::string_view description) {
  if (slot == 0) {
    // The writer refuses the new game's slot before it touches anything.
    auto written = save::write_slot(folder, slot, description, SaveFile{});
    if (!written) return refused(slot, written.error().message);
  }
  persist::StoredState state = collect_save_state(g);
  if (state.error) return refused(slot, *state.error);
  if (state.unplaced > 0) {
    return refused(slot, fmt::format("{} {} found no free slot in the object cache; the slot "
                                     "keeps its old save",
                                     state.unplaced, state.unplaced == 1 ? "item" : "items"));
  }
  const FixedEdits fixed = fixed_edits::for_save(g, state.left_out_blocks.blocks, state.loose);
  if (!fixed_edit_lines::fit(fixed)) {
    return refused(slot,
                   "the fixed items changed are too many for the side file; the slot keeps its "
                   "old save");
  }
  const auto bytes = save::write(state.entries);
  if (!bytes) return refused(slot, bytes.error().message);
  const auto target = save::slot_path(folder, slot);
  if (!target) return refused(slot, target.error().message);
  // The side file lands first, named after the bytes about to replace the
  // slot: a kill at any moment leaves each save beside its own side file.
  const std::uint64_t hash = save_hash(*bytes);
  const std::string text = write_side_file(g, hash, fixed);
  const ByteView side(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (auto replaced = files::replace(side_file_path(*target, hash), side); !replaced) {
    return fail(Error(replaced.error().message)
                    .context(fmt::format("saving the side file for slot {}", slot)));
  }
  auto written = save::write_slot_bytes(folder, slot, description, *bytes);
  if (!written) return refused(slot, written.error().message);
  remove_stale_side_files(written->path, hash);
  // The save stands beside its side file; only the list of saves still
  // shows the slot's old description.
  if (written->description_error) {
    return fail(Error(written->description_error->message)
                    .context(fmt::format("the save in slot {} was written, but not its description",
                                         slot)));
  }
  return std::move(written->path);
}

}  // namespace game
