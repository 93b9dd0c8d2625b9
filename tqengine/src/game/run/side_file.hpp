#pragma once
// The side file: the Game's state that the save container has no room for,
// in a small text file next to the save ("TQSAVE.005" has "TQSAVE.005.vmg").
//
//   veltmoorgate 1
//   save {hash}                          FNV-1a 64 of the save file, 16 hex digits
//   growth {str} {dex} {int}             practice counters
//   recovery {regeneration} {hunger}
//   avatar {direction} hanging|down      optional
//   target {actor} {current} {first}     one per combat member, ascending
//   changeling {npc} {kind} {a} {b}      one per changeling record, ascending
//   restored {name} {minute}             one per restored entry, in order
//   fixed {map} gone|lies ...            fixed-item edits (fixed_edit_lines.hpp)
//
// Lines end in "\n" (read also with "\r\n"). A file written for other bytes
// than the save it sits beside applies only its restored lines.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tqdata/src/bytes.hpp"
#include "tqengine/src/game/game.hpp"

namespace game {

// The reader keeps no more restored entries than the game has restorable
// items (kMaxRestored), and reads no side file larger than this.
inline constexpr std::uint64_t kMaxSideFileBytes = 1 << 20;

// The 64-bit FNV-1a hash of the bytes.
std::uint64_t save_hash(ByteView bytes);
// "{save file}.vmg".
std::filesystem::path side_file_path(const std::filesystem::path& save_file);

// `fixed` is what the save carries of the fixed items (fixed_edits::for_save).
std::string write_side_file(const Game& g, std::uint64_t hash, const FixedEdits& fixed = {});
// Applies the text; true when its marker and hash lines match this hash.
bool read_side_file(Game& g, std::string_view text, std::uint64_t hash);
// The last step of a load: reads the save file and its side file and applies
// it. A missing, unreadable, oversized or non-UTF-8 side file is passed over.
void apply_side_file(Game& g, const std::filesystem::path& save_file);

}  // namespace game
