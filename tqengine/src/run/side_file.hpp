#pragma once
// The side file: the Game's state that the save container has no room for,
// in a small text file next to the save.
//
//   veltmoorgate 1
//   save {hash}                          FNV-1a 64 of the save file, 16 hex digits
//   growth {str} {dex} {int}             practice counters
//   recovery {regeneration} {hunger}
//   avatar {direction} hanging|down      optional
//   target {actor} {current} {first}     one per combat member, ascending
//   changeling {npc} {kind} {a} {b}      one per changeling record, ascending
//   restored {name} {minute}             one per restored entry, in order
//   fixed {map} gone|lies|loose ...      fixed-item edits (fixed_edit_lines.hpp)
//
// Lines end in "\n" (read also with "\r\n"); a reader splits every line
// into words at Unicode white space (text::unicode_words), its first word
// included. A file written for other bytes than the save it sits beside
// applies only its restored lines.
//
// A save and its side file must belong together after a kill at any moment,
// so the side file carries the hash of the save's bytes in its name and is
// in place before the save is:
//
//   1. the save's bytes are made and hashed;
//   2. the side file goes to "TQSAVE.005.{hash}.vmg" (a temporary file,
//      synced, then moved into place);
//   3. the save goes over TQSAVE.005 the same way;
//   4. the slot's other side files are removed, the "TQSAVE.005.vmg" of
//      older saves among them.
//
// A kill before step 3 leaves the old save, whose side file is still there;
// a kill after it, the new save with its own. A load hashes the save and
// applies the side file of that hash, else the older name (which other
// writers still use), whichever first is bound to the save's bytes; without
// one, the slot's newest side file, which then gives only its restored lines.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tqdata/src/bytes.hpp"
#include "tqengine/src/game/game.hpp"

namespace game {

// No side file larger than this is read. It holds the most a save writes:
// the fixed-item lines (768 KiB at most), a target line for every item
// number that can fight (65,535 of at most 25 bytes, 1.6 MB), a changeling
// line for every NPC and the few others.
inline constexpr std::uint64_t kMaxSideFileBytes = 4 << 20;

// The 64-bit FNV-1a hash of the bytes.
std::uint64_t save_hash(ByteView bytes);
// "{save file}.{hash}.vmg", the hash in 16 lower-case hex digits.
std::filesystem::path side_file_path(const std::filesystem::path& save_file, std::uint64_t hash);
// "{save file}.vmg", the name older saves gave their side file.
std::filesystem::path side_file_path(const std::filesystem::path& save_file);
// Removes every side file of the save file's slot but the one of the hash,
// with the temporary files of side files that never landed.
void remove_stale_side_files(const std::filesystem::path& save_file, std::uint64_t hash);

// `fixed` is what the save carries of the fixed items (fixed_edits::for_save).
std::string write_side_file(const Game& g, std::uint64_t hash, const FixedEdits& fixed = {});
// Applies the text to a Game that already stands; true when its marker and
// hash lines match this hash. The restored lines keep only names of the
// restore table, once each. The fixed-item edits of the current map go into
// its World as it stands, those of other maps wait for their Worlds; what
// cannot be read or laid is said on the game's line sink (say_refused,
// fixed_edits::say_unlaid). A load does not come this way: it reads the
// fixed-item edits before it builds its Worlds (below).
bool read_side_file(Game& g, std::string_view text, std::uint64_t hash);

// A load reads its side file in two steps: the fixed-item edits before it
// builds a World, since a World that fills the number space has no number
// to spare for items laid after it stands; the rest once the Game stands.
struct SideText {
  std::string text;
  std::uint64_t hash = 0;  // of the save's bytes
};
// The side file a load of the save file applies, as said above; none when
// the save cannot be read or the side file is missing, unreadable,
// oversized or not UTF-8.
std::optional<SideText> find_side_file(const std::filesystem::path& save_file);

// The fixed-item edits of a side file bound to its save (none of another
// save's), with the lines that do not read: how many and the first.
struct FixedLines {
  FixedEdits edits;
  std::size_t refused = 0;
  std::size_t first_refused = 0;  // its line number, from 1
};
FixedLines read_fixed_lines(const SideText& side);
// Says on the game's line sink, when a line was not read: "side file: {n}
// fixed-item lines are not read and are passed over, the first of them on
// line {k}".
void say_refused(const Game& g, const FixedLines& fixed);
// Every line but the fixed-item edits, for a load that built its Worlds
// with them; true when the side file is bound to the save's bytes.
bool apply_side_lines(Game& g, const SideText& side);

}  // namespace game
