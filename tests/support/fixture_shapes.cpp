// The fixture game's pictures. Shape numbers of STATIC/TQSHAPES.FLX and their
// type flags (flag bits as in ShapeInfo::flags; sizes x, y in 32-unit cells,
// z in 8-unit steps):
//
//    0 marker       1x1 frame, no properties
//    1 floor        flat (z 0) 4x4, flag 3 (walkable); frame 1 is 300 wide
//                   with a gap of more than 255 columns; frame 2 is the
//                   tile as it lies on the ground, a diamond
//    2 avatar       16 frames, solid (flag 1), 1x1x5, weight 0
//    3 npc          16 frames, solid, 1x1x5
//    4 wall         solid, 1x4x5, drawn as its box; frame 1 is frame 0
//                   mirrored (hotspot too)
//    5 roof         flags 0, 4 and 10, 4x4x1
//    6 chest        container (family 6), solid, 1x1x2, weight 20, volume 40
//    7 bag          container (family 6), not solid, weight 2, volume 20
//    8 coins        quantity (family 2), 4 frames by amount, weight 1
//    9 arrows       quantity (family 9), 2 frames
//   10 glob egg     family 3
//   11 monster egg  family 4
//   12 torch        translucent (flag 11), pixels 8-14, animates (kind 1,
//                   period 2), 4 frames
//   13 window       translucent glass, solid, 1x2x4
//   14 sword        body slot 1, weight 5
//   15 armour       body slot 2, weight 15
//   16 table        solid surface (flags 1, 2), 2x2x3
//   17 fountain     always animates (kind 5, period 3), 3 frames
//   18 signpost     asymmetric, hotspot off centre, 2 frames (mirrored)
//   19 door         solid, 1x3x5, frames closed and open
//   20 barrel       container (family 6), solid, 1x1x3
//   21 key          weight 1, volume 1
//   22 stairs       solid walkable ground (flags 1, 3), 2x2x2
//   23 powder keg   solid, explosive (type word bit 45)
//   24 cobweb       flag 12: ignored by collision unless solid
//   25 broken       an entry that fails to decode: an empty shape
//   26 absent       no entry: an empty shape
//   27 teleport egg family 8: frame 0 a teleporter, frame 1 a destination
//
// Fonts (STATIC/TQFONTS.FLX): 0 small, 1 large, 2 absent; glyphs 32 to 126.
// Gumps (STATIC/TQGUMPS.FLX): 0 backpack window, 1 panel, 2 button (2 frames),
// 6 an open book, 19 a scroll.
// Cursors (STATIC/TQMOUSE.SHP): 8 frames of 15x15 with differing hotspots.
#include "tests/support/fixture_shapes.hpp"

#include "tests/support/flex_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace support {

namespace fs = std::filesystem;

namespace {

// Pixels from a base colour and a pattern that varies with the frame; the
// corners are cut away, a few rows are one colour (fill runs) and a middle
// stripe is transparent (skips).
FramePicture blob(std::uint32_t w, std::uint32_t h, std::uint8_t base, std::uint32_t frame) {
  FramePicture p = FramePicture::blank(w, h);
  p.x_offset = static_cast<std::int16_t>(w / 2);
  p.y_offset = static_cast<std::int16_t>(h - 1);
  const std::int64_t cx = w, cy = h;  // doubled centre
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::int64_t dx = 2 * std::int64_t{x} + 1 - cx, dy = 2 * std::int64_t{y} + 1 - cy;
      if (dx * dx * cy * cy + dy * dy * cx * cx > cx * cx * cy * cy) continue;
      if (h > 6 && y == h / 2 && x > w / 3 && x < 2 * w / 3) continue;
      const std::uint32_t shade = y % 4 == 1 ? 0 : (x / 2 + y + frame) % 8;
      p.set(x, y, static_cast<std::uint8_t>(base + shade));
    }
  }
  return p;
}

