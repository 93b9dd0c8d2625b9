/*
 * Answers questions about shapes from borrowed tables, keeping what it learns in one record per
 * archive shape. Frame sizes are read on the first question that needs them, decoded frames
 * separately on the first call to shape(). The record vector is mutable so that const methods can
 * fill it, and it gets its full size at construction, so references into it stay good while the
 * view lives.
 */
#include "tqengine/src/world/data.hpp"

#include <algorithm>

const ShapeInfo WorldData::kNoInfo{};

WorldData::WorldData(const std::vector<ShapeInfo>& shape_info, const ShapeArchive& shapes,
                     const WeaponTable& weapons)
    : info_(shape_info), shapes_(shapes), weapons_(weapons), facts_(shapes.archive.count()) {}

const WorldData::Facts& WorldData::facts(std::uint32_t shape) const {
  // Shapes past the archive have no frames; they all share one empty record.
  static const Facts kNone{.read = true};
  if (shape >= facts_.size()) return kNone;
  Facts& f = facts_[shape];
  if (!f.read) {
    f.frames = shape::frame_sizes(shapes_, shape);
    f.any_drawn = std::any_of(f.frames.begin(), f.frames.end(),
                              [](const FrameSize& frame) { return frame.width > 0; });
    // Set last: if reading the sizes throws, the record stays unread and the next question tries
    // again.
    f.read = true;
  }
  return f;
}

const Shape& WorldData::shape(std::uint32_t number) const {
  static const Shape kEmpty;
  if (number >= facts_.size()) return kEmpty;
  ShapeRef& decoded = facts_[number].decoded;
  if (!decoded) decoded = shape::get_shape(shapes_, number);
  return *decoded;
}

std::uint32_t WorldData::frame_count(std::uint32_t shape) const {
  return static_cast<std::uint32_t>(facts(shape).frames.size());
}

bool WorldData::frame_drawn(std::uint32_t shape, std::uint32_t frame) const {
  const auto& frames = facts(shape).frames;
  return frame < frames.size() && frames[frame].width > 0;
}

bool WorldData::any_frame_drawn(std::uint32_t shape) const { return facts(shape).any_drawn; }

bool WorldData::animates(std::uint32_t shape) const {
  if (!has_info(shape)) return false;
  return gamedata::kind_animates(info_[shape].anim_kind, [&] { return frame_count(shape); });
}
