/*
 * Takes the player from its arguments to a started game, or to the report of why there is none.
 * The help words are looked for first, then "--save" and its number are cut out, and what is left
 * is read by position: the folder, then the map. Failures travel back as error values, and
 * report_fatal turns the last one into a box, a printed line and the exit status.
 */
#include "tqview/src/app/startup.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>

#include "tqview/src/platform/game_folder.hpp"
#include "tqview/src/platform/numbers.hpp"
#include "tqview/src/ui/screens/game_slots.hpp"

namespace startup {

namespace {

// Digits with one optional "+"; signs, spaces and overflow fail.
template <class T>
ErrorResult<T> whole_number(const std::string& text, std::string_view what) {
  // The type sets the range: 70000 is accepted as a 32-bit save slot but fails as a 16-bit map.
  const auto value = numbers::parse<T>(text);
  if (!value) return fail(Error(fmt::format("{} must be a number, got {}", what, text)));
  return *value;
}

}  // namespace

Args arguments(int argc, const char* const* argv) {
  Args args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

bool wants_help(const Args& args) {
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& a) { return a == "--help" || a == "-h"; });
}

// Works on its own copy of the arguments, so the option may stand anywhere: "data --save 3 12"
// gives slot 3 and the rest "data 12". Only the first "--save" is taken out; a second one stays in
// the rest and is read by position.
ErrorResult<SlotAndRest> take_save_slot(Args args) {
  const auto at = std::find(args.begin(), args.end(), "--save");
  if (at == args.end()) return SlotAndRest{std::nullopt, std::move(args)};
  if (at + 1 == args.end()) return fail(Error("--save needs a slot number"));
  auto slot = whole_number<std::uint32_t>(*(at + 1), "save slot");
  if (!slot) return fail(std::move(slot).error());
  args.erase(at, at + 2);
  return SlotAndRest{*slot, std::move(args)};
}

ErrorResult<std::optional<std::uint16_t>> map_argument(const Args& rest) {
  // The first argument is the folder, so a map can't be given without one. Arguments after the
  // second are ignored.
  if (rest.size() < 2) return std::optional<std::uint16_t>();
  auto map = whole_number<std::uint16_t>(rest[1], "map");
  if (!map) return fail(std::move(map).error());
  return std::optional<std::uint16_t>(*map);
}

ErrorResult<std::optional<Launch>> read_command_line(
    const Args& args, std::ostream& out, dialogs::MessageBoxes& boxes,
    const std::optional<std::filesystem::path>& program) {
  // Comes before any parsing, so "--save x --help" prints the usage instead of failing on the
  // slot.
  if (wants_help(args)) {
    out << kUsage;
    return std::optional<Launch>();
  }
  auto taken = take_save_slot(args);
  if (!taken) return fail(std::move(taken).error());
  const Args& rest = taken->rest;
  const auto folder_argument = rest.empty() ? std::nullopt : std::optional<std::string>(rest[0]);
  auto folder = settings::find_game_folder(folder_argument, boxes, program);
  if (!folder) return fail(std::move(folder).error());
  auto map = map_argument(rest);
  if (!map) return fail(std::move(map).error());
  return std::optional<Launch>(Launch{std::move(*folder), taken->slot, *map});
}

ErrorResult<Unit> check_folder_exists(const std::filesystem::path& folder) {
  std::error_code error;
  const auto status = std::filesystem::status(folder, error);
  // The type is tested before `error`, because a missing path may set `error` as well and would
  // then slip past the next test.
  if (status.type() == std::filesystem::file_type::not_found) {
    return fail(Error(fmt::format("the game folder {} does not exist", folder.string())));
  }
  if (!error && !std::filesystem::is_directory(status)) {
    return fail(Error(fmt::format("the game folder {} is not a folder", folder.string())));
  }
  // Other failures to look are left to the start, which names the file.
  return Unit{};
}

ErrorResult<Game> start_game(const Launch& launch) {
  return keys::start_slot(launch.folder, launch.slot.value_or(keys::kNewGameSlot), launch.map);
}

int report_fatal(const Error& error, dialogs::MessageBoxes& boxes, std::ostream& errors) {
  const std::string text = error.to_string();
  // The outcome is kept until the error itself has been printed, so a failed box can't hide the
  // error.
  const auto shown = boxes.show(dialogs::Level::Error, "Veltmoorgate", text);
  errors << "Error: " << text << '\n';
  // A player started from a desktop has only the box: when it fails, the
  // error stream is all that is left, and it says why the box is missing.
  if (!shown) errors << "(the error box couldn't be shown: " << shown.error().to_string() << ")\n";
  return 1;
}

}  // namespace startup
