#pragma once
// What the world model reads of the game's data: shape information, the
// frame counts and sizes of the shape archive and the weapon table. The
// game's data record lends them for as long as its Worlds live; this view
// keeps what it read of each shape. Frame sizes are those decoding gives,
// found by walking the rows without making planes: loading a map draws no
// frame, and a shape whose rows do not decode has no frames here either, so
// it neither animates nor is drawn.

#include <cstdint>
#include <vector>

#include "tqdata/src/gamedata.hpp"
#include "tqdata/src/shape.hpp"
#include "tqdata/src/shapeinfo.hpp"
#include "tqdata/src/weapons.hpp"

class WorldData {
 public:
  // The data record must outlive the view.
  WorldData(const std::vector<ShapeInfo>& shape_info, const ShapeArchive& shapes,
            const WeaponTable& weapons);
  explicit WorldData(const GameData& data)
      : WorldData(data.shape_info, data.shapes, data.weapons) {}

  // Whether the shape has a record in the shape information table.
  bool has_info(std::uint32_t shape) const { return shape < info_.size(); }
  // The shape's record, all zeros beyond the table.
  const ShapeInfo& info(std::uint32_t shape) const {
    return shape < info_.size() ? info_[shape] : kNoInfo;
  }
  // gamedata::shape_animates over the view's cached frames: kind 5 always,
  // kinds 1 to 4 and 6 when the shape has at least two frames.
  bool animates(std::uint32_t shape) const;
  std::uint32_t frame_count(std::uint32_t shape) const;
  // The shape's frames, decoded on first use, for drawing; none for a shape
  // past the archive. The other questions here make no planes.
  const Shape& shape(std::uint32_t number) const;
  // Whether the frame exists and has a width above 0.
  bool frame_drawn(std::uint32_t shape, std::uint32_t frame) const;
  // Whether any frame of the shape has a width above 0.
  bool any_frame_drawn(std::uint32_t shape) const;

  const WeaponTable& weapons() const { return weapons_; }

 private:
  struct Facts {
    std::vector<FrameSize> frames;
    ShapeRef decoded;  // held here too: the archive's cache is a search away
    bool read = false;
    bool any_drawn = false;
  };
  const Facts& facts(std::uint32_t shape) const;

  static const ShapeInfo kNoInfo;
  const std::vector<ShapeInfo>& info_;
  const ShapeArchive& shapes_;
  const WeaponTable& weapons_;
  mutable std::vector<Facts> facts_;  // indexed by shape number, within the archive
};
