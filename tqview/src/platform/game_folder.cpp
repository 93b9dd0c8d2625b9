/*
 * Finds the folder that holds the game's files, trying the cheapest sources first. A folder passed
 * as an argument wins outright; after it come the remembered folder, the working directory and the
 * folders around the program, and last the user is asked in a dialog. Apart from the argument,
 * each candidate goes through `check_game_folder`, whose answer may be a subfolder of it. Only a
 * folder picked in the dialog is saved to the settings.
 */
#include "tqview/src/platform/game_folder.hpp"

#include <fmt/format.h>

#include <cstdlib>

#include "tqdata/src/datafolder.hpp"
#include "tqview/src/platform/folder_dialog.hpp"
#include "tqview/src/platform/settings.hpp"

namespace settings {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kShapes = "STATIC/TQSHAPES.FLX";
constexpr std::string_view kDialogTitle =
    "Where is Talvex Q? Pick the game's folder (the one with STATIC in it)";
constexpr std::string_view kNotFound =
    "couldn't find Talvex Q's files (STATIC/TQSHAPES.FLX); pass the game folder, e.g. tqview "
    "~/Games/TQ";
// Counts the steps above the program's own folder, so up to four folders are tried there.
constexpr int kProgramParents = 3;

std::optional<fs::path> dialog_start() {
  for (const char* name : {"HOME", "USERPROFILE"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, and the next name is tried.
    if (value != nullptr && *value != '\0') return fs::path(value);
  }
  return std::nullopt;
}

// Only a pick is remembered, and only when the file can hold its name.
void remember(Settings remembered, const fs::path& found) {
  std::string text = found.string();
  if (!storable(text)) return;
  // The settings are written back as loaded with only the folder changed, so the other values
  // survive.
  remembered.data = std::move(text);
  save(remembered);
}

// A refused pick is explained in a box before the dialog opens again.
// Without a box the dialog would open again and again with no word of why:
// the search ends with the explanation instead.
ErrorResult<Unit> warn(dialogs::MessageBoxes& boxes, std::string text) {
  // The text is both the box's message and, if the box fails, the context of the returned error,
  // so the reason reaches the user either way.
  auto shown = boxes.show(dialogs::Level::Warning, "Not Talvex Q", text);
  if (!shown) return fail(std::move(shown).error().context(std::move(text)));
  return Unit{};
}

ErrorResult<fs::path> ask_for_folder(const Settings& remembered, dialogs::MessageBoxes& boxes) {
  const auto start = dialog_start();
  // The loop ends with a valid folder, a cancel, or a picker or box that fails; a refused pick
  // opens the dialog again.
  for (;;) {
    auto pick = dialogs::pick_folder(kDialogTitle, start);
    if (!pick) return fail(std::move(pick).error().context(std::string(kNotFound)));
    // The picker worked but the user cancelled, so there is no cause to attach, unlike in the
    // failure above.
    if (!*pick) return fail(Error(std::string(kNotFound)));
    const std::string& picked = **pick;
    // The settings file keeps one value a line: such a name can't be kept.
    if (picked.find_first_of("\r\n") != std::string::npos) {
      auto warned = warn(boxes, fmt::format("{} has a line break in its name, which the "
                                            "settings file can't keep. Rename the folder, or "
                                            "pass it on the command line.",
                                            picked));
      if (!warned) return fail(std::move(warned).error());
      continue;
    }
    if (auto found = check_game_folder(picked)) {
      // The checked folder is remembered, not the picked one: if the game lies in a TQ subfolder,
      // that subfolder is stored.
      remember(remembered, *found);
      return *found;
    }
    auto warned = warn(boxes, fmt::format("{} doesn't have Talvex Q's files in it (STATIC, "
                                          "USECODE, SOUND…). Pick the folder the game is "
                                          "installed in.",
                                          picked));
    if (!warned) return fail(std::move(warned).error());
  }
}

}  // namespace

std::optional<fs::path> check_game_folder(const fs::path& folder) {
  // The subfolder is tried before the folder itself and wins when both hold the shapes file. A TQ
  // folder without that file doesn't rule out the outer one.
  if (const auto sub = gamedata::find_file(folder, "TQ")) {
    if (gamedata::find_file(*sub, kShapes)) return *sub;
  }
  if (gamedata::find_file(folder, kShapes)) return folder;
  return std::nullopt;
}

std::vector<fs::path> candidate_folders(const std::optional<fs::path>& program) {
  std::vector<fs::path> folders{"."};
  if (!program || !program->has_parent_path()) return folders;
  fs::path folder = program->parent_path();
  // For /opt/tq/bin/tqview the list is ".", /opt/tq/bin, /opt/tq, /opt and /. A relative
  // bin/tqview adds only "bin", since its parent is empty.
  for (int parents = 0; parents <= kProgramParents; ++parents) {
    folders.push_back(folder);
    fs::path parent = folder.parent_path();
    if (parent.empty() || parent == folder) break;  // the root, or no more folders named
    folder = std::move(parent);
  }
  return folders;
}

std::optional<fs::path> program_file() {
  std::error_code ec;
  // On Linux this link names the running executable. Where it can't be read, the search goes on
  // without the program's folders.
  auto path = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return path;
}

ErrorResult<fs::path> find_game_folder(const std::optional<std::string>& argument,
                                       dialogs::MessageBoxes& boxes,
                                       const std::optional<fs::path>& program) {
  // An explicit argument is returned as given, without the check and without being remembered.
  if (argument) return fs::path(*argument);
  const Settings remembered = load();
  if (!remembered.data.empty()) {
    // A remembered folder that no longer holds the game is passed over, and the search goes on.
    if (auto found = check_game_folder(remembered.data)) return *found;
  }
  for (const auto& folder : candidate_folders(program)) {
    if (auto found = check_game_folder(folder)) return *found;
  }
  return ask_for_folder(remembered, boxes);
}

}  // namespace settings
