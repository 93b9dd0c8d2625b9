/*
 * Decodes the animation table into shared, immutable shapes and actions, and looks frames up in
 * the result. parse walks the shape words and hands each offset to a Parser, which follows it to
 * the shape's action offsets and from there to the frame records. Offsets already seen come from
 * the parser's two maps, so shapes can share actions. The lookups build on each other, frame_at on
 * frames and frames on action, and each passes a missing level on as null.
 */
#include "tqdata/src/anim.hpp"

#include <algorithm>
#include <map>

namespace anim {

namespace {

constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kDirections = 8;

class Parser {
 public:
  // The budget is four times the 6-byte records the file could hold, plus 2040 so that one action
  // of the largest size passes even in a small file. A file of 6000 bytes gets 4 * 1000 + 2040 =
  // 6040 frames.
  explicit Parser(ByteView file)
      : file_(file), frame_budget_(4 * (file.size() / kFrameRecordSize) + kDirections * 255) {}

  std::shared_ptr<const AnimShape> shape_at(std::uint32_t offset) {
    if (offset == 0) return nullptr;
    auto [at, added] = shapes_.try_emplace(offset);
    if (added) at->second = decode_shape(offset);
    return at->second;
  }

 private:
  // The offset is widened to 64 bits so that adding to one near 2^32 cannot wrap back into the
  // file.
  std::shared_ptr<const AnimShape> decode_shape(std::uint64_t o) {
    auto shape = std::make_shared<AnimShape>();
    for (std::size_t a = 0; a < kAnimActions; ++a) {
      const auto p = bytes::u32_at(file_, o + 4 * a);
      if (p && *p != 0) shape->actions[a] = action_at(*p);
    }
    return shape;
  }

  std::shared_ptr<const AnimAction> action_at(std::uint32_t p) {
    // The entry is null until decoded, and stays null if decoding fails, so a bad offset is tried
    // only once.
    auto [at, added] = actions_.try_emplace(p);
    if (added) at->second = decode_action(p);
    return at->second;
  }

  std::shared_ptr<const AnimAction> decode_action(std::uint64_t p) {
    const auto header = bytes::slice(file_, p, kHeaderSize);
    if (!header) return nullptr;
    // A count of 0 is valid and gives an action with eight empty directions.
    const std::size_t n = (*header)[0];
    const auto records = bytes::slice(file_, p + kHeaderSize, kDirections * n * kFrameRecordSize);
    // Actions that overlap other actions' bytes could otherwise still expand
    // a small file far beyond its size; a well-formed file never comes near this.
    if (!records || kDirections * n > frame_budget_) return nullptr;
    frame_budget_ -= kDirections * n;
    auto action = std::make_shared<AnimAction>();
    action->flags = static_cast<std::uint16_t>((*header)[1] | ((*header)[3] << 8));
    action->frame_delay = (*header)[2];
    for (std::size_t d = 0; d < kDirections; ++d) {
      action->directions[d].reserve(n);
      // Records lie direction by direction: with n = 10, frame 3 of direction 2 is record 23, at
      // byte 138.
      for (std::size_t k = 0; k < n; ++k) {
        action->directions[d].push_back(
            unpack_frame(records->data() + (d * n + k) * kFrameRecordSize));
      }
    }
    return action;
  }

  ByteView file_;
  std::size_t frame_budget_;
  std::map<std::uint32_t, std::shared_ptr<const AnimShape>> shapes_;
  std::map<std::uint32_t, std::shared_ptr<const AnimAction>> actions_;
};

}  // namespace

std::size_t shape_count(std::size_t file_size) { return std::min(file_size / 4, kMaxShapes); }

AnimFrame unpack_frame(const std::uint8_t* r) {
  AnimFrame f;
  // With r0 = 0x34 and r1 = 0x2A, the low three bits of r1 give frame 0x234, and the other five
  // give flags 0x2800.
  f.frame = r[0] | (static_cast<std::uint32_t>(r[1] & 7) << 8);
  f.frame_flags = static_cast<std::uint16_t>(r[5] | ((r[1] & 0xF8) << 8));
  f.z_offset = static_cast<std::int8_t>(r[2]);
  f.sound = r[3];
  f.advance = static_cast<std::int8_t>(r[4]);
  return f;
}

AnimTable parse(ByteView file, std::size_t count) {
  AnimTable table;
  // Shape words past the end of the file could only give none.
  count = std::min(count, file.size() / 4);
  table.shapes.reserve(count);
  Parser parser(file);
  // The unchecked load relies on count having been cut to the file's whole words above.
  for (std::size_t s = 0; s < count; ++s)
    table.shapes.push_back(parser.shape_at(bytes::load_u32(file.data() + 4 * s)));
  return table;
}

const AnimAction* action(const AnimTable& table, std::uint32_t shape, std::uint64_t action) {
  if (shape >= table.size() || action >= kAnimActions || !table.shapes[shape]) return nullptr;
  return table.shapes[shape]->actions[action].get();
}

const std::vector<AnimFrame>* frames(const AnimTable& table, std::uint32_t shape,
                                     std::uint64_t action_number, std::uint64_t direction) {
  const AnimAction* a = action(table, shape, action_number);
  if (!a || direction >= kDirections) return nullptr;
  return &a->directions[direction];
}

const AnimFrame* frame_at(const AnimTable& table, std::uint32_t shape, std::uint64_t action_number,
                          std::uint64_t direction, std::uint64_t step) {
  const auto* list = frames(table, shape, action_number, direction);
  if (!list || list->empty()) return nullptr;
  // The empty list must be ruled out first, since a remainder by zero is undefined. With 10
  // frames, step 23 gives entry 3.
  return &(*list)[static_cast<std::size_t>(step % list->size())];
}

}  // namespace anim
