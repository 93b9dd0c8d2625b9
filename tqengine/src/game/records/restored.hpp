#pragma once
// The restorable items the game has put back, which only the side file
// carries from one session to the next, and the restore flag. Changed
// through game/restored.hpp.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

// One entry at most for each row of the restore table.
inline constexpr std::size_t kMaxRestored = 8;

}  // namespace game

// A restorable item the game has put back, and the game minute it did.
struct RestoredEntry {
  std::string name;
  std::uint32_t minute = 0;

  bool operator==(const RestoredEntry&) const = default;
};

struct Restored {
  std::vector<RestoredEntry> entries;  // in the order they were put back
  std::uint8_t flag = 0;               // read by the periodic world routine
};
