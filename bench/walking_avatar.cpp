/*
 * Swaps in a small animation table and adds a floor item, then derives the Avatar's state from
 * both. make_avatar_walk builds the table for the Avatar's own shape, calls lay_floor and takes
 * the start pose last, since that reads the changed data and World. Without an Avatar the game
 * stays as it was.
 */
#include "bench/walking_avatar.hpp"

#include "tests/support/anim_writer.hpp"
#include "tqengine/src/avatar/start_pose.hpp"

namespace bench {

namespace {

constexpr std::uint32_t kFloorShape = 1999;
constexpr std::int32_t kFloorHalf = 1024;

AnimTable avatar_table(std::uint32_t shape) {
  support::ActionSpec walk{0, 0, {}}, stand{0, 0, {}};
  for (std::uint16_t d = 0; d < 8; ++d) {
    for (std::uint16_t k = 0; k < 8; ++k) {
      // Each direction owns eight consecutive frames: direction 3, entry 2 is frame 26. Standing
      // follows at 64 to 71.
      walk.frames.push_back(support::frame_bytes(static_cast<std::uint16_t>(d * 8 + k),
                                                 k % 4 == 0 ? 0x08 : 0, 0, 0, 2, 0x02));
    }
    stand.frames.push_back(support::frame_bytes(static_cast<std::uint16_t>(64 + d)));
  }
  const Bytes bytes = support::AnimWriter()
                          .action(shape, 0, walk)
                          .action(shape, 2, stand)
                          .action(shape, 32, stand)
                          .action(shape, 33, stand)
                          .build();
  return anim::parse(bytes, anim::shape_count(bytes.size()));
}

}  // namespace

void lay_floor(Game& g, const StoredItem& a) {
  ShapeInfo& floor = g.data->shape_info.at(kFloorShape);
  floor = ShapeInfo{};
  floor.flags = shapeflag::kSurfaceB;
  floor.x_size = 2 * kFloorHalf / 32;
  floor.y_size = 2 * kFloorHalf / 32;
  StoredItem s;
  s.shape = kFloorShape;
  // Half a side is added because the floor reaches back from its stored place towards lower
  // coordinates.
  s.x = a.x + kFloorHalf;
  s.y = a.y + kFloorHalf;
  s.z = a.z;
  world::add_item(g.world, *g.world_data, s, true);
}

void make_avatar_walk(Game& g) {
  const Item* avatar = world::find(g.world, kAvatar);
  if (avatar == nullptr) return;
  const StoredItem a = avatar->stored;
  g.data->anim = avatar_table(a.shape);
  lay_floor(g, a);
  g.avatar = avatar::start_pose({*g.data, *g.world_data}, g.world);
}

}  // namespace bench