FramePicture mirrored(const FramePicture& in) {
  FramePicture out = in;
  for (std::uint32_t y = 0; y < in.height; ++y) {
    for (std::uint32_t x = 0; x < in.width; ++x) {
      const std::size_t from = std::size_t{y} * in.width + (in.width - 1 - x);
      out.pixels[std::size_t{y} * in.width + x] = in.pixels[from];
      out.mask[std::size_t{y} * in.width + x] = in.mask[from];
    }
  }
  out.x_offset = static_cast<std::int16_t>(in.width - 1 - in.x_offset);
  return out;
}

// Replaces every fourth drawn pixel by a translucent value 8 to 14.
FramePicture with_translucency(FramePicture p, std::uint32_t frame) {
  for (std::size_t i = 0; i < p.pixels.size(); ++i) {
    if (p.mask[i] != 0 && (i + frame) % 4 == 0)
      p.pixels[i] = static_cast<std::uint8_t>(8 + (i / 4 + frame) % 7);
  }
  return p;
}

Compression compression_of(std::uint32_t frame) {
  return frame % 2 == 0 ? Compression::Runs : Compression::Literal;
}

Bytes blob_shape(std::uint32_t frames, std::uint32_t w, std::uint32_t h, std::uint8_t base) {
  ShapeWriter s;
  for (std::uint32_t f = 0; f < frames; ++f) s.add(blob(w + f % 3, h, base, f), compression_of(f));
  return s.build();
}

// Ground offsets (dx, dy) in world units from the near corner of a box
// (its largest x and y) of the screen pixel (sx, sy) at height z.
struct Ground {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
};
Ground ground_at(std::int32_t sx, std::int32_t sy, std::int32_t z) {
  return {2 * sx + 4 * (sy + z), 4 * (sy + z) - 2 * sx};
}

// A floor tile of 4 x 4 cells as it lies on the ground: a diamond of two
// shades in 32-unit squares, with darker seams.
FramePicture floor_tile() {
  FramePicture p = FramePicture::blank(64, 33);
  p.x_offset = 32;
  p.y_offset = 32;
  for (std::int32_t j = 0; j < 33; ++j) {
    for (std::int32_t i = 0; i < 64; ++i) {
      const Ground g = ground_at(i - 32, j - 32, 0);
      if (g.dx < -128 || g.dx > 0 || g.dy < -128 || g.dy > 0) continue;
      const bool seam = g.dx > -4 || g.dy > -4 || g.dx < -124 || g.dy < -124;
      const bool dark = ((-g.dx) / 32 + (-g.dy) / 32) % 2 == 1;
      const std::uint8_t value = seam ? 0x17 : (dark ? 0x1A : 0x1C);
      p.set(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), value);
    }
  }
  return p;
}

Bytes floor_shape() {
  ShapeWriter s;
  s.add(FramePicture::solid(64, 32, 40));
  FramePicture wide = blob(300, 20, 48, 1);
  for (std::uint32_t y = 0; y < wide.height; ++y) {
    for (std::uint32_t x = 10; x < 290; ++x) wide.clear(x, y);
  }
  s.add(wide, Compression::Runs);
  s.add(floor_tile(), Compression::Runs);
  return s.build();
}

// The wall's box, 32 x 128 x 40 units: its top, its long face along y and
// its short face along x, with a line of mortar every 10 units of height.
FramePicture wall_box() {
  FramePicture p = FramePicture::blank(41, 61);
  p.x_offset = 8;
  p.y_offset = 60;
  for (std::int32_t j = 0; j < 61; ++j) {
    for (std::int32_t i = 0; i < 41; ++i) {
      const std::int32_t sx = i - 8, sy = j - 60;
      const Ground top = ground_at(sx, sy, 40);
      const std::int32_t long_z2 = -2 * sy - sx, short_z2 = sx - 2 * sy;  // twice the height
      std::uint8_t value = 0;
      if (top.dx >= -32 && top.dx <= 0 && top.dy >= -128 && top.dy <= 0) {
        value = 0xAE;
      } else if (-4 * sx >= -128 && sx >= 0 && long_z2 >= 0 && long_z2 <= 80) {
        value = long_z2 % 20 < 2 ? 0x94 : 0x9A;
      } else if (4 * sx >= -32 && sx <= 0 && short_z2 >= 0 && short_z2 <= 80) {
        value = short_z2 % 20 < 2 ? 0x92 : 0x96;
      } else {
        continue;
      }
      p.set(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), value);
    }
  }
  return p;
}

