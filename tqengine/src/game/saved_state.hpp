#pragma once
// A record of the Game that only the side file carries from one session to
// the next: the restorable items already put back.

#include <cstdint>
#include <string>

// A restorable item the game has put back, and the game minute it did.
struct RestoredEntry {
  std::string name;
  std::uint32_t minute = 0;

  bool operator==(const RestoredEntry&) const = default;
};
