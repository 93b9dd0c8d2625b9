#include "tqengine/src/run/start.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqdata/src/slots.hpp"
#include "tqengine/src/avatar/start_pose.hpp"
#include "tqengine/src/combat/roster.hpp"
#include "tqengine/src/game/clock.hpp"
#include "tqengine/src/game/fixed_edits.hpp"
#include "tqengine/src/game/maps.hpp"
#include "tqengine/src/game/tick_flags.hpp"
#include "tqengine/src/run/side_file.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/eggs.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/item.hpp"
#include "tqengine/src/world/load.hpp"
#include "tqengine/src/world/queries.hpp"
#include "tqengine/src/world/windows.hpp"

namespace game {

namespace {

constexpr std::uint16_t kDefaultMap = 3;
constexpr std::uint32_t kDroppedShape = 64;

// The maps a game can stand on: those whose fixed items hold a record.
std::vector<std::uint16_t> maps_of(const FlexArchive& fixed) {
  std::vector<std::uint16_t> maps;
  for (const std::uint32_t m : world::maps_with_items(fixed)) {
    if (m <= 0xFFFF) maps.push_back(static_cast<std::uint16_t>(m));
  }
  return maps;
}

std::optional<NpcRecord> cached_avatar(const GameData& data) {
  if (!data.object_cache) return std::nullopt;
  const ByteView npcs = data.npcs ? ByteView(*data.npcs) : ByteView();
  return map::avatar_record(*data.object_cache, npcs);
}

// The map asked for, else the Avatar's map in the object cache, else the
// default one.
std::uint16_t wanted_map(const GameData& data, std::optional<std::uint16_t> wanted) {
  if (wanted) return *wanted;
  if (const auto avatar = cached_avatar(data)) return avatar->map;
  return kDefaultMap;
}

// A new game's Avatar drops shape 64 and puts on the first container it
// carries when it wears none.
void dress_avatar(World& w, const WorldData& data) {
  const auto is_container = [&](ItemNumber n) {
    const Item* it = world::find(w, n);
    return it != nullptr && data.info(it->stored.shape).family == family::kContainer;
  };
  bool worn = false;
  for (const ItemNumber n : contents::children(w, kAvatar)) {
    const Item* it = world::find(w, n);
    worn = worn || (it != nullptr && is_container(n) && (it->stored.flags & itemflag::kWorn) != 0);
  }
  for (const ItemNumber n : contents::children(w, kAvatar)) {
    const auto index = world::index_of(w, n);
    if (!index) continue;
    StoredItem s = w.item(*index).stored;
    if (s.shape == kDroppedShape) {
      world::destroy_item(w, data, n);
    } else if (!worn && is_container(n)) {
      const std::uint8_t slot = data.info(s.shape).body_slot;
      s.x = 40;
      s.y = 63;
      s.z = slot >= 1 && slot <= 6 ? slot - 1 : 6;
      s.flags |= itemflag::kWorn;
      world::replace_record(w, data, *index, s);
      worn = true;
    }
  }
}

// Where a start takes its game from: the save of a load, GAMEDAT for a new
// game, or slot 0 when GAMEDAT lacks its files.
struct Source {
  std::optional<SaveFile> save;
  bool fell_back = false;
};

ErrorResult<Source> open_source(const std::filesystem::path& folder, bool load,
                                std::uint32_t slot) {
  if (load) {
    auto opened = save::open_slot(folder, slot);
    if (!opened) return fail(Error(opened.error()).context(fmt::format("save {}", slot)));
    return Source{std::move(opened).value(), false};
  }
  const bool gamedat = gamedata::find_file(folder, "GAMEDAT/NONFIXED.DAT").ok() &&
                       gamedata::find_file(folder, "GAMEDAT/ITEMCACH.DAT").ok() &&
                       gamedata::find_file(folder, "GAMEDAT/NPCDATA.DAT").ok();
  if (gamedat) return Source{};
  auto opened = save::open_slot(folder, 0);
  if (!opened) {
    return fail(Error(fmt::format(
        "no game to start: GAMEDAT holds none and SAVEGAME/TQSAVE.000 can't be read ({})",
        opened.error().to_string())));
  }
  return Source{std::move(opened).value(), true};
}

ErrorResult<Game> refuse_load(std::uint32_t slot, std::string why) {
  return fail(Error(std::move(why)).context(fmt::format("save {}", slot)));
}

// The Avatar stands on the map; a map asked for may lie elsewhere, as long
// as the object cache still knows where the Avatar is.
bool has_avatar(const Game& g, std::optional<std::uint16_t> map) {
  return world::find(g.world, kAvatar) != nullptr || (map && cached_avatar(*g.data));
}

// The side file of the slot's save, when there is one to read.
std::optional<SideText> side_file_of(const std::filesystem::path& folder, std::uint32_t slot) {
  const auto file = gamedata::find_file(folder, "SAVEGAME/" + save::slot_file_name(slot));
  if (!file) return std::nullopt;
  return find_side_file(*file);
}

// What only a load does once the Game stands: the side file's other lines,
// then the eggs of the map as it now is. The Avatar has stood where it is,
// so the eggs around it wait until it leaves them.
void finish_load(Game& g, const std::optional<SideText>& side) {
  if (side) (void)apply_side_lines(g, *side);
  if (world::settle_eggs(g.world, *g.world_data)) tick_flags::arrive_by_teleport(g.flags);
}

// The map whose blocks the object cache holds, when it holds any.
std::optional<std::uint16_t> cache_map(const GameData& data) {
  if (!data.object_cache || !data.cache_index) return std::nullopt;
  const auto cached = map::cached_items(*data.object_cache, *data.cache_index);
  if (!cached || cached->cached_blocks.none()) return std::nullopt;
  return cached->map;
}

// The object cache holds the live state of one map only. A game started on
// another map keeps that map's World among the maps left, built with the
// edits the side file left for it: the next save writes the cache around
// the map in hand and would otherwise drop what only the cache held.
void keep_cache_map(Game& g) {
  const auto cached = cache_map(*g.data);
  if (!cached || *cached == g.world.map() || g.maps.left.contains(*cached)) return;
  fixed_edits::LeftOut left_out;
  auto built = fixed_edits::build_world(&g.fixed_edits, *g.data, *g.world_data, *cached, &left_out);
  if (!built) {
    print_line(g, fmt::format("map {}: {}", *cached, built.error().to_string()));
    return;
  }
  fixed_edits::say_left_out(g, *cached, left_out);
  // Played before it was saved: entering it again is no first visit.
  built->visited = 1;
  maps::keep(g.maps, std::move(built).value());
}

}  // namespace

ErrorResult<Game> start_world(GameData data, std::optional<ScriptState> scripts,
                              std::optional<std::uint16_t> map, FixedEdits edits) {
  std::vector<std::uint16_t> maps = maps_of(data.fixed);
  if (maps.empty()) return fail(Error("FIXED.DAT has no maps"));
  const std::uint16_t wanted = wanted_map(data, map);
  const bool stands = std::find(maps.begin(), maps.end(), wanted) != maps.end();
  const std::uint16_t chosen = stands ? wanted : maps.front();
  Game g = assemble(std::move(data), std::move(scripts), chosen);
  if (!stands) print_line(g, fmt::format("map {} is empty; starting at map {}", wanted, chosen));
  g.fixed_edits = std::move(edits);
  fixed_edits::LeftOut left_out;
  auto loaded = fixed_edits::build_world(&g.fixed_edits, *g.data, *g.world_data, chosen, &left_out);
  if (!loaded) return fail(Error(loaded.error()).context(fmt::format("map {}", chosen)));
  g.world = std::move(loaded).value();
  fixed_edits::say_left_out(g, chosen, left_out);
  maps::set_list(g.maps, std::move(maps));
  g.world.visited = 1;
  world::close_item_windows(g.world, *g.world_data);
  if (g.flags.new_game != 0) dress_avatar(g.world, *g.world_data);
  combat::restore_roster(g, true);
  g.avatar = avatar::start_pose({*g.data, *g.world_data}, g.world);
  return g;
}

ErrorResult<Game> start_or_load(const std::filesystem::path& folder, bool load, std::uint32_t slot,
                                std::optional<std::uint16_t> map) {
  auto source = open_source(folder, load, slot);
  if (!source) return fail(std::move(source).error());
  auto data = gamedata::load_game_data(folder, source->save ? &*source->save : nullptr);
  if (!data) return fail(Error(data.error()).context(fmt::format("loading {}", folder.string())));
  // Slot 0 holds the new game that ships with the game, which has no clock.
  if (load && slot != 0 && !data->clock) {
    return refuse_load(slot, "it holds no game clock, so it would start as a new game");
  }
  // The side file's fixed-item edits go into the Worlds as they are built.
  const std::optional<SideText> side = load ? side_file_of(folder, slot) : std::nullopt;
  FixedLines fixed = side ? read_fixed_lines(*side) : FixedLines{};
  std::optional<ScriptState> scripts;
  auto state = usecode::new_script_state(folder, data.value());
  if (state) {
    scripts = std::move(state).value();
  } else {
    // No Game yet to report through: its sink would be this one.
    vm::error_stream_sink()(fmt::format("scripts disabled: {}", state.error().to_string()));
  }
  auto g = start_world(std::move(data).value(), std::move(scripts), map, std::move(fixed.edits));
  if (!g) return g;
  say_refused(*g, fixed);
  if (load && !has_avatar(*g, map)) {
    return refuse_load(
        slot, fmt::format("the game has no Avatar: item 1 is not on map {}", g->world.map()));
  }
  if (!source->fell_back) clock::note_hour(g.value().clock);
  if (load) finish_load(g.value(), side);
  keep_cache_map(g.value());
  return g;
}

}  // namespace game
