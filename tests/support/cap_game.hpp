#pragma once
// A synthetic game at the item cap: one big map (3) whose records and glob
// members fit the 65,280 item numbers but, with what its containers hold,
// pass them, so that a new game's World takes every number there is. A few
// shapes, tiny frames, no scripts; written in a few tenths of a second.
//
//   map 3   4,096 blocks of 512 units, each with ten plain items and a
//           container of three; 40 glob eggs of 240 members; 100 non-fixed
//           items, a fifth of them containers of two
//   NPCs    20 on map 3, the Avatar (1) in the middle carrying a bag of two
//   cache   the NPCs only: a new game builds the whole map from its files
//   usecode an archive of no class

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace support {

namespace cap_game {
constexpr std::uint16_t kMap = 3;
constexpr std::uint16_t kContainerShape = 1;
constexpr std::uint16_t kPlainShape = 2;
constexpr std::uint16_t kGlobEggShape = 3;
constexpr std::uint16_t kNpcShape = 4;
constexpr std::uint16_t kMemberShape = 5;
// Records of the map's FIXED.DAT entry and the items they stand for.
constexpr std::size_t kBlocks = 4096;
constexpr std::size_t kPlainPerBlock = 10;
constexpr std::size_t kHeldPerContainer = 3;
constexpr std::size_t kGlobEggs = 40;
constexpr std::size_t kGlobMembers = 240;
constexpr std::size_t kNonFixed = 100;
constexpr std::size_t kNpcs = 20;
// Where the Avatar stands: block (32, 32).
constexpr std::int32_t kAvatarX = 32 * 512 + 200;
constexpr std::int32_t kAvatarY = 32 * 512 + 200;
}  // namespace cap_game

// The dense variant: the blocks within kDenseRadius of the Avatar's hold
// kDensePlain plain items each, kDenseNonFixed non-fixed items lie within
// kDenseNonFixedRadius blocks of it, so that the object cache fills up a few
// blocks from the Avatar, and NPC kLastNpc stands in the block beside it.
struct CapLayout {
  bool dense = false;
  // The map's files hold more records than there are item numbers.
  bool over = false;
};
namespace cap_game {
constexpr std::int32_t kDenseRadius = 5;
constexpr std::size_t kDensePlain = 40;
constexpr std::size_t kDenseNonFixed = 2500;
constexpr std::int32_t kDenseNonFixedRadius = 12;
constexpr std::size_t kLastNpc = 255;
}  // namespace cap_game

// The variant past the numbers: kOverPlain plain items a block and no glob
// (globs may not expand past the numbers). Half of each block's items come
// after every block's first half, the first of them a twin of the block's
// first item, so that the 4,352 records a new game leaves out lie in blocks
// whose other items it made, near the Avatar and far from it.
namespace cap_game {
constexpr std::size_t kOverPlain = 16;
}  // namespace cap_game

// Writes the whole game under `folder`.
void write_cap_game(const std::filesystem::path& folder, CapLayout layout = {});

}  // namespace support
