/*
 * Writes a synthetic game folder of full size: static archives, saved-game data and an executable
 * with a weapon table. Everything is drawn from generators with fixed seeds, so repeated runs of
 * one build give the same bytes. The pieces agree by number: the type flags, maps and item cache
 * share the shape ranges below, and glob eggs pick from the globs written beside them.
 * write_full_game passes a single generator through several builders, so adding, removing or
 * reordering a draw changes what follows it.
 */
#include "tests/support/full_game.hpp"

#include <algorithm>

#include "tests/support/anim_writer.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/map_writer.hpp"
#include "tests/support/objcache_writer.hpp"
#include "tests/support/palette_writer.hpp"
#include "tests/support/shape_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/typeflag_writer.hpp"

namespace support {

namespace fs = std::filesystem;
using namespace full_game;

namespace {

constexpr std::uint16_t kTypeRecords = 2048;
// Shapes below 64 are containers, 64 and 65 glob eggs, 66 to 99 animate.
constexpr std::uint16_t kContainers = 64;
constexpr std::uint16_t kGlobEgg = 64;
constexpr std::uint16_t kFirstPlain = 66;
constexpr std::uint16_t kLastAnimated = 99;
// The NPC shapes are 66 to 85, at the start of the plain range and inside the animated one.
constexpr std::uint16_t kNpcShapes = 20;

// These keep only the low bits, so a raw 32-bit draw can be passed straight in and sums wrap:
// u8(257) is 1.
std::uint16_t u16(std::uint64_t v) { return static_cast<std::uint16_t>(v); }
std::uint8_t u8(std::uint64_t v) { return static_cast<std::uint8_t>(v); }

// A frame like the game's: an outline with transparent surroundings, spans
// of one colour between stretches of varied pixels, and a few holes.
FramePicture synthetic_frame(std::mt19937& rng) {
  std::uniform_int_distribution<std::uint32_t> side(10, 64), span(1, 24), colour(0, 255);
  // Drawn in its own statement because C++ leaves the evaluation order of arguments open; two
  // draws inside one call could swap width and height between compilers.
  const std::uint32_t width = side(rng);
  FramePicture p = FramePicture::blank(width, side(rng));
  p.x_offset = static_cast<std::int16_t>(p.width / 2);
  p.y_offset = static_cast<std::int16_t>(p.height - 1);
  for (std::uint32_t y = 0; y < p.height; ++y) {
    // The inset is at most a third of the width and is applied at both ends, so each row keeps a
    // middle stretch. For width 30 the remainder is taken by 11, giving 0 to 10.
    const std::uint32_t inset = (y * 7 + rng() % 5) % (p.width / 3 + 1);
    std::uint32_t x = inset;
    while (x + inset < p.width) {
      const bool fill = rng() % 4 != 0;
      // Three times in four this is a run of up to 24 pixels in one colour, otherwise 1 to 6
      // pixels that step through four neighbouring values. The loop condition keeps the remaining
      // room above zero, so x always advances.
      const std::uint32_t n =
          std::min<std::uint32_t>(fill ? span(rng) : 1 + rng() % 6, p.width - inset - x);
      const std::uint8_t base = u8(colour(rng));
      for (std::uint32_t k = 0; k < n; ++k) p.set(x + k, y, fill ? base : u8(base + k % 4));
      x += n;
      // About one stretch in twelve is followed by a hole of 1 to 24 untouched pixels. This may
      // carry x past the right inset, which simply ends the row.
      if (rng() % 12 == 0) x += span(rng);
    }
  }
  return p;
}

// Scenery of every size and height with a mix of solid, walkable, roof and
// other flags; the NPCs' shapes are 1 x 1 x 5 and solid.
Bytes typeflags() {
  // A generator of its own keeps the flags independent of the draws made for the other files.
  std::mt19937 rng(2048);
  std::vector<TypeFlagRecord> records(kTypeRecords);
  for (std::uint16_t s = 0; s < kContainers; ++s) records[s].info.family = 6;
  records[kGlobEgg].info.family = records[kGlobEgg + 1].info.family = 3;
  for (std::uint16_t s = kFirstPlain; s <= kLastAnimated; ++s)
    records[s].info.anim_kind = s % 2 ? 1 : 5;
  for (std::uint16_t s = 0; s < kTypeRecords; ++s) {
    ShapeInfo& info = records[s].info;
    info.x_size = info.y_size = u8(1 + s % 4);
    // Containers and glob eggs get a footprint only and draw no random flags or height.
    if (s < kFirstPlain) continue;
    // The mask lets through bits 0 to 4 and 8 to 13; the other bits stay clear.
    info.flags = u16(rng() & 0x3F1F);
    info.z_size = u8(rng() % 8);
  }
  // Has to follow the loop above, which gives these shapes random flags and heights too. Their
  // animation kind is left as set.
  for (std::uint16_t s = kFirstPlain; s < kFirstPlain + kNpcShapes; ++s) {
    records[s].info.x_size = records[s].info.y_size = 1;
    records[s].info.z_size = 5;
    records[s].info.flags = shapeflag::kSolid;
  }
  return typeflag_file(records);
}

Bytes globs(std::mt19937& rng) {
  FlexWriter flex;
  for (std::size_t g = 0; g < kGlobs; ++g) {
    // Between 1 and 20 members, so no glob is empty.
    std::vector<GlobSpec> members(1 + rng() % 20);
    for (GlobSpec& m : members)
      m = {u8(rng()), u8(rng()), u8(rng() % 8), u16(100 + rng() % 900), 0};
    flex.add(glob_entry(members));
  }
  return flex.build();
}

// The remainder goes to the first maps, one record each, so the parts add up to total: 10 records
// over 4 maps would be 3, 3, 2 and 2.
Bytes map_archive(std::mt19937& rng, std::size_t total) {
  FlexWriter flex;
  for (std::size_t m = 0; m < kMaps; ++m)
    flex.add(full_map_entry(rng, total / kMaps + (m < total % kMaps)));
  return flex.build();
}

// Map 0's items in the cache: 8,000 lying in the world on the block chains,
// 900 inside them, every NPC slot placed on some map, the Avatar on map 0.
Bytes item_cache(std::mt19937& rng) {
  ObjectCacheWriter w;
  std::uniform_int_distribution<int> coord(2, 16383);
  for (std::size_t n = 1; n < 256; ++n) {
    // The shape stays within 66 to 85, which typeflags() makes solid and 1 x 1 x 5. Slot 1 is
    // forced onto map 0; the others cycle through maps 0 to 7.
    w.slot(n, {u16(coord(rng)), u16(coord(rng)), 0, u16(kFirstPlain + n % kNpcShapes), 0, 0, 0, 0,
               u8(n == 1 ? 0 : n % 8), 0});
  }
  std::size_t slot = 256;
  for (; slot < 8256; ++slot) {
    const auto x = u16(coord(rng)), y = u16(coord(rng));
    w.world(slot, x, y, u8(rng() % 16), u16(rng() % 1000), u8(rng() % 4));
    // Shifting by 9 divides by 512, so the highest coordinate, 16383, falls in block 31. The
    // item's slot is chained to the block that holds its position.
    w.push_block(x >> 9, y >> 9, slot);
  }
  for (std::size_t k = 0; k < 900; ++k, ++slot) {
    // The container number is drawn from 256 to 8255, exactly the slots filled by the loop above,
    // so it always names an item lying in the world.
    w.contained(slot, u16(256 + rng() % 8000), u8(rng()), u8(rng()),
                u16(kFirstPlain + rng() % 900));
  }
  // At this point slot is 9156, one past the last contained item.
  w.index_word(16394, 959).index_word(16398, u16(slot)).index_word(16402, 9215);
  return w.archive();
}

Bytes anim_table() {
  AnimWriter w;
  // Starts at 1, so shape 0 gets no actions.
  for (std::uint32_t shape = 1; shape < 400; ++shape) {
    w.action(shape, 0, simple_action(1));
    w.action(shape, 1, simple_action(8, 0, 0x0001, 1));
  }
  w.shape_words(2048);
  return w.build();
}

Bytes overlays() {
  FlexWriter flex;
  for (std::size_t a = 0; a < 64; ++a) {
    // Entry 1 holds 512 records, the others 64 each.
    std::vector<OverlaySpec> records(8 * 8 * (a == 1 ? 8 : 1));
    for (std::size_t i = 0; i < records.size(); ++i) records[i] = {1, -2, u16(i % 7)};
    flex.add(overlay_entry(records));
  }
  return flex.build();
}

Bytes executable() {
  std::vector<WeaponSpec> weapons;
  for (std::uint16_t i = 0; i < 60; ++i)
    weapons.push_back({u16(500 + i), u8(i % 5), 4, 2, 1, 1, 0, 1, 0});
  return weapon_exe(700000, {250, 251}, weapons, 300000);
}

}  // namespace

Bytes full_shape_archive(std::uint32_t seed) {
  std::mt19937 rng(seed);
  FlexWriter flex;
  for (std::size_t s = 0; s < kShapes; ++s) {
    ShapeWriter shape;
    for (std::size_t f = 0; f < kFramesPerShape; ++f) {
      // Every fourth frame is stored literally and the rest as runs, so a reader of the archive
      // meets both encodings in each shape that has at least four frames.
      shape.add(synthetic_frame(rng), f % 4 == 3 ? Compression::Literal : Compression::Runs);
    }
    flex.add(shape.build());
  }
  return flex.build();
}

// Writes exactly the requested number of records: about 1 in 100 draws gives a glob egg, 9 in 100
// a container group and the rest a plain item.
Bytes full_map_entry(std::mt19937& rng, std::size_t records) {
  std::uniform_int_distribution<int> kind(0, 99), coord(2, 16383), plain(kFirstPlain, 1023);
  MapEntryWriter w;
  std::size_t written = 0;
  while (written < records) {
    const int k = kind(rng);
    const auto x = u16(coord(rng)), y = u16(coord(rng));
    if (k == 0) {
      // The last value stays below kGlobs, the number of entries that globs() writes.
      w.item(x, y, 0, u16(kGlobEgg + rng() % 2), 0, u16(rng() % kGlobs));
      // A container group counts as four records. With fewer than four left, the draw falls
      // through to a plain item, so the total is never overshot.
      ++written;
    } else if (k < 10 && written + 4 <= records) {
      w.item(x, y, 0, u16(rng() % kContainers));
      w.inside(1, 3, 3, u16(rng() % kContainers)).inside(2, 1, 1, u16(plain(rng)));
      w.inside(1, 5, 5, u16(plain(rng)));
      written += 4;
    } else {
      w.item(x, y, u8(rng() % 16), u16(plain(rng)));
      ++written;
    }
  }
  return w.bytes();
}

void write_full_game(const fs::path& folder) {
  // Shared by the globs, both map archives and the item cache, in that order. The shapes and type
  // flags use their own seeds and are unaffected by it.
  std::mt19937 rng(1103);
  const fs::path statics = folder / "STATIC";
  write_file(statics / "TQPAL.PAL", palette_file(fixture_colours()));
  write_file(statics / "XFORMPAL.DAT", transforms_file(Bytes(256, 1), {}));
  write_file(statics / "TQSHAPES.FLX", full_shape_archive(20240601));
  write_file(statics / "TYPEFLAG.DAT", typeflags());
  write_file(statics / "GLOB.FLX", globs(rng));
  write_file(statics / "FIXED.DAT", map_archive(rng, kFixedRecords));
  write_file(statics / "ANIM.DAT", anim_table());
  write_file(statics / "WPNOVLAY.DAT", overlays());
  const fs::path gamedat = folder / "GAMEDAT";
  write_file(gamedat / "NONFIXED.DAT", map_archive(rng, kFixedRecords / 10));
  write_file(gamedat / "ITEMCACH.DAT", item_cache(rng));
  NpcDataWriter npcs(256);
  // Covers the same numbers, 1 to 255, that item_cache() places in the world.
  for (std::size_t n = 1; n < 256; ++n) npcs.npc(n, NpcSpec{});
  write_file(gamedat / "NPCDATA.DAT", npcs.archive());
  write_file(gamedat / "FLAG.DAT", Bytes(4096, 0));
  Bytes avatar(38, 0);
  // Copies six letters without a terminator; the zero fill of the buffer supplies the bytes after
  // the name.
  std::copy_n("Avatar", 6, avatar.begin() + 6);
  write_file(gamedat / "AVATAR.DAT", avatar);
  write_file(folder / "TQ.EXE", executable());
}

}  // namespace support
