/*
 * Carries out the script machine's requests on items, containers, maps and geometry by handing
 * them to the world modules with the right parts of the running game. Record writes, map queries
 * and removals try the current World first and then the table of other maps; a record write may
 * also build a missing map's World and add it there. Between calls the host itself remembers just
 * the count of World walks already reported by take_work.
 */
#include "tqengine/src/game/game_host.hpp"

#include <utility>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqengine/src/game/fixed_edits.hpp"
#include "tqengine/src/world/body_totals.hpp"
#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/game_worlds.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/load.hpp"
#include "tqengine/src/world/measures.hpp"
#include "tqengine/src/world/search.hpp"
#include "tqengine/src/world/sweep.hpp"
#include "tqengine/src/world/touching.hpp"

namespace {

// Subtracts as unsigned, so that extreme coordinates wrap round; a signed overflow would be
// undefined.
std::int32_t gap(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

ByteView bytes_of(const std::optional<Bytes>& b) { return b ? ByteView(*b) : ByteView{}; }

}  // namespace

std::optional<StoredItem> GameHost::item_record(std::uint16_t item) {
  const GameWorlds game{p_.world, p_.other_maps, bytes_of(p_.data.object_cache),
                        bytes_of(p_.data.npcs)};
  return host::item_record(game, item);
}

// Writes into the current World if the item is there. Otherwise only the numbers 2 to kLastNpc are
// followed to another map: the one in the table that holds the number, else the one named by its
// cached record. If neither is found, the write is dropped.
void GameHost::set_item_record(std::uint16_t item, const StoredItem& record) {
  if (const auto index = world::index_of(p_.world, item)) {
    world::replace_record(p_.world, p_.view, *index, record);
    return;
  }
  if (item < 2 || item > kLastNpc || p_.other_maps == nullptr) return;
  std::optional<std::uint16_t> map = world::find_in_maps(p_.other_maps, item);
  if (!map) {
    const auto cached =
        map::npc_record(bytes_of(p_.data.object_cache), bytes_of(p_.data.npcs), item);
    if (!cached) return;
    map = cached->map;
  }
  // The search above did not find the item in the current World, so a record naming this same map
  // leads nowhere. Going on could add a second World for the current map to the table.
  if (*map == p_.world.map()) return;
  auto found = p_.other_maps->find(*map);
  if (found == p_.other_maps->end()) {
    // A map that does not read keeps no record: the write is dropped.
    game::fixed_edits::LeftOut left_out;
    auto loaded = game::fixed_edits::build_world(p_.fixed_edits, p_.data, p_.view, *map, &left_out);
    if (!loaded) return;
    if (p_.say != nullptr && *p_.say) {
      for (const std::string& line : game::fixed_edits::left_out_lines(*map, left_out))
        (*p_.say)(line);
    }
    // Kept in the table, so that later operations on this map meet the World that holds this
    // write.
    found = p_.other_maps->emplace(*map, std::move(*loaded)).first;
  }
  world::set_record_of(found->second, p_.view, item, record);
}

void GameHost::destroy_item(std::uint16_t item) {
  if (item == kAvatar) return;
  world::destroy_item(p_.world, p_.view, item);
}

std::uint16_t GameHost::create_item(const StoredItem& record, bool in_world) {
  // The World's own free-number search: it starts at its counter, never
  // gives a number below 256 and answers none once every number is taken.
  const auto n = world::add_item(p_.world, p_.view, record, in_world);
  if (!n) return 0;
  // An item made outside the world is taken off the map and waits on top of the ethereal stack,
  // from where pop_ethereal can place it.
  if (!in_world) {
    world::set_off_map(p_.world, *n, true);
    p_.world.ethereal.push(*n);
  }
  return *n;
}

std::uint64_t GameHost::type_flags(std::uint32_t shape) {
  return host::type_flag_word(p_.data, shape);
}

std::uint32_t GameHost::shape_frame_count(std::uint32_t shape) {
  return p_.view.frame_count(shape);
}

std::vector<std::uint16_t> GameHost::items_in_area(std::int32_t x, std::int32_t y,
                                                   std::int32_t range) {
  return search::items_in_square(p_.world, x, y, range);
}

std::vector<std::uint16_t> GameHost::actor_search(std::int32_t x, std::int32_t y,
                                                  std::int32_t range, bool with_contents) {
  return actors::nearby(p_.world, x, y, range, 0, 0, with_contents);
}

std::vector<std::uint16_t> GameHost::items_touching(std::uint16_t item, bool above, bool below) {
  std::vector<ItemNumber> out;
  actors::touching(p_.world, item, above, below, false, out);
  return out;
}

RaiseReport GameHost::move_up(std::uint16_t item, std::int32_t amount) {
  collision::CheckedMove m = collision::move_checked(p_.world, p_.view, item, amount);
  return {m.moved, std::move(m.left_behind)};
}

std::uint32_t GameHost::weight_on_top(std::uint16_t item) {
  return contents::weight_total(p_.view, p_.world, items_on_top(item), 0);
}

std::vector<std::uint16_t> GameHost::items_on_top(std::uint16_t item) {
  std::vector<ItemNumber> out;
  actors::touching(p_.world, item, true, false, true, out);
  return out;
}

std::vector<std::uint16_t> GameHost::contents(std::uint16_t container) {
  return contents::children(p_.world, container);
}

ItemHolder GameHost::container_of(std::uint16_t item) {
  const Item* it = world::find(p_.world, item);
  return it != nullptr ? it->holder : ItemHolder{};
}

std::uint16_t GameHost::current_map() { return p_.world.map(); }

bool GameHost::item_on_map(std::uint16_t item) {
  return world::index_of(p_.world, item).has_value();
}

std::optional<std::uint16_t> GameHost::item_map(std::uint16_t item) {
  if (item_on_map(item)) return p_.world.map();
  return world::find_in_maps(p_.other_maps, item);
}

void GameHost::remove_item_from_map(std::uint16_t item, bool hide) {
  if (item_on_map(item)) {
    world::set_off_map(p_.world, item, hide);
    return;
  }
  const auto map = world::find_in_maps(p_.other_maps, item);
  if (!map) return;
  const auto found = p_.other_maps->find(*map);
  if (found != p_.other_maps->end()) world::set_off_map(found->second, item, hide);
}

std::uint32_t GameHost::total_weight(std::uint16_t item) {
  return contents::weight(p_.view, p_.world, item);
}

bool GameHost::can_reach(std::uint16_t item, std::uint16_t other, std::int32_t range) {
  return world::can_reach(p_.world, item, other, range);
}

std::optional<std::int32_t> GameHost::item_range(std::uint16_t item, std::uint16_t other) {
  const auto a = world::box_in_world(p_.world, item);
  const auto b = world::box_in_world(p_.world, other);
  if (!a || !b) return std::nullopt;
  return host::box_range(*a, *b);
}

// Answers 2 for an item that is not in the World, 0 for a dead NPC and 1 otherwise. The event mark
// is set on a dead NPC too. npc_dead gives 2 for numbers without NPC stats, and those count as 1
// here.
std::uint8_t GameHost::event_item(std::uint16_t item) {
  const auto index = world::index_of(p_.world, item);
  if (!index) return 2;
  world::set_event_mark(p_.world, *index, true);
  return npc_dead(item) == 1 ? 0 : 1;
}

bool GameHost::in_fast_area(std::int32_t x, std::int32_t y) {
  return world::in_fast_area(p_.world, x, y);
}

void GameHost::set_item_position(std::uint16_t item, WorldPoint at) {
  world::place_in_world(p_.world, p_.view, item, at.x, at.y, at.z);
}

// Gives the walks counted since the last call and remembers the new total. With taken_ at 100 and
// walked at 130 it answers 30, and 0 if asked again at once. If a new World then stands at 20, it
// answers 20, where a plain subtraction would wrap to a huge number.
std::uint64_t GameHost::take_work() {
  const std::uint64_t walked = p_.world.walked;
  const std::uint64_t taken = std::exchange(taken_, walked);
  // A World put in the current one's place counts from its own start.
  return walked >= taken ? walked - taken : walked;
}

bool GameHost::fits_at(std::uint32_t shape, WorldPoint at) {
  // has_info is asked before info is read; a shape without info, or one that is not solid, fits
  // anywhere.
  if (!p_.view.has_info(shape) || (p_.view.info(shape).flags & shapeflag::kSolid) == 0) {
    return true;
  }
  return !collision::blocked_at(p_.world, p_.view, shape, at, std::nullopt).blocked;
}

bool GameHost::fits_at_point(std::uint32_t shape, WorldPoint at, std::uint8_t flags, bool ignore,
                             std::uint16_t ignored) {
  std::optional<std::uint32_t> reference;
  // If the ignored item is not in the current World, the reference stays empty and the tests run
  // as if nothing were to be ignored.
  if (ignore) reference = world::index_of(p_.world, ignored);
  const bool solid = (p_.view.info(shape).flags & shapeflag::kSolid) != 0;
  if (solid && collision::blocked_at(p_.world, p_.view, shape, at, reference).blocked) {
    return false;
  }
  // Bit 0x04 leaves out the surface test, so a shape that is not solid then fits at any point.
  if (flags & 0x04) return true;
  return collision::surface_at(p_.world, p_.view, shape, at, flags, reference).ok;
}

namespace host {

// Not a plain maximum: a step that succeeds takes a different gap from the one it tested, so the
// order of the steps and of the arguments matters. With a at x 0 to 10, b at x 30 to 40 and both
// at y 0 to 10, the gaps gx1, gy1, gx2, gy2 are -40, -10, 20, -10; c0 is 0, c1 is -40, c2 is 20,
// and the answer is 20. Overlapping boxes have no positive gap, so 0 passes through.
std::int32_t box_range(const WorldBox& a, const WorldBox& b) {
  const std::int32_t gx1 = gap(a.x0, b.x1);
  const std::int32_t gy1 = gap(a.y0, b.y1);
  const std::int32_t gx2 = gap(b.x0, a.x1);
  const std::int32_t gy2 = gap(b.y0, a.y1);
  const std::int32_t c0 = gx1 > 0 ? gy1 : 0;
  const std::int32_t c1 = gx2 > c0 ? gx1 : c0;
  const std::int32_t c2 = gy1 > c1 ? gx2 : c1;
  return std::max(gy2, c2);
}

std::uint64_t type_flag_word(const GameData& data, std::uint32_t shape) {
  if (shape >= data.type_flags.size()) return 0;
  const std::uint8_t* p = data.type_flags[shape].data();
  // The upper half is widened to 64 bits before the shift, because shifting a 32-bit value by 32
  // is undefined.
  return bytes::load_u32(p) | std::uint64_t{bytes::load_u32(p + 4)} << 32;
}

}  // namespace host
