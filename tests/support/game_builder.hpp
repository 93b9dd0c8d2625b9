#pragma once
// Small hand-built Games for tests and benchmarks: declare a few shapes and
// the start state, build, then lay items into any of its Worlds.
//
//   Game g = support::GameBuilder().shape(1, {.x_size = 2, .y_size = 2}).scripts().build();
//   support::lay(g, g.world, 1, support::stored_at(1, 100, 100));
//   World& seven = support::left_map(g, 7);

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/game/game.hpp"

namespace support {

class GameBuilder {
 public:
  // A Game on the map at clock 1000, without scripts, whose shape table
  // holds 8 shapes of default information.
  explicit GameBuilder(std::uint16_t map = 3);

  // Declares a shape's information; the table grows to hold it.
  GameBuilder& shape(std::uint32_t number, const ShapeInfo& info);
  // No clock makes a new game: it starts at nine and hatches its first egg.
  GameBuilder& clock(std::optional<std::uint32_t> clock);
  // An empty script machine, so that the script steps run.
  GameBuilder& scripts();
  // As a start leaves the Game: the map list, and the current World marked
  // visited.
  GameBuilder& started(std::vector<std::uint16_t> maps);
  GameBuilder& ticks(std::uint32_t ticks);
  GameBuilder& quake(const Quake& quake);

  Game build() const;

 private:
  std::uint16_t map_;
  std::vector<ShapeInfo> shapes_;
  std::optional<std::uint32_t> clock_ = 1000;
  bool scripts_ = false;
  std::optional<std::vector<std::uint16_t>> started_;
  std::uint32_t ticks_ = 0;
  std::optional<Quake> quake_;
};

// Files the record into the World under the number.
ItemNumber lay(const Game& g, World& w, ItemNumber n, const StoredItem& s, bool on_map = true);
// A new item made inside the container.
ItemNumber put(const Game& g, World& w, ItemNumber into, const StoredItem& s);
// An empty World of the map kept as left earlier (never entered while
// `visited` is 0).
World& left_map(Game& g, std::uint16_t map, std::uint8_t visited = 0);
// Gives a Game built with scripts the assembled classes and a fresh machine
// over them.
void load_scripts(Game& g, std::string_view classes);
// The items that processes were started for, in start order.
std::vector<std::uint16_t> process_items(const Game& g);

}  // namespace support
