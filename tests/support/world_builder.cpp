/*
 * Builds a World in two phases. Shapes and weapons are collected first; the first call that needs
 * the WorldData, such as adding an item, freezes them into a shape archive and a WorldData. From
 * then on further declarations throw std::logic_error, while items can be added to the same World
 * at will.
 */
#include "tests/support/world_builder.hpp"

#include <stdexcept>

#include "tests/support/flex_writer.hpp"
#include "tests/support/shape_writer.hpp"
#include "tqdata/src/flex.hpp"
#include "tqengine/src/world/holders.hpp"

namespace support {

WorldBuilder::WorldBuilder(std::uint16_t map) : world_(world::empty_world(map)) {}

WorldBuilder& WorldBuilder::shape(std::uint32_t number, const ShapeInfo& info,
                                  std::vector<std::uint32_t> frame_widths) {
  std::vector<FramePicture> frames;
  for (std::uint32_t width : frame_widths) {
    frames.push_back(width == 0 ? FramePicture{} : FramePicture::solid(width, 1, 7));
  }
  return shape_frames(number, info, std::move(frames));
}

WorldBuilder& WorldBuilder::shape_frames(std::uint32_t number, const ShapeInfo& info,
                                         std::vector<FramePicture> frames) {
  if (data_) throw std::logic_error("declare shapes before adding items");
  // infos_ is indexed by shape number, so declaring shape 10 first makes 11 entries, with default
  // information in the gaps. Declaring a number again replaces it.
  if (infos_.size() <= number) infos_.resize(number + 1);
  infos_[number] = info;
  frames_[number] = std::move(frames);
  return *this;
}

WorldBuilder& WorldBuilder::weapons(WeaponTable table) {
  if (data_) throw std::logic_error("declare weapons before adding items");
  weapons_ = std::move(table);
  return *this;
}

// Writes the declared frames out as a real archive and parses that, so tests read shapes through
// the normal loading path. data_ doubles as the frozen mark: once it is set, this does nothing and
// the shape() and weapons() guards refuse.
void WorldBuilder::freeze() {
  if (data_) return;
  FlexWriter flex;
  for (const auto& [number, frames] : frames_) {
    ShapeWriter writer;
    for (const FramePicture& frame : frames) {
      if (frame.width == 0) {
        writer.add_empty();
      } else {
        writer.add(frame);
      }
    }
    // The entry index is the shape number, so gaps between declared numbers must stay gaps.
    flex.set(number, writer.build());
  }
  auto archive = flex::parse(flex.build());
  if (!archive) throw std::logic_error("shape archive did not parse");
  shapes_ = shape::new_archive(std::move(archive).value());
  data_ = std::make_unique<WorldData>(infos_, shapes_, weapons_);
}

const WorldData& WorldBuilder::data() {
  freeze();
  return *data_;
}

ItemNumber WorldBuilder::add(std::uint32_t shape, std::int32_t x, std::int32_t y, std::int32_t z,
                             bool on_map) {
  StoredItem s;
  s.shape = shape;
  s.x = x;
  s.y = y;
  s.z = z;
  return add(s, on_map);
}

ItemNumber WorldBuilder::add(const StoredItem& stored, bool on_map) {
  const auto n = world::add_item(world_, data(), stored, on_map);
  if (!n) throw std::logic_error("no free item number");
  return *n;
}

// `to` is exclusive: floor(s, 0, 2) adds four items, at 0 and 64 on each axis, and from >= to adds
// none.
void WorldBuilder::floor(std::uint32_t shape, std::int32_t from, std::int32_t to) {
  for (std::int32_t x = from; x < to; ++x) {
    for (std::int32_t y = from; y < to; ++y) add(shape, x * 64, y * 64, 0);
  }
}

ItemNumber WorldBuilder::npc(ItemNumber slot, std::uint32_t shape, std::int32_t x, std::int32_t y,
                             std::int32_t z) {
  StoredItem s;
  s.shape = shape;
  s.x = x;
  s.y = y;
  s.z = z;
  // The slot goes into the record as well as being the item number, unlike add(), which takes
  // whichever number is free.
  s.npc = slot;
  world::insert_item(world_, data(), s, slot, true);
  return slot;
}

ItemNumber WorldBuilder::put(ItemNumber container, std::uint32_t shape, std::uint16_t quality) {
  StoredItem s;
  s.shape = shape;
  s.quality = quality;
  return put(container, s);
}

ItemNumber WorldBuilder::put(ItemNumber container, const StoredItem& stored) {
  const auto n = world::create_item(world_, data(), stored, container);
  if (!n) throw std::logic_error("no free item number");
  return *n;
}

// Looks the number up without adding anything; a number that maps to no item throws instead of
// indexing the world with kNone.
const Item& WorldBuilder::item(ItemNumber n) const {
  const std::uint32_t index = world_.number_map().raw(n);
  if (index == NumberMap::kNone) throw std::logic_error("no such item");
  return world_.item(index);
}

}  // namespace support
