#pragma once
// The fixture game's pictures and shape properties: palette, colour
// transforms, type flags, shapes, fonts, gumps and mouse cursors. The shape
// numbers below are what fixture_shapes.cpp documents; map writers place
// items of them.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tests/support/palette_writer.hpp"
#include "tests/support/shape_writer.hpp"
#include "tests/support/typeflag_writer.hpp"

namespace support {

namespace fixture_shape {
constexpr std::uint32_t kMarker = 0;       // 1x1 frame; family 0
constexpr std::uint32_t kFloor = 1;        // flat, walkable (flag 3), 4x4 cells; frame 2 a tile
constexpr std::uint32_t kAvatar = 2;       // the Avatar: 16 frames, solid, 1x1x5
constexpr std::uint32_t kNpc = 3;          // a villager: 16 frames, solid, 1x1x5
constexpr std::uint32_t kWall = 4;         // solid wall 1x4x5, two frames (mirrored pair)
constexpr std::uint32_t kRoof = 5;         // roof: flags 0, 4 and 10, 4x4x1
constexpr std::uint32_t kChest = 6;        // container (family 6), solid, weight 20, volume 40
constexpr std::uint32_t kBag = 7;          // container (family 6), not solid, weight 2, volume 20
constexpr std::uint32_t kCoins = 8;        // quantity item (family 2): 4 frames by amount
constexpr std::uint32_t kArrows = 9;       // quantity item (family 9)
constexpr std::uint32_t kGlobEgg = 10;     // glob egg (family 3)
constexpr std::uint32_t kMonsterEgg = 11;  // egg (family 4)
constexpr std::uint32_t kTorch = 12;     // translucent flame (flag 11), animates (kind 1, period 2)
constexpr std::uint32_t kWindow = 13;    // translucent glass, solid
constexpr std::uint32_t kSword = 14;     // weapon, body slot 1, weight 5
constexpr std::uint32_t kArmour = 15;    // worn in body slot 2
constexpr std::uint32_t kTable = 16;     // solid surface (flags 1 and 2) 2x2x3
constexpr std::uint32_t kFountain = 17;  // always animates (kind 5)
constexpr std::uint32_t kSignpost = 18;  // asymmetric picture, hotspot off centre
constexpr std::uint32_t kDoor = 19;      // solid door, frames closed and open
constexpr std::uint32_t kBarrel = 20;    // container (family 6), solid
constexpr std::uint32_t kKey = 21;       // small item, weight 1
constexpr std::uint32_t kStairs = 22;    // solid walkable ground (flags 1 and 3), 2x2x2
constexpr std::uint32_t kPowderKeg = 23;    // explosive: type word bit 45
constexpr std::uint32_t kCobweb = 24;       // ignored by collision (flag 12)
constexpr std::uint32_t kBroken = 25;       // entry present but undecodable: empty shape
constexpr std::uint32_t kAbsent = 26;       // entry absent: empty shape
constexpr std::uint32_t kTeleportEgg = 27;  // family 8: frame 0 teleporter, 1 destination
constexpr std::uint32_t kCount = 28;        // entries and type-flag records
}  // namespace fixture_shape

namespace fixture_font {
// The pixel face (5 x 7, see pixel_face.hpp) in each font the interface uses;
// a glyph is as wide as its ink and one column of spacing.
constexpr std::uint32_t kSmall = 0;     // 8 high (10 with descenders), white
constexpr std::uint32_t kLarge = 1;     // bold, 12 high (15 with descenders)
constexpr std::uint32_t kEmpty = 2;     // an absent entry: a font without frames
constexpr std::uint32_t kLabel = 4;     // the diaries' labels, dark, no shadow
constexpr std::uint32_t kReplyLit = 5;  // a highlighted reply, yellow
constexpr std::uint32_t kFilm = 6;      // capitals 5 x 7: the film, the Avatar's words
constexpr std::uint32_t kVillager = 7;  // an NPC's words, cyan
constexpr std::uint32_t kSpeech = 8;    // 9 high: items' barks and the toasts, white
constexpr std::uint32_t kPlaque = 10;   // dark, no shadow
constexpr std::uint32_t kGrave = 11;    // dark, no shadow
constexpr std::uint32_t kStats = 12;    // the paperdoll's numbers, dark, no shadow
constexpr std::uint32_t kCount = 13;
// The ink of the glyphs: a bright body and a dark edge; the dark, yellow and
// cyan inks of the other fonts.
constexpr std::uint8_t kInk = 255;
constexpr std::uint8_t kEdge = 16;
constexpr std::uint8_t kDark = 0;
constexpr std::uint8_t kYellow = 63;
constexpr std::uint8_t kCyan = 240;
}  // namespace fixture_font

// Gumps of the readables (the others are 0 to 2, see fixture_shapes.cpp).
namespace fixture_gump {
constexpr std::uint32_t kBook = 6;     // 286 x 146, two pages
constexpr std::uint32_t kScroll = 19;  // 248 x 160
}  // namespace fixture_gump

// The pictures and records, for tests that want them without files.
std::vector<TypeFlagRecord> fixture_typeflags();
Bytes fixture_shape_archive();
Bytes fixture_font_archive();
Bytes fixture_gump_archive();
Bytes fixture_mouse_shape();
Bytes fixture_palette_file();
Bytes fixture_transforms_file();

// Writes STATIC/TQPAL.PAL, XFORMPAL.DAT, TYPEFLAG.DAT, TQSHAPES.FLX,
// TQFONTS.FLX, TQGUMPS.FLX and TQMOUSE.SHP under `folder`.
void write_fixture_shapes(const std::filesystem::path& folder);

}  // namespace support