Bytes wall_shape() {
  const FramePicture p = wall_box();
  ShapeWriter s;
  s.add(p, Compression::Runs);
  s.add(mirrored(p), Compression::Literal);
  return s.build();
}

Bytes mirrored_pair(std::uint32_t w, std::uint32_t h, std::uint8_t base, std::int16_t x_offset) {
  FramePicture p = blob(w, h, base, 0);
  for (std::uint32_t y = 0; y < h / 3; ++y) {
    for (std::uint32_t x = w / 2; x < w; ++x) p.clear(x, y);  // a notch on one side only
  }
  p.x_offset = x_offset;
  ShapeWriter s;
  s.add(p, Compression::Runs);
  s.add(mirrored(p), Compression::Literal);
  return s.build();
}

Bytes translucent_shape(std::uint32_t frames, std::uint32_t w, std::uint32_t h, std::uint8_t base) {
  ShapeWriter s;
  for (std::uint32_t f = 0; f < frames; ++f)
    s.add(with_translucency(blob(w, h, base, f), f), compression_of(f));
  return s.build();
}

Bytes broken_shape() {
  // The row table value of the last row points back into the table.
  Bytes frame = raw_frame(1, 4, 2, {Bytes{4}, Bytes{4}});
  frame[10 + 2] = 1;
  frame[10 + 3] = 0;
  ShapeWriter s;
  s.add_encoded(std::move(frame));
  return s.build();
}

}  // namespace

std::vector<TypeFlagRecord> fixture_typeflags() {
  namespace f = shapeflag;
  namespace n = fixture_shape;
  struct Row {
    std::uint32_t shape;
    std::uint16_t flags;
    std::uint8_t family, x, y, z, weight, volume, body_slot, anim_kind, anim_period, extra;
  };
  const Row rows[] = {
      {n::kFloor, f::kSurfaceB, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0},
      {n::kAvatar, f::kSolid, 0, 1, 1, 5, 0, 0, 0, 0, 0, 0},
      {n::kNpc, f::kSolid, 0, 1, 1, 5, 0, 0, 0, 0, 0, 0},
      {n::kWall, f::kSolid, 0, 1, 4, 5, 0, 0, 0, 0, 0, 0},
      {n::kRoof, f::kRoofMap | f::kBit4 | f::kRoof, 0, 4, 4, 1, 0, 0, 0, 0, 0, 0},
      {n::kChest, f::kSolid, family::kContainer, 1, 1, 2, 20, 40, 0, 0, 0, 0},
      {n::kBag, 0, family::kContainer, 1, 1, 1, 2, 20, 0, 0, 0, 0},
      {n::kCoins, 0, family::kQuantity, 1, 1, 0, 1, 1, 0, 0, 0, 0},
      {n::kArrows, 0, family::kQuantityB, 1, 1, 0, 1, 1, 0, 0, 0, 0},
      {n::kGlobEgg, 0, family::kGlobEgg, 1, 1, 0, 0, 0, 0, 0, 0, 0},
      {n::kMonsterEgg, 0, 4, 1, 1, 0, 0, 0, 0, 0, 0, 0},
      {n::kTorch, f::kTranslucent, 0, 1, 1, 2, 0, 0, 0, 1, 2, 0},
      {n::kWindow, f::kSolid | f::kTranslucent, 0, 1, 2, 4, 0, 0, 0, 0, 0, 0},
      {n::kSword, 0, 0, 1, 1, 0, 5, 3, 1, 0, 0, 0},
      {n::kArmour, 0, 0, 1, 1, 1, 15, 10, 2, 0, 0, 0},
      {n::kTable, f::kSolid | f::kSurfaceA, 0, 2, 2, 3, 0, 0, 0, 0, 0, 0},
      {n::kFountain, f::kSolid, 0, 2, 2, 2, 0, 0, 0, 5, 3, 0},
      {n::kSignpost, f::kSolid, 0, 1, 1, 4, 0, 0, 0, 0, 0, 0},
      {n::kDoor, f::kSolid, 0, 1, 3, 5, 0, 0, 0, 0, 0, 0},
      {n::kBarrel, f::kSolid, family::kContainer, 1, 1, 3, 10, 30, 0, 0, 0, 0},
      {n::kKey, 0, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0},
      {n::kStairs, f::kSolid | f::kSurfaceB, 0, 2, 2, 2, 0, 0, 0, 0, 0, 0},
      {n::kPowderKeg, f::kSolid, 0, 1, 1, 2, 0, 0, 0, 0, 0, kTypeBit45},
      {n::kCobweb, f::kIgnoredUnlessSolid, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0},
      {n::kTeleportEgg, 0, 8, 1, 1, 0, 0, 0, 0, 0, 0, 0},
  };
  std::vector<TypeFlagRecord> records(n::kCount);
  for (const Row& r : rows) {
    ShapeInfo& s = records[r.shape].info;
    s.flags = r.flags;
    s.family = r.family;
    s.x_size = r.x;
    s.y_size = r.y;
    s.z_size = r.z;
    s.weight = r.weight;
    s.volume = r.volume;
    s.body_slot = r.body_slot;
    s.anim_kind = r.anim_kind;
    s.anim_period = r.anim_period;
    records[r.shape].extra_byte5_bits = r.extra;
  }
  return records;
}

