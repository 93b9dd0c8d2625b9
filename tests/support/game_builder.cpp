#include "tests/support/game_builder.hpp"

#include <stdexcept>
#include <utility>

#include "tests/support/uc_assembler.hpp"
#include "tqengine/src/game/maps.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"
#include "tqengine/src/world/holders.hpp"

namespace support {

GameBuilder::GameBuilder(std::uint16_t map) : map_(map), shapes_(8) {}

GameBuilder& GameBuilder::shape(std::uint32_t number, const ShapeInfo& info) {
  if (shapes_.size() <= number) shapes_.resize(number + 1);
  shapes_[number] = info;
  return *this;
}

GameBuilder& GameBuilder::clock(std::optional<std::uint32_t> clock) {
  clock_ = clock;
  return *this;
}

GameBuilder& GameBuilder::scripts() {
  scripts_ = true;
  return *this;
}

GameBuilder& GameBuilder::started(std::vector<std::uint16_t> maps) {
  started_ = std::move(maps);
  return *this;
}

GameBuilder& GameBuilder::ticks(std::uint32_t ticks) {
  ticks_ = ticks;
  return *this;
}

GameBuilder& GameBuilder::quake(const Quake& quake) {
  quake_ = quake;
  return *this;
}

Game GameBuilder::build() const {
  GameData data;
  data.shape_info = shapes_;
  data.clock = clock_;
  std::optional<ScriptState> state;
  if (scripts_) {
    state.emplace();
    state->machine = vm::make(state->archive, std::nullopt);
  }
  Game g = game::assemble(std::move(data), std::move(state), map_);
  if (started_) {
    game::maps::set_list(g.maps, *started_);
    g.world.visited = 1;
  }
  // A builder sets up what the game's own operations would take many ticks
  // to reach.
  g.clock.ticks = ticks_;
  if (quake_) g.quake = *quake_;
  return g;
}

ItemNumber lay(const Game& g, World& w, ItemNumber n, const StoredItem& s, bool on_map) {
  world::insert_item(w, *g.world_data, s, n, on_map);
  return n;
}

ItemNumber put(const Game& g, World& w, ItemNumber into, const StoredItem& s) {
  const auto n = world::create_item(w, *g.world_data, s, into);
  if (!n) throw std::logic_error("no item made in the container");
  return *n;
}

World& left_map(Game& g, std::uint16_t map, std::uint8_t visited) {
  World w = world::empty_world(map);
  w.visited = visited;
  return game::maps::keep(g.maps, std::move(w));
}

void load_scripts(Game& g, std::string_view classes) {
  if (!g.scripts) throw std::logic_error("the Game was built without scripts");
  g.scripts->archive = assemble(classes).file();
  g.scripts->machine = vm::make(g.scripts->archive, std::nullopt);
}

std::vector<std::uint16_t> process_items(const Game& g) {
  std::vector<std::uint16_t> out;
  if (!g.scripts) return out;
  for (const Process& p : g.scripts->machine.processes) out.push_back(p.item);
  return out;
}

}  // namespace support
