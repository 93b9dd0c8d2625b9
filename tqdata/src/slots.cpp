/*
 * Finds, lists, reads and writes the numbered save files and the description file they share.
 * Reading goes from a case-blind lookup to the file's bytes to the container parser, and a failure
 * on the way is reworded to name the slot and path. Writing runs in a fixed order: find or make
 * the folder, back up a foreign slot file, replace the slot, then update its description. The
 * state lives on disk, so each call looks its files up afresh.
 */
#include "tqdata/src/slots.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/files.hpp"
#include "tqdata/src/save_entries.hpp"
#include "tqdata/src/text.hpp"

namespace save {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolder = "SAVEGAME";
constexpr std::string_view kHeaderName = "SGHEADER.DAT";
constexpr std::string_view kPrefix = "TQSAVE.";

DataError io_error(const fs::path& path, const std::error_code& ec) {
  return DataError::io(fmt::format("{}: {}", path.string(), ec.message()));
}

// A lookup's or a read's error as the I/O failure of a save step.
DataError io_error(const fs::path& path, const DataError& cause) {
  return DataError::io(fmt::format("{}: {}", path.string(), cause.message));
}

// A failed lookup of whatever kind leads to an attempt to create the folder. create_directories
// reports no error for a directory that already exists, so an error here means the folder could
// not be made.
DataResult<fs::path> savegame_folder(const fs::path& folder) {
  auto found = gamedata::find_file(folder, kFolder);
  if (found) return found;
  const fs::path created = folder / kFolder;
  std::error_code ec;
  fs::create_directories(created, ec);
  if (ec) return fail(io_error(created, ec));
  return created;
}

// The file of that name in the folder (any case), else the name itself;
// fails only when the folder cannot be listed.
DataResult<fs::path> file_in(const fs::path& dir, std::string_view name) {
  auto found = gamedata::find_file(dir, name);
  if (found) return found;
  if (!found.error().is_bad()) return fail(io_error(dir, found.error()));
  return dir / name;
}

// A slot file the engine did not write is kept once as TQSAVE.nnn.bak.
DataResult<Unit> back_up(const fs::path& dir, const fs::path& slot_path) {
  std::error_code ec;
  const bool present = fs::exists(slot_path, ec);
  if (ec) return fail(io_error(slot_path, ec));
  if (!present) return Unit{};
  auto old = gamedata::read_file(slot_path);
  if (!old) return fail(io_error(slot_path, old.error()));
  const auto parsed = parse(*old);
  // Bytes that do not parse fall through to the copy as well, so a damaged or unknown file is kept
  // before the slot is replaced.
  if (parsed && get(*parsed, "VMGATE.DAT")) return Unit{};
  const std::string backup_name = slot_path.filename().string() + ".bak";
  const auto existing = gamedata::find_file(dir, backup_name);
  if (existing) return Unit{};
  // A folder that cannot be listed might hide the first backup: never replace it.
  if (!existing.error().is_bad()) return fail(io_error(dir, existing.error()));
  return files::replace(dir / backup_name, *old);
}

// The slot must be below 12: the header is grown to 1,248 bytes at least, and the record of slot
// 11 covers bytes 1,144 to 1,247. write_slot_bytes tests this before calling; a higher slot could
// put the fill past the end.
DataResult<Unit> write_description(const fs::path& dir, std::uint32_t slot,
                                   std::string_view description) {
  auto path = file_in(dir, kHeaderName);
  if (!path) return fail(std::move(path).error());
  auto read = gamedata::read_file(*path);
  Bytes header = read ? std::move(*read) : Bytes{};
  const std::size_t start = static_cast<std::size_t>(slot) * kHeaderRecord;
  // A longer file keeps its extra bytes, and a shorter or missing one is padded with zeros, which
  // read back as empty descriptions.
  header.resize(std::max(header.size(), kHeaderMinSize), 0);
  // Clearing the whole record first removes the tail of a longer old description. It also supplies
  // the closing zero, because at most 103 of the 104 bytes are copied over it.
  std::fill_n(header.begin() + static_cast<std::ptrdiff_t>(start), kHeaderRecord, std::uint8_t{0});
  const Bytes text = gamedata::text_to_cp437(description);
  std::copy_n(text.begin(), std::min(text.size(), kDescriptionMax),
              header.begin() + static_cast<std::ptrdiff_t>(start));
  return files::replace(*path, header);
}

DataError slot_zero() {
  return DataError::bad("slot 0 is the new game the original ships with; pick another");
}

// A record that does not lie wholly inside the header gives an empty description, so a missing or
// short header file is no error. The offset is computed in 64 bits because a large slot number
// times 104 would overflow 32.
std::string description_of(ByteView header, std::uint32_t slot) {
  const std::uint64_t start = static_cast<std::uint64_t>(slot) * kHeaderRecord;
  std::string description;
  if (const auto record = bytes::slice(header, start, kHeaderRecord)) {
    const auto end = std::find(record->begin(), record->end(), std::uint8_t{0});
    gamedata::push_cp437(record->first(static_cast<std::size_t>(end - record->begin())),
                         description);
  }
  if (slot == 0 && description.empty()) description = "new game";
  return description;
}

// Rewrites the message alone, so the cause keeps the rest of its error data. The return type lets
// the open functions return the result directly.
DataResult<SaveFile> slot_failure(std::uint32_t slot, const fs::path& path, DataError cause) {
  cause.message = fmt::format("save slot {} ({}): {}", slot, path.string(), cause.message);
  return fail(std::move(cause));
}

// The name is upper-cased before the prefix test, so files are recognised in any case, as the
// lookups do. What follows the prefix must parse as a decimal number, or the entry is not a slot.
std::optional<std::uint32_t> slot_number(const fs::directory_entry& entry) {
  const std::string native = entry.path().filename().string();
  const std::string name = text::ascii_upper(text::utf8_lossy(
      ByteView(reinterpret_cast<const std::uint8_t*>(native.data()), native.size())));
  if (name.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
  return parse_decimal_u32(std::string_view(name).substr(kPrefix.size()));
}

}  // namespace

std::string slot_file_name(std::uint32_t slot) { return fmt::format("TQSAVE.{:03}", slot); }

DataResult<SaveFile> open_slot(const fs::path& folder, std::uint32_t slot) {
  const std::string relative = fmt::format("{}/{}", kFolder, slot_file_name(slot));
  auto path = gamedata::find_file(folder, relative);
  if (!path) return slot_failure(slot, folder / relative, std::move(path).error());
  return open_slot_file(*path, slot);
}

DataResult<SaveFile> open_slot_file(const fs::path& file, std::uint32_t slot) {
  auto data = gamedata::read_file(file);
  if (!data) return slot_failure(slot, file, std::move(data).error());
  auto save = parse(*data);
  if (!save) return slot_failure(slot, file, std::move(save).error());
  return save;
}

std::vector<ListedSlot> list_slot_files(const fs::path& folder) {
  std::vector<ListedSlot> slots;
  const auto dir = gamedata::find_file(folder, kFolder);
  if (!dir) return slots;
  Bytes header;
  // Without a readable header file the slots are still listed, with empty descriptions except for
  // slot 0.
  if (const auto header_path = gamedata::find_file(*dir, kHeaderName)) {
    if (auto read = gamedata::read_file(*header_path)) header = std::move(*read);
  }

  std::error_code ec;
  fs::directory_iterator it(*dir, ec);
  if (ec) return slots;
  // A failed increment ends the walk, and the slots found up to then are still sorted and
  // returned.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (const auto number = slot_number(*it))
      slots.push_back({{*number, description_of(header, *number)}, it->path()});
  }
  // Directory order is unspecified, so the sort makes the listing repeatable. TQSAVE.5 and
  // TQSAVE.005 share a number and hence a description; the path decides between them.
  std::sort(slots.begin(), slots.end(), [](const ListedSlot& a, const ListedSlot& b) {
    if (a.slot.number != b.slot.number) return a.slot.number < b.slot.number;
    if (a.slot.description != b.slot.description) return a.slot.description < b.slot.description;
    return a.file < b.file;
  });
  return slots;
}