Bytes fixture_shape_archive() {
  namespace n = fixture_shape;
  FlexWriter flex;
  flex.set(n::kMarker, blob_shape(1, 1, 1, 248));
  flex.set(n::kFloor, floor_shape());
  flex.set(n::kAvatar, blob_shape(16, 16, 40, 64));
  flex.set(n::kNpc, blob_shape(16, 15, 38, 72));
  flex.set(n::kWall, wall_shape());
  flex.set(n::kRoof, blob_shape(1, 128, 64, 88));
  flex.set(n::kChest, blob_shape(2, 24, 18, 96));
  flex.set(n::kBag, blob_shape(1, 12, 14, 104));
  flex.set(n::kCoins, blob_shape(4, 8, 6, 112));
  flex.set(n::kArrows, blob_shape(2, 14, 5, 120));
  flex.set(n::kGlobEgg, blob_shape(1, 10, 10, 128));
  flex.set(n::kMonsterEgg, blob_shape(1, 10, 10, 136));
  flex.set(n::kTorch, translucent_shape(4, 8, 20, 144));
  flex.set(n::kWindow, translucent_shape(1, 20, 30, 152));
  flex.set(n::kSword, blob_shape(2, 6, 24, 160));
  flex.set(n::kArmour, blob_shape(1, 16, 20, 168));
  flex.set(n::kTable, blob_shape(1, 40, 26, 176));
  flex.set(n::kFountain, blob_shape(3, 40, 36, 184));
  flex.set(n::kSignpost, mirrored_pair(18, 30, 192, 3));
  flex.set(n::kDoor, blob_shape(2, 26, 50, 200));
  flex.set(n::kBarrel, blob_shape(1, 16, 22, 208));
  flex.set(n::kKey, blob_shape(1, 7, 3, 216));
  flex.set(n::kStairs, blob_shape(2, 40, 30, 224));
  flex.set(n::kPowderKeg, blob_shape(1, 16, 20, 232));
  flex.set(n::kCobweb, translucent_shape(1, 20, 20, 240));
  flex.set(n::kBroken, broken_shape());
  flex.add_absent();
  flex.set(n::kTeleportEgg, blob_shape(2, 10, 10, 136));
  return flex.build();
}

Bytes fixture_palette_file() { return palette_file(fixture_colours()); }

Bytes fixture_transforms_file() {
  Bytes table(256);
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = static_cast<std::uint8_t>(i < 16 ? i : (i & 0xF0) + 1);
  return transforms_file(table, {{{20, 20, 20, 25},
                                  {5, 5, 5, 35},
                                  {47, 48, 26, 23},
                                  {63, 63, 63, 20},
                                  {63, 20, 20, 36},
                                  {15, 15, 63, 53},
                                  {0, 0, 30, 33}}});
}

}  // namespace support
