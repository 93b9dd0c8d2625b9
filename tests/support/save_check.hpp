#pragma once
// A save as a player meets it: start a new game, play it for a while or
// not, save it, load the save, and save the loaded game again. The items
// must all come back, and the second save and its side file must equal the
// first.
//
//   tqfixture full <folder> && tqfixture savecheck <folder>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tqdata/src/result.hpp"
#include "tqengine/src/game/game.hpp"
#include "tqengine/src/world/point.hpp"
#include "tqengine/src/world/world.hpp"

namespace support {

// Every live item of the World with the chain of its holders, in terms that
// survive a load (numbers from 256 up are given afresh by every load),
// sorted.
std::vector<std::string> inventory(const World& w);
// The game's items as a save keeps them, animated frames too.
std::vector<std::string> saved_inventory(const Game& g);

struct SaveCheck {
  std::size_t items = 0;            // in the new game's World
  std::size_t left_out_blocks = 0;  // of the first save
  std::vector<std::string> lost;    // in the new game, not after the load
  std::vector<std::string> gained;  // after the load, not in the new game
  bool same_bytes = false;          // the loaded game's save equals the first
  bool same_side_file = false;      // and so does its side file
};

// A change made to the new game before it is played and saved.
using GameChange = std::function<void(Game&)>;

// Plays the new game `ticks` ticks without input, after `change` when
// given, then saves into `slot` and `slot` + 1 of the folder's SAVEGAME/.
Result<SaveCheck, std::string> check_save(const std::filesystem::path& folder, std::uint32_t slot,
                                          std::uint32_t ticks = 0, const GameChange& change = {});

// Puts the Avatar of the game's World at the point, in the pose a start
// gives it there.
void move_avatar(Game& g, WorldPoint to);

}  // namespace support
