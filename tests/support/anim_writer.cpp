/*
 * Builds binary test data in memory: animation tables, overlay records and an executable image
 * with a weapon table. Action specs come from the helpers or the caller and are collected by
 * AnimWriter in ordered maps; nothing is laid out until build(), which leaves the writer
 * unchanged. The order of action() and alias() calls therefore matters only when the same shape
 * and action are given twice to the same method, where the later call wins.
 */
#include "tests/support/anim_writer.hpp"

#include <algorithm>

#include "tqdata/src/anim.hpp"

namespace support {

FrameBytes frame_bytes(std::uint16_t frame, std::uint8_t high_flags, std::int8_t z,
                       std::uint8_t sound, std::int8_t advance, std::uint8_t low_flags) {
  // The frame number has 11 bits, its top three sharing the second byte with the five high flags.
  // Frame 0x345 with high flags 0x80 gives 0x45, 0x83; higher frame bits and the low three flag
  // bits are dropped.
  return {static_cast<std::uint8_t>(frame),
          static_cast<std::uint8_t>(((frame >> 8) & 7) | (high_flags & 0xF8)),
          static_cast<std::uint8_t>(z),
          sound,
          static_cast<std::uint8_t>(advance),
          low_flags};
}

ActionSpec simple_action(std::size_t n, std::uint16_t base, std::uint16_t flags, std::uint8_t delay,
                         std::uint16_t direction_stride) {
  ActionSpec spec{flags, delay, {}};
  for (std::size_t d = 0; d < 8; ++d) {
    for (std::size_t k = 0; k < n; ++k) {
      // Frames run direction by direction: with base 100 and stride 10, direction 2 and step 1
      // give frame 121.
      spec.frames.push_back(
          frame_bytes(static_cast<std::uint16_t>(base + direction_stride * d + k), 0, 0, 0, 1, 0));
    }
  }
  return spec;
}

// The stride is fixed at 8 frames a direction, so with n above 8 neighbouring directions share
// frame numbers.
ActionSpec climbing_walk(std::size_t n) {
  ActionSpec spec;
  for (std::size_t d = 0; d < 8; ++d) {
    for (std::size_t k = 0; k < n; ++k)
      spec.frames.push_back(frame_bytes(static_cast<std::uint16_t>(d * 8 + k), 0, 0, 0, 2,
                                        static_cast<std::uint8_t>(anim::kClimbingFlag)));
  }
  return spec;
}

AnimWriter& AnimWriter::action(std::uint32_t shape, std::uint32_t action, ActionSpec spec) {
  shapes_[shape][action] = std::move(spec);
  return *this;
}

AnimWriter& AnimWriter::alias(std::uint32_t shape, std::uint32_t action, std::uint32_t from_shape,
                              std::uint32_t from_action) {
  // Creates an empty entry when the shape has none, so that a shape with nothing but aliases still
  // gets a table in build().
  shapes_[shape];
  aliases_[{shape, action}] = {from_shape, from_action};
  return *this;
}

AnimWriter& AnimWriter::shape_words(std::size_t count) {
  min_words_ = count;
  return *this;
}

Bytes AnimWriter::build() const {
  std::size_t words = min_words_;
  // The map is ordered, so its last key is the highest shape; shape 5 alone needs 6 words. The
  // requested minimum can only make this larger.
  if (!shapes_.empty()) words = std::max<std::size_t>(words, shapes_.rbegin()->first + 1);
  bytes::Writer w;
  // Reserves the shape offsets, patched in later; a shape without a table keeps 0.
  w.fill(4 * words, 0);
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> placed;
  // Action data first, then each shape's table.
  for (const auto& [shape, actions] : shapes_) {
    for (const auto& [number, spec] : actions) {
      placed[{shape, number}] = static_cast<std::uint32_t>(w.size());
      // The count is per direction, so the number of frames must be a multiple of 8. The two flag
      // bytes stand on either side of the delay, low byte first.
      w.u8(static_cast<std::uint8_t>(spec.frames.size() / 8))
          .u8(static_cast<std::uint8_t>(spec.flags));
      w.u8(spec.delay).u8(static_cast<std::uint8_t>(spec.flags >> 8));
      for (const FrameBytes& f : spec.frames) w.bytes(f);
    }
  }
  for (const auto& [shape, actions] : shapes_) {
    w.put_u32(4 * shape, static_cast<std::uint32_t>(w.size()));
    const std::size_t table = w.size();
    // The table has 64 slots, so action numbers must stay below 64. Its offsets count from the
    // start of the buffer.
    w.fill(4 * 64, 0);
    for (const auto& [number, spec] : actions)
      w.put_u32(table + 4 * number, placed.at({shape, number}));
    for (const auto& [to, from] : aliases_) {
      // Aliases are written after the shape's own actions and so replace one of the same number.
      // The target must have been added with action(); for anything else, another alias included,
      // at() throws.
      if (to.first == shape) w.put_u32(table + 4 * to.second, placed.at(from));
    }
  }
  return w.take();
}

Bytes overlay_entry(const std::vector<OverlaySpec>& records) {
  bytes::Writer w;
  for (const OverlaySpec& r : records) {
    w.u8(static_cast<std::uint8_t>(r.dx)).u8(static_cast<std::uint8_t>(r.dy)).u16(r.frame);
  }
  return w.take();
}

Bytes weapon_exe(std::size_t prefix, const std::vector<std::uint16_t>& extra_holds,
                 const std::vector<WeaponSpec>& weapons, std::size_t suffix) {
  bytes::Writer w;
  // "MZ" and a filler that never forms the marker.
  for (std::size_t i = 0; i < prefix; ++i)
    w.u8(i == 0 ? 'M' : i == 1 ? 'Z' : static_cast<std::uint8_t>(0x11 + i % 7));
  const std::size_t marker = w.size();
  w.u16(0xF1).u16(0xF3).u16(0xF4).u16(0xF5);
  for (std::uint16_t h : extra_holds) w.u16(h);
  // A zero word ends the holds, and padding brings the weapons to 64 bytes past the marker. That
  // leaves room for 27 extra holds; more would push the weapons further back.
  w.u16(0);
  while (w.size() < marker + 64) w.u16(0);
  for (const WeaponSpec& s : weapons) {
    // Each weapon takes ten bytes, a shape word and eight single bytes.
    w.u16(s.shape).u8(s.hold).u8(s.damage_range).u8(s.damage_base).u8(s.attack).u8(s.defence);
    w.u8(s.armour).u8(s.type).u8(s.last);
  }
  for (std::size_t i = 0; i < suffix; ++i) w.u8(0xCC);
  return w.take();
}

}  // namespace support
