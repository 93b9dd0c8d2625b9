#include "tqengine/src/world/data.hpp"

#include <algorithm>

const ShapeInfo WorldData::kNoInfo{};

WorldData::WorldData(const std::vector<ShapeInfo>& shape_info, const ShapeArchive& shapes,
                     const WeaponTable& weapons)
    : info_(shape_info), shapes_(shapes), weapons_(weapons), facts_(shapes.archive.count()) {}

const WorldData::Facts& WorldData::facts(std::uint32_t shape) const {
  // Shapes past the archive have no frames; they all share one empty record.
  static const Facts kNone{std::make_shared<const Shape>(), false};
  if (shape >= facts_.size()) return kNone;
  Facts& f = facts_[shape];
  if (!f.shape) {
    f.shape = shape::get_shape(shapes_, shape);
    f.any_drawn = std::any_of(f.shape->frames.begin(), f.shape->frames.end(),
                              [](const Frame& frame) { return frame.width > 0; });
  }
  return f;
}

std::uint32_t WorldData::frame_count(std::uint32_t shape) const {
  return static_cast<std::uint32_t>(facts(shape).shape->frames.size());
}

bool WorldData::frame_drawn(std::uint32_t shape, std::uint32_t frame) const {
  const auto& frames = facts(shape).shape->frames;
  return frame < frames.size() && frames[frame].width > 0;
}

bool WorldData::any_frame_drawn(std::uint32_t shape) const { return facts(shape).any_drawn; }

bool WorldData::animates(std::uint32_t shape) const {
  if (!has_info(shape)) return false;
  return gamedata::kind_animates(info_[shape].anim_kind, [&] { return frame_count(shape); });
}
