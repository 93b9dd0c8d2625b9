#pragma once
// The tester's save kit: a new (or loaded) game with the Avatar optionally
// sent to a named place, its attributes raised, a few script flags set and
// a bag of magic in its first container, saved into a numbered slot as
// "Test kit" so that the save diary offers it.
//
//   kit <slot> [from=N] [at=place]

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "tqdata/src/error.hpp"
#include "tqengine/src/game/game.hpp"
#include "tqengine/src/world/point.hpp"
#include "tqtool/src/args.hpp"

namespace cli {

// A place the kit can send the Avatar: its destination egg 30 on the map.
struct KitPlace {
  std::string_view name;
  std::uint16_t map = 0;
};
inline constexpr std::uint8_t kKitDestination = 30;
inline constexpr std::array<KitPlace, 8> kKitPlaces = {{
    {"dozirazo", 40},
    {"plateau", 8},
    {"catacombs", 50},
    {"deephall", 31},
    {"silverstone", 37},
    {"mirrow", 16},
    {"mirrow-drained", 26},
    {"crag", 12},
}};

struct KitItem {
  std::uint32_t shape = 0;
  std::uint32_t frame = 0;
  std::uint16_t quality = 0;

  bool operator==(const KitItem&) const = default;
};
inline constexpr std::size_t kKitItemCount = 61;
inline constexpr std::uint32_t kKitBagShape = 637;

// The 61 records the bag holds, in the order they are made.
const std::array<KitItem, kKitItemCount>& kit_items();

// Where record i lies in the bag: eight columns, six rows, then again.
WorldPoint kit_grid_place(std::size_t i);

// The place's map by its exact name; none for any other text.
std::optional<std::uint16_t> kit_place_map(std::string_view name);

// Teleports the Avatar to the named place; false for a name not in the
// table or a teleport that did not move it.
bool kit_place(Game& g, std::string_view name);

// Raises the Avatar's attributes, sets the flags and puts the bag with the
// kit into the Avatar's first container (else the Avatar); the bag's number,
// none when the World ran out of item numbers on the way.
std::optional<ItemNumber> kit_give(Game& g);

// The command, from the data folder at argument 0.
ErrorResult<Unit> kit(const Args& args, std::ostream& out);

}  // namespace cli
