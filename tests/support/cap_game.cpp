#include "tests/support/cap_game.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/support/flex_writer.hpp"
#include "tests/support/map_writer.hpp"
#include "tests/support/objcache_writer.hpp"
#include "tests/support/palette_writer.hpp"
#include "tests/support/shape_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/typeflag_writer.hpp"
#include "tests/support/usecode_writer.hpp"

namespace support {

namespace fs = std::filesystem;
using namespace cap_game;

namespace {

constexpr std::uint16_t kShapes = 6;
constexpr std::size_t kBlockSide = 512;
constexpr std::size_t kGridSide = 64;
// Blocks are written in a scattered order, so that the containers whose
// contents find no number lie near the Avatar as well as far from it.
constexpr std::size_t kBlockStride = 1103;
constexpr std::size_t kEggEvery = kBlocks / kGlobEggs;

std::uint16_t u16(std::size_t v) { return static_cast<std::uint16_t>(v); }
std::uint8_t u8(std::size_t v) { return static_cast<std::uint8_t>(v); }

Bytes shapes() {
  FlexWriter flex;
  for (std::uint16_t s = 0; s < kShapes; ++s) {
    ShapeWriter shape;
    shape.add(FramePicture::solid(4, 4, u8(16 + s)));
    shape.add(FramePicture::solid(4, 4, u8(32 + s)));
    flex.add(shape.build());
  }
  return flex.build();
}

Bytes typeflags() {
  std::vector<TypeFlagRecord> records(kShapes);
  for (TypeFlagRecord& r : records) r.info.x_size = r.info.y_size = r.info.z_size = 1;
  records[kContainerShape].info.family = family::kContainer;
  records[kGlobEggShape].info.family = family::kGlobEgg;
  records[kNpcShape].info.z_size = 5;
  records[kNpcShape].info.flags = shapeflag::kSolid;
  return typeflag_file(records);
}

Bytes globs() {
  std::vector<GlobSpec> members(kGlobMembers);
  for (std::size_t i = 0; i < members.size(); ++i)
    members[i] = {u8(i % 16 * 15 + 7), u8(i / 16 * 15 + 7), 0, kMemberShape, u8(i % 2)};
  FlexWriter flex;
  flex.add(glob_entry(members));
  return flex.build();
}

std::int32_t blocks_from_avatar(std::size_t b) {
  const std::int32_t bx = static_cast<std::int32_t>(b / kGridSide);
  const std::int32_t by = static_cast<std::int32_t>(b % kGridSide);
  return std::max(std::abs(bx - kAvatarX / static_cast<std::int32_t>(kBlockSide)),
                  std::abs(by - kAvatarY / static_cast<std::int32_t>(kBlockSide)));
}

// Ten plain items (more near the Avatar in the dense layout) and a
// container of three in every block, a glob egg in every hundred-and-second.
Bytes map_entry(const CapLayout& layout) {
  MapEntryWriter w;
  for (std::size_t p = 0; p < kBlocks; ++p) {
    const std::size_t b = p * kBlockStride % kBlocks;
    const std::size_t x = b / kGridSide * kBlockSide, y = b % kGridSide * kBlockSide;
    if (layout.dense && blocks_from_avatar(b) <= kDenseRadius) {
      for (std::size_t i = 0; i < kDensePlain; ++i)
        w.item(u16(x + 10 + i % 8 * 55), u16(y + 20 + i / 8 * 90), 0, kPlainShape, u8(i % 2));
    } else if (layout.over) {
      for (std::size_t i = 0; i < kOverPlain / 2; ++i)
        w.item(u16(x + 20 + i * 55), u16(y + 40), 0, kPlainShape, u8(i % 2));
    } else {
      for (std::size_t i = 0; i < kPlainPerBlock; ++i)
        w.item(u16(x + 40 + i * 40), u16(y + 40 + i % 3 * 120), 0, kPlainShape, u8(i % 2));
    }
    w.item(u16(x + 460), u16(y + 460), 0, kContainerShape);
    for (std::size_t k = 0; k < kHeldPerContainer; ++k)
      w.inside(1, u8(10 + k * 20), u8(10), kPlainShape, u8(k % 2), u16(k));
    if (!layout.over && p % kEggEvery == 0 && p / kEggEvery < kGlobEggs)
      w.item(u16(x + 256), u16(y + 256), 0, kGlobEggShape);
  }
  // The second half of each block's plain items after every block's first:
  // the records past the numbers lie in blocks whose other items are made.
  for (std::size_t p = 0; layout.over && p < kBlocks; ++p) {
    const std::size_t b = p * kBlockStride % kBlocks;
    const std::size_t x = b / kGridSide * kBlockSide, y = b % kGridSide * kBlockSide;
    // The first a twin of the block's first item: the same record twice.
    for (std::size_t i = 0; i < kOverPlain / 2; ++i)
      w.item(u16(x + 20 + i * 55), u16(y + (i == 0 ? 40 : 240)), 0, kPlainShape, u8(i % 2));
  }
  return w.bytes();
}

void nonfixed_item(MapEntryWriter& w, std::size_t k, std::size_t x, std::size_t y) {
  if (k % 5 != 0) {
    w.item(u16(x), u16(y), 0, kPlainShape, 1, u16(k));
    return;
  }
  w.item(u16(x), u16(y), 0, kContainerShape, 0, u16(k));
  w.inside(1, 4, 4, kPlainShape).inside(1, 8, 8, kPlainShape, 1);
}

Bytes nonfixed_entry(const CapLayout& layout) {
  MapEntryWriter w;
  if (layout.dense) {
    // Four to a block, over the square of blocks around the Avatar's.
    const std::int32_t side = 2 * kDenseNonFixedRadius + 1;
    const std::int32_t ax = kAvatarX / static_cast<std::int32_t>(kBlockSide);
    const std::int32_t ay = kAvatarY / static_cast<std::int32_t>(kBlockSide);
    for (std::size_t k = 0; k < kDenseNonFixed; ++k) {
      const std::int32_t cell = static_cast<std::int32_t>(k / 4 % std::size_t(side * side));
      const std::size_t x = std::size_t(ax - kDenseNonFixedRadius + cell / side) * kBlockSide;
      const std::size_t y = std::size_t(ay - kDenseNonFixedRadius + cell % side) * kBlockSide;
      nonfixed_item(w, k, x + 100 + k % 4 * 30, y + 300);
    }
    return w.bytes();
  }
  for (std::size_t k = 0; k < kNonFixed; ++k) {
    const std::size_t b = (k * 41 + 7) % kBlocks;
    const std::size_t x = b / kGridSide * kBlockSide, y = b % kGridSide * kBlockSide;
    nonfixed_item(w, k, x + 100, y + 300);
  }
  return w.bytes();
}

Bytes map_archive(ByteView entry) {
  FlexWriter flex;
  flex.set(kMap, entry);
  return flex.build();
}

// The NPCs on map 3, none in the blocks' items' places, and the Avatar's
// bag; no block is cached.
Bytes item_cache(const CapLayout& layout) {
  ObjectCacheWriter w;
  for (std::size_t n = 1; n <= kNpcs; ++n) {
    const std::size_t x = n == 1 ? kAvatarX : (n * 7 % kGridSide) * kBlockSide + 480;
    const std::size_t y = n == 1 ? kAvatarY : (n * 13 % kGridSide) * kBlockSide + 130;
    w.slot(n, {u16(x), u16(y), 0, kNpcShape, 0, 0, 0, 0, u8(kMap), 0});
  }
  // The last NPC slot, which the NPC free list always takes, beside the
  // Avatar in a block the object cache holds.
  if (layout.dense)
    w.slot(kLastNpc, {u16(kAvatarX + 512), u16(kAvatarY), 0, kNpcShape, 0, 0, 0, 0, u8(kMap), 0});
  w.contained(256, 1, 0, 0, kContainerShape);
  w.contained(257, 256, 2, 2, kPlainShape).contained(258, 256, 4, 4, kPlainShape);
  return w.archive();
}

Bytes npc_data() {
  NpcDataWriter npcs(256);
  NpcSpec alive;
  alive.hit_points = 20;
  for (std::size_t n = 1; n < 256; ++n) npcs.npc(n, alive);
  return npcs.archive();
}

}  // namespace

void write_cap_game(const fs::path& folder, CapLayout layout) {
  const fs::path statics = folder / "STATIC";
  write_file(statics / "TQPAL.PAL", palette_file(fixture_colours()));
  write_file(statics / "TQSHAPES.FLX", shapes());
  write_file(statics / "TYPEFLAG.DAT", typeflags());
  write_file(statics / "GLOB.FLX", globs());
  write_file(statics / "FIXED.DAT", map_archive(map_entry(layout)));
  const fs::path gamedat = folder / "GAMEDAT";
  write_file(gamedat / "NONFIXED.DAT", map_archive(nonfixed_entry(layout)));
  write_file(gamedat / "ITEMCACH.DAT", item_cache(layout));
  write_file(gamedat / "NPCDATA.DAT", npc_data());
  write_file(gamedat / "FLAG.DAT", Bytes(4096, 0));
  Bytes avatar(38, 0);
  std::copy_n("Avatar", 6, avatar.begin() + 6);
  write_file(gamedat / "AVATAR.DAT", avatar);
  // Scripts with no class: the tool's headless play wants a usecode file.
  write_file(folder / "USECODE" / "EUSECODE.FLX", UsecodeWriter().build());
}

}  // namespace support
