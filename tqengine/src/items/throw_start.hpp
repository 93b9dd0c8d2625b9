#pragma once
// Where a throw by the Avatar leaves its hands and how fast it flies: from
// the Avatar's side that faces the target, at the top of the Avatar, with a
// speed that the Avatar's strength gives and the item's weight takes away.

#include <cstdint>
#include <optional>

#include "tqengine/src/game/game.hpp"

struct ThrowStart {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  std::int32_t speed = 1;  // roughly the units covered horizontally a tick; at least 1

  bool operator==(const ThrowStart&) const = default;
};

namespace items {

// The strength of an Avatar without a stats record.
inline constexpr std::int32_t kDefaultStrength = 10;

// None when the Avatar or the item is missing.
std::optional<ThrowStart> throw_start(const Game& g, ItemNumber n, std::int32_t target_x,
                                      std::int32_t target_y);

}  // namespace items
