/*
 * Builds the entries of a save by copying those the game was started from and overwriting the ones
 * the engine keeps up to date. The object cache goes first, because its outcome tells the
 * NONFIXED.DAT pass which blocks to leave out; the flags, the kernel clock and VMGATE.DAT follow.
 * The passes share one StoredState, reading their base entries from it and storing the results
 * back into it. A refusal or a failed archive does not stop the work: it is noted in the error,
 * which the caller has to check before writing the save.
 */
#include "tqengine/src/persist/state.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bitset>
#include <set>

#include "tqdata/src/flex.hpp"
#include "tqdata/src/maplists.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqdata/src/save_entries.hpp"
#include "tqengine/src/persist/cache.hpp"
#include "tqengine/src/persist/limits.hpp"
#include "tqengine/src/persist/nonfixed.hpp"
#include "tqengine/src/persist/surroundings.hpp"

namespace persist {

namespace {

constexpr std::size_t kDefaultMapCount = 256;

// A missing entry and one that does not parse both give nothing, so callers treat them alike.
std::optional<FlexArchive> archive_of(const SaveFile& save, std::string_view name) {
  const auto bytes = save::get(save, name);
  if (!bytes) return std::nullopt;
  auto parsed = flex::parse(Bytes(bytes->begin(), bytes->end()));
  if (!parsed) return std::nullopt;
  return std::move(parsed).value();
}

std::optional<ByteView> header_of(const std::optional<FlexArchive>& a) {
  if (!a) return std::nullopt;
  return flex::header(*a);
}

// Stores the archive, or notes why it could not be and keeps the base entry.
void put_archive(StoredState& out, std::string_view name, std::optional<ByteView> header,
                 const std::vector<flex::WriteEntry>& entries) {
  auto written = flex::write(header, entries);
  if (!written) {
    // The first archive that fails is the one reported; a later failure does not replace its
    // message.
    if (!out.error) out.error = fmt::format("{}: {}", name, written.error().to_string());
    return;
  }
  save::insert(out.entries, name, std::move(written).value());
}

// What the cache pass leaves for the rest of the save.
struct CacheOutcome {
  const World* avatar_world = nullptr;  // the World whose blocks the cache holds
  Surroundings surroundings;
};

void store_nonfixed(StoredState& out, std::span<const World* const> worlds,
                    const CacheOutcome& cached, Refusals& refusals) {
  const auto base = archive_of(out.entries, "NONFIXED.DAT");
  std::size_t count = base ? base->count() : kDefaultMapCount;
  // The archive grows to reach the highest map: a World on map 300 makes a base of 256 entries 301
  // long.
  for (const World* w : worlds) count = std::max<std::size_t>(count, std::size_t{w->map()} + 1);
  // The entries only view these bytes, so the records must stay alive and unmoved until the
  // archive is written.
  std::vector<Bytes> records(count);
  std::vector<flex::WriteEntry> entries(count);
  // Maps without a World keep their base entry.
  for (std::size_t i = 0; base && i < count; ++i) entries[i] = flex::entry(*base, i);
  static const std::bitset<4096> kNoBlocks;
  for (const World* w : worlds) {
    const bool here = w == cached.avatar_world;
    // Only the object cache carries contents of other items than
    // containers, for the map whose blocks it holds; for every other map,
    // the current one too when the Avatar stands elsewhere, the side file
    // does.
    std::vector<ItemNumber>* loose = here ? nullptr : &out.loose[w->map()];
    records[w->map()] =
        nonfixed_records(*w, here ? cached.surroundings.cached : kNoBlocks, here, refusals, loose);
    // The lookup above created a list for this map; an empty one is removed so that only maps with
    // loose items stay listed.
    if (loose != nullptr && loose->empty()) out.loose.erase(w->map());
    entries[w->map()] =
        records[w->map()].empty() ? flex::WriteEntry{} : ByteView(records[w->map()]);
  }
  put_archive(out, "NONFIXED.DAT", header_of(base), entries);
}

// The entries of an archive with entry 0 (and 1, when given) replaced.
std::vector<flex::WriteEntry> with_entries(const FlexArchive& base, ByteView first,
                                           std::optional<ByteView> second) {
  // A base with fewer entries than are replaced is padded, so that the assignments below stay in
  // range.
  std::vector<flex::WriteEntry> entries(std::max<std::size_t>(base.count(), second ? 2 : 1));
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = flex::entry(base, i);
  entries[0] = first;
  if (second) entries[1] = second;
  return entries;
}

CacheOutcome store_cache(StoredState& out, const GameData& data,
                         std::span<const World* const> worlds, const std::vector<NpcStats>& stats,
                         Refusals& refusals) {
  CacheOutcome outcome;
  const auto base = archive_of(out.entries, "ITEMCACH.DAT");
  // With no cache to update, the outcome names no Avatar World, and the NONFIXED.DAT pass then
  // leaves out no blocks.
  if (!base) return outcome;
  Bytes cache(flex::entry(*base, 0).value_or(ByteView{}).begin(),
              flex::entry(*base, 0).value_or(ByteView{}).end());
  Bytes side(flex::entry(*base, 1).value_or(ByteView{}).begin(),
             flex::entry(*base, 1).value_or(ByteView{}).end());
  const auto npc_base = archive_of(out.entries, "NPCDATA.DAT");
  std::optional<Bytes> npcdata;
  if (npc_base) {
    if (const auto records = flex::entry(*npc_base, 0))
      npcdata = Bytes(records->begin(), records->end());
  }
  (void)map::purge_free_items(cache, side);
  // The old surroundings go before anything is stored, so that their slots are free for what the
  // NPCs carry and for the new surroundings.
  clear_chained_items(cache, side);
  const auto npcs =
      store_npcs(data, worlds, cache,
                 npcdata ? std::optional<MutableByteView>(*npcdata) : std::nullopt, refusals);
  // Needs the list from store_npcs to tell the NPCs still held by a World from those that are
  // gone.
  clear_gone_npcs(cache, worlds, npcs);
  const CarriedSlots carried = store_npc_contents(cache, npcs, refusals);
  const auto holder = std::find_if(worlds.begin(), worlds.end(),
                                   [](const World* w) { return world::index_of(*w, kAvatar); });
  if (holder != worlds.end()) {
    // The slots just given to carried items are handed on, so that the surroundings are not
    // written over them.
    std::set<std::uint16_t> taken;
    for (const auto& [item, slot] : carried.slots) taken.insert(slot);
    outcome.avatar_world = *holder;
    outcome.surroundings = store_surroundings(data, **holder, cache, side, taken, refusals);
  } else {
    // No World holds the Avatar, so there are no surroundings to chain and the grid is left empty.
    map::clear_grid(side);
  }
  // Which slots are free is settled only once the NPCs, their contents and the surroundings are
  // all stored, so this and the free lists come after them.
  clear_free_slots(cache);
  (void)map::write_free_lists(cache, side);
  if (npcdata) {
    npcs::store_stats(stats, *npcdata);
    // Equipment is saved as cache slots, so it needs the slot map that store_npc_contents made.
    store_equipment(data, *npcdata, npcs, carried.slots);
  }
  const std::optional<ByteView> new_side =
      side.empty() ? std::nullopt : std::optional<ByteView>(side);
  put_archive(out, "ITEMCACH.DAT", flex::header(*base), with_entries(*base, cache, new_side));
  if (npcdata)
    put_archive(out, "NPCDATA.DAT", flex::header(*npc_base),
                with_entries(*npc_base, *npcdata, std::nullopt));
  // A cache too short to hold a slot holds none of them; the items stay
  // in NONFIXED.DAT, which the load then reads whole.
  if (cache.size() >= map::kCacheSize)
    out.unplaced = carried.unplaced + outcome.surroundings.unplaced;
  return outcome;
}

void store_flags(StoredState& out, std::optional<ByteView> globals) {
  if (!globals) return;
  Bytes flags(globals->begin(), globals->end());
  // Globals of 300 bytes over a base of 256 are cut to 256; shorter globals are stored at their
  // own length.
  if (const auto base = save::get(out.entries, "FLAG.DAT"); base && base->size() < flags.size())
    flags.resize(base->size());
  save::insert(out.entries, "FLAG.DAT", std::move(flags));
}

void put_u32(Bytes& b, std::uint64_t pos, std::uint32_t v) {
  // Subtracting instead of adding 4 to the position keeps a huge position from wrapping round. In
  // a buffer of 10 bytes, position 7 leaves only 3, and nothing is written.
  if (pos > b.size() || b.size() - pos < 4) return;
  bytes::store_u16(b.data() + pos, static_cast<std::uint16_t>(v));
  bytes::store_u16(b.data() + pos + 2, static_cast<std::uint16_t>(v >> 16));
}

void store_kernel(StoredState& out, std::uint32_t clock) {
  const auto base = save::get(out.entries, "KERNEL.DAT");
  if (!base) return;
  const auto pos = save::kernel_clock_pos(*base);
  if (!pos || !pos->valid) return;
  Bytes kernel(base->begin(), base->end());
  // The old clock has to be read before the new one overwrites it, since the counter advances by
  // the difference.
  const std::uint32_t old = bytes::u32_at(kernel, pos->pos).value_or(0);
  if (const auto counter = save::entry1_word_pos(kernel); counter && counter->valid) {
    const std::uint32_t present = bytes::u32_at(kernel, counter->pos).value_or(0);
    // A clock that went from 1000 to 1600 gained 600 and adds 1200 to the counter; one that stands
    // still or runs back adds nothing.
    const std::uint32_t gained = clock > old ? clock - old : 0;
    put_u32(kernel, counter->pos, present + 2 * gained);
  }
  put_u32(kernel, pos->pos, clock);
  // The hour sits right after the clock and is rounded down to whole hours.
  put_u32(kernel, pos->pos + 4, clock / save::kTicksPerHour);
  save::insert(out.entries, "KERNEL.DAT", std::move(kernel));
}

}  // namespace

StoredState store_state(const GameData& data, std::span<const World* const> worlds,
                        const std::vector<NpcStats>& stats, std::optional<ByteView> globals,
                        std::uint32_t clock) {
  StoredState out;
  out.entries = data.save_entries;
  Refusals refusals;
  const CacheOutcome cached = store_cache(out, data, worlds, stats, refusals);
  store_nonfixed(out, worlds, cached, refusals);
  // A refused item takes precedence over an archive failure noted earlier.
  if (refusals.any()) out.error = refusals.text();
  store_flags(out, globals);
  store_kernel(out, clock);
  const std::uint16_t map = worlds.empty() ? 0 : worlds.front()->map();
  save::write_vmgate(out.entries, {{"version", std::to_string(kVmgateVersion)},
                                   {"clock", std::to_string(clock)},
                                   {"map", std::to_string(map)}});
  out.left_out_blocks.map = map;
  if (worlds.empty()) return out;
  // The cache pass knows what it left out only for the Avatar's World. When that is not the
  // current one, or no World holds the Avatar, every block with items on the current map counts as
  // left out.
  out.left_out_blocks.blocks = cached.avatar_world == worlds.front()
                                   ? cached.surroundings.left_out
                                   : blocks_with_items(data, *worlds.front());
  return out;
}

}  // namespace persist
