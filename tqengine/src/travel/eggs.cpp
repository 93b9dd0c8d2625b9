/*
 * Starts egg events from the tick. Both steps raise the same hatch event on the egg's number, one
 * for a single egg at the start of a new game, the other for each hatch entry of the egg query.
 * The return value tells whether the tick goes on.
 */
#include "tqengine/src/travel/eggs.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <variant>

#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/tick_flags.hpp"
#include "tqengine/src/travel/travel.hpp"
#include "tqengine/src/world/eggs.hpp"

namespace travel {

namespace {

constexpr std::uint16_t kEventHatch = 7;
constexpr std::uint32_t kFirstEggShape = 73;
constexpr std::uint16_t kFirstEggQuality = 36;

}  // namespace

bool hatch_first_egg(Game& g, game::TickScratch&) {
  if (!game::tick_flags::take_new_game(g.flags)) return true;
  const World& w = g.world;
  const std::size_t count = std::min(w.items().size(), w.numbers().size());
  for (std::size_t i = 0; i < count; ++i) {
    const Item& it = w.items()[i];
    // The number must still lead back to this very record, or the event would reach another item.
    if (it.removed || it.off_map || world::index_of(w, w.numbers()[i]) != i) continue;
    if (it.stored.shape != kFirstEggShape || it.stored.quality != kFirstEggQuality) continue;
    game::call_event(g, w.numbers()[i], kEventHatch);
    return true;
  }
  game::print_line(g, fmt::format("new game: no FIRST egg on map {}", w.map()));
  return true;
}

bool query_eggs(Game& g, game::TickScratch&) {
  for (const EggEntry& e : world::egg_query(g.world, *g.world_data, g.flags.teleport_arrival)) {
    if (const auto* hatch = std::get_if<EggHatch>(&e)) {
      // A teleport that fails doesn't stop the loop, so later entries still get their turn.
      game::call_event(g, hatch->egg, kEventHatch);
    } else if (const auto& t = std::get<EggTeleport>(e); teleport(g, t.map, t.destination)) {
      return false;
    }
  }
  return true;
}

}  // namespace travel
