#pragma once
// Weapon overlays, STATIC/WPNOVLAY.DAT: a Flex archive whose entry a holds
// the overlays of shape 1's action a, 4 bytes a record:
//
//   i8 dx, i8 dy, u16 frame of the overlay sprite (all zero: no overlay)
//
// Record (hold type * 8 + direction) * n + step mod n, where n is the
// action's frame count.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqdata/src/anim.hpp"
#include "tqdata/src/bytes.hpp"
#include "tqdata/src/flex.hpp"

struct OverlayEntry {
  std::uint32_t frame_count = 1;
  Bytes data;

  bool operator==(const OverlayEntry&) const = default;
};

using WeaponOverlays = std::vector<std::optional<OverlayEntry>>;

// dx and dy widened, so a mirrored dx of -128 becomes 128.
struct OverlayRecord {
  std::int16_t dx = 0;
  std::int16_t dy = 0;
  std::uint16_t frame = 0;

  bool operator==(const OverlayRecord&) const = default;
};

namespace overlay {

constexpr std::size_t kRecordSize = 4;

// One element per archive entry, in entry order.
WeaponOverlays parse(const FlexArchive& archive, const AnimTable& anim);
// The record drawn for an action, hold type, direction and step; nothing
// when there is no overlay. dx is negated for a mirrored frame.
std::optional<OverlayRecord> record_at(const WeaponOverlays& overlays, std::uint32_t action,
                                       std::uint32_t hold, std::uint32_t direction,
                                       std::uint32_t step, bool mirrored);

}  // namespace overlay
