#pragma once
// The whole-game data record: everything a new or loaded game starts from,
// read in one pass over the data folder and, for a load, the loaded save.
//
// Five files are required (STATIC/TQPAL.PAL, TQSHAPES.FLX, TYPEFLAG.DAT,
// GLOB.FLX, FIXED.DAT); every other one may be missing and is then replaced
// by an empty table or a built-in default. GAMEDAT/ names come from the save
// when one is given, so a save's own state always wins over the new game's.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tqdata/src/anim.hpp"
#include "tqdata/src/bytes.hpp"
#include "tqdata/src/error.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/map.hpp"
#include "tqdata/src/overlay.hpp"
#include "tqdata/src/palette.hpp"
#include "tqdata/src/save.hpp"
#include "tqdata/src/shape.hpp"
#include "tqdata/src/shapeinfo.hpp"
#include "tqdata/src/weapons.hpp"

using TypeFlagBytes = std::array<std::uint8_t, 8>;

// Owns all of its fields; nothing refers back to the folder or the save.
struct GameData {
  ShapeArchive shapes;
  std::vector<ShapeInfo> shape_info;      // indexed by shape number
  std::vector<TypeFlagBytes> type_flags;  // the same records, as read
  std::vector<Glob> globs;
  FlexArchive fixed;  // one entry per map
  std::optional<FlexArchive> nonfixed;
  std::optional<Bytes> object_cache;  // ITEMCACH.DAT entry 0
  std::optional<Bytes> cache_index;   // ITEMCACH.DAT entry 1
  std::optional<Bytes> npcs;          // NPCDATA.DAT entry 0
  AnimTable anim;
  WeaponOverlays overlays;
  WeaponTable weapons;
  std::optional<Bytes> flags;  // FLAG.DAT
  std::optional<std::string> avatar_name;
  SaveFile save_entries;  // what the game's save step starts from
  Palette palette;
  ColourTransforms transforms;
  std::optional<std::uint32_t> clock;  // game ticks
};

namespace gamedata {

// The data of a new game (no save) or of the given save. A required file
// that is missing or broken fails the load with its reader's error, as does
// a GAMEDAT/ entry that the save holds but that is not a valid archive.
DataResult<GameData> load_game_data(const std::filesystem::path& folder, const SaveFile* save);

// Whether items of the shape animate on their own: animation kind 5 always,
// kinds 1 to 4 and 6 when the shape has at least two frames. The frames are
// those that decode (shape::frame_sizes); no plane is made.
bool shape_animates(const GameData& data, std::uint32_t shape);

// The animation rule on a shape's animation kind: kind 5 always, kinds 1 to
// 4 and 6 when the shape has at least two frames. The frame count is asked
// only for those kinds, so a shape is read only when its kind needs it.
template <class FrameCount>
bool kind_animates(std::uint8_t kind, FrameCount&& frame_count) {
  if (kind == 5) return true;
  if (kind < 1 || kind > 6) return false;
  return frame_count() >= 2;
}

// The name in AVATAR.DAT: up to 32 bytes from byte 6, ended by a zero byte,
// code page 437. Nothing for a file under 6 bytes or an empty name.
std::optional<std::string> parse_avatar_name(ByteView bytes);

// The weapon table inside the game's executable, if it has one.
std::optional<WeaponTable> read_weapon_table(Bytes exe);

}  // namespace gamedata
