#pragma once
// The animation table, STATIC/ANIM.DAT; every offset is absolute:
//
//   0       u32 per shape: offset of its action table (0 = no animations)
//   o       u32 per action 0..63: offset of the action (0 = none)
//   p       u8 frame count n, u8 flags low, u8 frame delay, u8 flags high
//   p + 4   8 directions * n frames * 6 bytes, direction 0 first:
//           r0 frame low, r1 frame bits 8-10 (low 3) and flags (high 5),
//           r2 z offset (signed), r3 sound, r4 advance (signed), r5 flags low
//
// Shapes or actions may point at one offset; each distinct offset is decoded
// once and shared, so a small file cannot expand into many copies.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "tqdata/src/bytes.hpp"

struct AnimFrame {
  std::uint32_t frame = 0;        // 0..2047
  std::uint16_t frame_flags = 0;  // r5 low, r1 & 0xF8 high; 0x20 mirrored, 0x02 climbing
  std::int8_t z_offset = 0;
  std::int8_t advance = 0;  // in units of 4 world units
  std::uint8_t sound = 0;   // r3, 0 = none

  bool operator==(const AnimFrame&) const = default;
};

struct AnimAction {
  std::array<std::vector<AnimFrame>, 8> directions;
  std::uint16_t flags = 0;
  std::uint8_t frame_delay = 0;  // each frame lasts frame_delay + 1 ticks

  std::size_t frame_count() const { return directions[0].size(); }
  bool operator==(const AnimAction&) const = default;
};

constexpr std::size_t kAnimActions = 64;

// One shape's actions; a null action is none.
struct AnimShape {
  std::array<std::shared_ptr<const AnimAction>, kAnimActions> actions;
};

// Indexed by shape number; a null shape has no animations.
struct AnimTable {
  std::vector<std::shared_ptr<const AnimShape>> shapes;

  std::size_t size() const { return shapes.size(); }
  bool empty() const { return shapes.empty(); }
};

namespace anim {

constexpr std::size_t kMaxShapes = 2048;
// The frame flag of a frame drawn mirrored left to right.
constexpr std::uint16_t kMirroredFlag = 0x20;
// The frame flag of a climbing frame: its step finds the ground it climbs to.
constexpr std::uint16_t kClimbingFlag = 0x02;
constexpr std::size_t kFrameRecordSize = 6;

// The number of shape words the whole-game load reads from a file.
std::size_t shape_count(std::size_t file_size);
AnimTable parse(ByteView file, std::size_t count);
AnimFrame unpack_frame(const std::uint8_t* record);

// Each level that is missing gives nothing. Actions and directions come from
// scripts as wide numbers; any past the table's is missing.
const AnimAction* action(const AnimTable& table, std::uint32_t shape, std::uint64_t action);
// The frames of the action in a direction; nothing when any level is
// missing.
const std::vector<AnimFrame>* frames(const AnimTable& table, std::uint32_t shape,
                                     std::uint64_t action, std::uint64_t direction);
// Step k of the action in a direction: entry k mod the frame count; nothing
// when there are no frames.
const AnimFrame* frame_at(const AnimTable& table, std::uint32_t shape, std::uint64_t action,
                          std::uint64_t direction, std::uint64_t step);

}  // namespace anim