std::vector<SaveSlot> list_slots(const fs::path& folder) {
  std::vector<SaveSlot> slots;
  for (ListedSlot& listed : list_slot_files(folder)) slots.push_back(std::move(listed.slot));
  return slots;
}

DataResult<fs::path> slot_path(const fs::path& folder, std::uint32_t slot) {
  auto dir = savegame_folder(folder);
  if (!dir) return fail(std::move(dir).error());
  return file_in(*dir, slot_file_name(slot));
}

DataResult<fs::path> write_slot(const fs::path& folder, std::uint32_t slot,
                                std::string_view description, const SaveFile& save) {
  if (slot == 0) return fail(slot_zero());
  // The container is built before anything on disk is touched, so a save that cannot be written
  // out leaves the folder as it was.
  auto bytes = write(save);
  if (!bytes) return fail(std::move(bytes).error());
  return write_slot(folder, slot, description, *bytes);
}

DataResult<SlotWrite> write_slot_bytes(const fs::path& folder, std::uint32_t slot,
                                       std::string_view description, ByteView bytes) {
  if (slot == 0) return fail(slot_zero());
  auto path = slot_path(folder, slot);
  if (!path) return fail(std::move(path).error());
  // Taken now because the path is moved into the result further down, while the description step
  // still needs the folder.
  const fs::path dir = path->parent_path();

  // The backup must come before the replacement, which destroys the old bytes. If it fails, the
  // slot is left untouched.
  if (auto backed_up = back_up(dir, *path); !backed_up) return fail(std::move(backed_up).error());
  if (auto replaced = files::replace(*path, bytes); !replaced)
    return fail(std::move(replaced).error());
  SlotWrite out{std::move(*path), std::nullopt};
  // 1,248 / 104 = 12, so slots 1 to 11 have a record here and higher slots are written without a
  // description.
  if (slot < kHeaderMinSize / kHeaderRecord) {
    if (auto described = write_description(dir, slot, description); !described) {
      out.description_error = std::move(described).error();
    }
  }
  return out;
}

DataResult<fs::path> write_slot(const fs::path& folder, std::uint32_t slot,
                                std::string_view description, ByteView bytes) {
  auto written = write_slot_bytes(folder, slot, description, bytes);
  if (!written) return fail(std::move(written).error());
  // A failed description is reported as an error here although the slot already holds the new
  // save. Callers that must tell the two apart use write_slot_bytes.
  if (written->description_error) return fail(std::move(*written->description_error));
  return std::move(written->path);
}

}  // namespace save
