/*
 * Builds an item from its stored record and its shape's information, turning sizes into a box and
 * flag bits into single bytes.
 */
#include "tqengine/src/world/item.hpp"

#include "tqengine/src/world/data.hpp"

namespace world {

namespace {

std::uint8_t bit(std::uint16_t flags, unsigned n) {
  return static_cast<std::uint8_t>((flags >> n) & 1u);
}

}  // namespace

Item make_item(const WorldData& data, const StoredItem& s) {
  const ShapeInfo& info = data.info(s.shape);
  const std::int32_t xs = info.x_size * 32;
  const std::int32_t ys = info.y_size * 32;
  const std::int32_t zs = info.z_size * 8;

  Item item;
  item.stored = s;
  item.animated = data.animates(s.shape) ? 1 : 0;
  // A still shape is judged by its stored frame alone.
  const bool drawn =
      item.animated ? data.any_frame_drawn(s.shape) : data.frame_drawn(s.shape, s.frame);
  item.drawable = drawn ? 1 : 0;

  // A mirrored item lies with its x and y sizes exchanged.
  const bool mirrored = (s.flags & itemflag::kMirrored) != 0;
  const std::int32_t x_extent = mirrored ? ys : xs;
  // Extents are subtracted because the stored x is the greatest. Sizes of 2 by 1 at x 1000 give x0
  // 936, or 968 when mirrored.
  item.x0 = world::wrapping_add(s.x, -x_extent);
  item.y0 = world::wrapping_add(s.y, -(mirrored ? xs : ys));
  item.z1 = world::wrapping_add(s.z, zs);
  // Needs a square footprint of at least 4 size units, since 4 * 32 is 128.
  item.big = (x_extent > 127 && xs == ys) ? 1 : 0;

  item.flat = zs == 0 ? 1 : 0;
  item.walkable = bit(info.flags, 3);
  item.roof = bit(info.flags, 10);
  item.cut_visible = bit(info.flags, 8);
  item.solid = bit(info.flags, 1);
  item.covers = bit(info.flags, 4);
  item.translucent = bit(info.flags, 11);
  item.order_flag = bit(info.flags, 13);
  item.solid_only = bit(info.flags, 12);
  item.family = info.family;
  item.egg = family::is_egg(info.family) ? 1 : 0;
  item.actor = s.npc != 0 ? 1 : 0;
  // The fixed class is not chosen here; load_map sets it afterwards on items from the fixed list.
  item.holder_class = s.npc != 0 ? holderclass::kNpc : holderclass::kNonFixed;
  return item;
}

}  // namespace world
