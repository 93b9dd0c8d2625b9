/*
 * Finds and reads the game's files, whatever letter case their names have on disk. Paths are
 * resolved one component at a time by listing folders, and localized names are first filled in
 * with a language letter. That letter depends on a process-wide choice and on which languages the
 * folder holds. The contents then come from disk through read_file or, for GAMEDAT names when a
 * save is given, from the save's entries. Most failures come back as a DataError, while
 * gamedat_entries leaves out what it cannot read.
 */
#include "tqdata/src/datafolder.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>

#include "tqdata/src/text.hpp"

namespace gamedata {

namespace {

struct Language {
  char letter;
  std::string_view name;
};

// The order matters: the automatic choice takes the first non-English letter.
constexpr std::array<Language, 5> kLanguages = {{
    {'E', "English"},
    {'G', "German"},
    {'F', "French"},
    {'S', "Spanish"},
    {'J', "Japanese"},
}};

// Written once at start-up, before any reader runs.
std::atomic<char> g_chosen_language{0};

std::string entry_name(const fs::directory_entry& entry) {
  const std::string native = entry.path().filename().string();
  return text::utf8_lossy(
      ByteView(reinterpret_cast<const std::uint8_t*>(native.data()), native.size()));
}

// Only A to Z are folded, whatever the locale; other bytes must match exactly.
bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// The entry of `dir` whose name matches `component`, the first one listed.
DataResult<fs::path> find_in_folder(const fs::path& dir, std::string_view component) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return fail(DataError::io(ec));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = entry_name(*it);
    if (same_ignoring_ascii_case(name, component)) return it->path();
  }
  return fail(DataError::bad(fmt::format("missing {} in {}", component, dir.string())));
}

// No file of the game comes near this (it shipped on one CD, and its largest
// archives hold tens of megabytes); the cap stops a link to a device, or a
// huge sparse file, from being read until memory runs out.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

// Closes the descriptor on every way out of read_file. Copying is deleted because two owners would
// close the same number twice.
struct Descriptor {
  int fd;
  explicit Descriptor(int f) : fd(f) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { ::close(fd); }
};

DataError too_large(const fs::path& path) {
  return DataError::io(fmt::format("{} is larger than any game file (over 1 GiB)", path.string()));
}

// Puts the letter in place of each "{}": with 'G', "USECODE/{}USECODE.FLX" becomes
// "USECODE/GUSECODE.FLX".
std::string with_letter(std::string_view path_template, char letter) {
  std::string out;
  std::size_t i = 0;
  while (i < path_template.size()) {
    if (path_template.substr(i, 2) == "{}") {
      out += letter;
      i += 2;
    } else {
      out += path_template[i++];
    }
  }
  return out;
}

}  // namespace

// The result carries the spelling found on disk, so "static/anim.dat" can resolve to
// STATIC/ANIM.DAT. An empty component matches no entry, so a leading or doubled slash fails, and
// so does "..", which the directory iterator does not list.
DataResult<fs::path> find_file(const fs::path& folder, std::string_view relative) {
  fs::path current = folder;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = relative.find('/', start);
    const std::string_view component = relative.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    auto found = find_in_folder(current, component);
    if (!found) return found;
    current = std::move(*found);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return current;
}

// A file missing in the effective language falls back to the English one. When both are missing,
// the error is the one from the English search.
DataResult<fs::path> find_localized(const fs::path& folder, std::string_view path_template) {
  auto found = find_file(folder, with_letter(path_template, effective_language(folder)));
  if (found) return found;
  return find_file(folder, with_letter(path_template, 'E'));
}

// A language counts as present when its USECODE file is found. The letters keep the order of
// kLanguages, which effective_language depends on.
std::vector<char> available_languages(const fs::path& folder) {
  std::vector<char> letters;
  for (const auto& language : kLanguages) {
    if (find_file(folder, fmt::format("USECODE/{}USECODE.FLX", language.letter))) {
      letters.push_back(language.letter);
    }
  }
  return letters;
}

// The choice wins only if the folder has that language. With English and French present, a choice
// of 'G' gives 'F', as does no choice at all. The folder is searched again on each call.
char effective_language(const fs::path& folder) {
  const char chosen = g_chosen_language.load();
  const std::vector<char> available = available_languages(folder);
  for (char letter : available) {
    if (letter == chosen) return chosen;
  }
  for (char letter : available) {
    if (letter != 'E') return letter;
  }
  return 'E';
}

