#pragma once
// The sentences the player sees when an item operation is refused. A
// refusal is one of these; no sentence means the operation is allowed (or
// was carried out). The world's own checks share theirs.

#include <optional>
#include <string_view>

#include "tqengine/src/world/moves.hpp"

namespace items {

// A refusal sentence, or none.
using Message = std::optional<std::string_view>;

inline constexpr std::string_view kGone = contents::kGone;
inline constexpr std::string_view kCantMove = "You can't move that.";
inline constexpr std::string_view kCantReach = "You can't reach that.";
inline constexpr std::string_view kWontFit = "It won't fit there.";
inline constexpr std::string_view kWontGoThere = "It won't go there.";
inline constexpr std::string_view kWontGoIn = contents::kWontGoIn;
inline constexpr std::string_view kTooHeavy = contents::kTooHeavy;
inline constexpr std::string_view kNoRoom = contents::kNoRoom;
inline constexpr std::string_view kCantWear = contents::kCantWear;

}  // namespace items
