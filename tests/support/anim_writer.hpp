#pragma once
// Builds ANIM.DAT, WPNOVLAY.DAT and executables that carry a weapon table.

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "tqdata/src/bytes.hpp"

namespace support {

using FrameBytes = std::array<std::uint8_t, 6>;

// A frame record from its fields: frame 0..2047, the high five bits of
// byte 1, z offset, sound, advance and the low flag byte.
FrameBytes frame_bytes(std::uint16_t frame, std::uint8_t high_flags = 0, std::int8_t z = 0,
                       std::uint8_t sound = 0, std::int8_t advance = 0, std::uint8_t low_flags = 0);

struct ActionSpec {
  std::uint16_t flags = 0;
  std::uint8_t delay = 0;
  // 8 * n frames, direction 0's first; n = size / 8.
  std::vector<FrameBytes> frames;
};

// An action whose direction d shows frames base + direction_stride * d + k, k < n.
ActionSpec simple_action(std::size_t n, std::uint16_t base = 0, std::uint16_t flags = 0,
                         std::uint8_t delay = 0, std::uint16_t direction_stride = 10);

// A walk of n entries a direction, each advancing 2 (8 units) in climbing
// steps; direction d shows frames 8 * d + k.
ActionSpec climbing_walk(std::size_t n);

class AnimWriter {
 public:
  AnimWriter& action(std::uint32_t shape, std::uint32_t action, ActionSpec spec);
  // Points (shape, action) at the bytes of (from_shape, from_action).
  AnimWriter& alias(std::uint32_t shape, std::uint32_t action, std::uint32_t from_shape,
                    std::uint32_t from_action);
  // At least `count` shape words (more when a shape needs them).
  AnimWriter& shape_words(std::size_t count);
  Bytes build() const;

 private:
  std::map<std::uint32_t, std::map<std::uint32_t, ActionSpec>> shapes_;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::pair<std::uint32_t, std::uint32_t>>
      aliases_;
  std::size_t min_words_ = 0;
};

struct OverlaySpec {
  std::int8_t dx = 0;
  std::int8_t dy = 0;
  std::uint16_t frame = 0;
};

// A WPNOVLAY.DAT entry: records in order.
Bytes overlay_entry(const std::vector<OverlaySpec>& records);

struct WeaponSpec {
  std::uint16_t shape = 0;
  std::uint8_t hold = 0;
  std::uint8_t damage_range = 0;
  std::uint8_t damage_base = 0;
  std::uint8_t attack = 0;
  std::uint8_t defence = 0;
  std::uint8_t armour = 0;
  std::uint8_t type = 0;
  std::uint8_t last = 0;
};

// An executable: `prefix` filler bytes, the hold shapes after the marker's
// four words, a zero end word, zero padding up to 64 bytes from the marker,
// the records, then `suffix` filler bytes.
Bytes weapon_exe(std::size_t prefix, const std::vector<std::uint16_t>& extra_holds,
                 const std::vector<WeaponSpec>& weapons, std::size_t suffix = 16);

}  // namespace support