std::string_view language_name(char letter) {
  for (const auto& language : kLanguages) {
    if (language.letter == letter) return language.name;
  }
  return "English";
}

// No letter stores 0, which matches no language and so leaves the choice automatic. Lower case is
// folded because the table's letters are capitals.
void set_language(std::optional<char32_t> letter) {
  if (!letter) {
    g_chosen_language = 0;
  } else if (*letter >= U'a' && *letter <= U'z') {
    g_chosen_language = static_cast<char>(*letter - U'a' + U'A');
  } else {
    g_chosen_language = static_cast<char>(*letter & 0xFF);
  }
}

DataResult<Bytes> read_file(const fs::path& path) {
  // Non-blocking, so that a FIFO in a file's place cannot stall the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(DataError::io(std::error_code(errno, std::generic_category())));
  // Made only after the open has succeeded, so it never holds a negative descriptor.
  const Descriptor closer{fd};
  struct stat info {};
  // Asking the open descriptor, not the path, means that the checks and the reads concern the same
  // file even if the path is replaced meanwhile.
  if (::fstat(fd, &info) != 0)
    return fail(DataError::io(std::error_code(errno, std::generic_category())));
  if (!S_ISREG(info.st_mode))
    return fail(DataError::io(fmt::format("{} is not a regular file", path.string())));
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > kMaxFileBytes) return fail(too_large(path));
  // Room for one byte past the size, to see a file that grew since fstat
  // without growing the buffer (a copy and twice the memory) to learn it.
  Bytes data(static_cast<std::size_t>(size) + 1);
  std::size_t have = 0;
  while (true) {
    // A full buffer means that the file has outgrown the size fstat gave. A file of 100 bytes
    // starts with a buffer of 101; if that fills, the buffer grows to 4096, and later doubles up
    // to the cap.
    if (have == data.size()) {
      if (have >= kMaxFileBytes) return fail(too_large(path));
      data.resize(std::min<std::uint64_t>(kMaxFileBytes, std::max<std::uint64_t>(2 * have, 4096)));
    }
    const ::ssize_t got = ::read(fd, data.data() + have, data.size() - have);
    // A signal can interrupt a read before any data arrives; that is no failure, so the read is
    // tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(DataError::io(std::error_code(errno, std::generic_category())));
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  // Drops the spare byte, and also the unused tail if the file shrank after fstat.
  data.resize(have);
  return data;
}

DataResult<Bytes> read_game_file(const fs::path& folder, const SaveFile* save,
                                 std::string_view name) {
  constexpr std::string_view kPrefix = "GAMEDAT/";
  // With a save, a GAMEDAT name is looked up only there: a missing entry is an error, not a reason
  // to try the folder. Without one, the same name is read from disk.
  if (save != nullptr && name.substr(0, kPrefix.size()) == kPrefix) {
    const std::string_view rest = name.substr(kPrefix.size());
    const auto entry = save::get(*save, rest);
    if (!entry) return fail(DataError::bad(fmt::format("save has no {}", rest)));
    // The entry is copied, so the result does not depend on the save staying alive.
    return Bytes(entry->begin(), entry->end());
  }
  auto path = find_file(folder, name);
  if (!path) return fail(std::move(path).error());
  return read_file(*path);
}

// Collects what can be read: no GAMEDAT folder gives an empty result, and a file that fails to
// read is skipped. Subfolders are not entered.
SaveFile gamedat_entries(const fs::path& folder) {
  SaveFile entries;
  auto dir = find_file(folder, "GAMEDAT");
  if (!dir) return entries;
  std::error_code ec;
  fs::directory_iterator it(*dir, ec);
  if (ec) return entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    // A separate error code keeps one entry's bad status from being taken for a failure of the
    // listing itself.
    std::error_code status_ec;
    const auto status = fs::status(it->path(), status_ec);  // follows links
    if (status_ec || fs::is_directory(status)) continue;
    auto data = read_file(it->path());
    if (!data) continue;
    entries[text::ascii_upper(entry_name(*it))] = std::move(*data);
  }
  return entries;
}

}  // namespace gamedata
