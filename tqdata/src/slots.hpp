#pragma once
// Save slots: SAVEGAME/TQSAVE.nnn, one save container a slot (nnn the slot
// number with at least three digits), and the shared description file
// SAVEGAME/SGHEADER.DAT:
//
//   record n at byte n * 104: slot n's description in code page 437, ended by
//   its first zero byte (all 104 bytes when it has none). The writer keeps
//   the file at least 12 records (1,248 bytes) long and fills records 1 to 11.
//
// Slot 0 is the new game that ships with the game: read, never written.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tqdata/src/error.hpp"
#include "tqdata/src/save.hpp"

struct SaveSlot {
  std::uint32_t number = 0;
  std::string description;

  bool operator==(const SaveSlot&) const = default;
};

namespace save {

inline constexpr std::size_t kHeaderRecord = 104;
inline constexpr std::size_t kHeaderMinSize = 12 * kHeaderRecord;
inline constexpr std::size_t kDescriptionMax = 103;

// "TQSAVE.005", "TQSAVE.1234".
std::string slot_file_name(std::uint32_t slot);

// The save in a slot. Every error names the slot and the file:
// "save slot {n} ({path}): {cause}" (the path expected when it is missing).
DataResult<SaveFile> open_slot(const std::filesystem::path& folder, std::uint32_t slot);
// The save in the file a listing found for the slot (TQSAVE.13 is slot 13
// and is read as itself); errors as open_slot's.
DataResult<SaveFile> open_slot_file(const std::filesystem::path& file, std::uint32_t slot);
// Every TQSAVE.n file of SAVEGAME/ with its description, by number and then
// description; never fails.
std::vector<SaveSlot> list_slots(const std::filesystem::path& folder);
// The same listing with the file each slot was found in; the folder is
// read once, however many slots it holds.
struct ListedSlot {
  SaveSlot slot;
  std::filesystem::path file;
};
std::vector<ListedSlot> list_slot_files(const std::filesystem::path& folder);

// Writes the save to its slot without ever losing the old one: the new file
// is written beside it under a per-slot temporary name, flushed to disk and
// only then moved over the slot. A slot file the engine did not write (no
// VMGATE.DAT, or not a save at all) is first copied once to TQSAVE.nnn.bak.
// Slots 1 to 11 also get their description in SGHEADER.DAT, which is
// replaced the same way. Returns the slot file's path.
DataResult<std::filesystem::path> write_slot(const std::filesystem::path& folder,
                                             std::uint32_t slot, std::string_view description,
                                             const SaveFile& save);
// The same with the container's bytes already made (save::write), for a
// caller that binds a file of its own to them before they land.
DataResult<std::filesystem::path> write_slot(const std::filesystem::path& folder,
                                             std::uint32_t slot, std::string_view description,
                                             ByteView bytes);
// What a write of ready bytes did when the slot itself landed: its path,
// and the error of the description's write when that last step alone
// failed (the slot then holds the new save beside its old description).
struct SlotWrite {
  std::filesystem::path path;
  std::optional<DataError> description_error;
};
// write_slot that tells a slot left undescribed from one never written.
DataResult<SlotWrite> write_slot_bytes(const std::filesystem::path& folder, std::uint32_t slot,
                                       std::string_view description, ByteView bytes);
// The slot file's path: the one SAVEGAME/ holds, found without regard to
// case, else the one write_slot will make (SAVEGAME/ is made when missing).
DataResult<std::filesystem::path> slot_path(const std::filesystem::path& folder,
                                            std::uint32_t slot);

}  // namespace save
