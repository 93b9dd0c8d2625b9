/*
 * Lists usecode classes and disassembles their functions, and routes the other script commands to
 * their own runners. The entry function loads the archive from the data folder and then picks the
 * sub-command. For a disassembly the selector is first turned into a list of start offsets, and
 * each one is printed under a header naming the events that begin there. The table of event names
 * serves both ways, for reading a selector and for labelling output.
 */
#include "tqtool/src/uc.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <limits>

#include "tqdata/src/text.hpp"
#include "tqtool/src/disasm.hpp"
#include "tqtool/src/quote.hpp"
#include "tqtool/src/uc_live.hpp"
#include "tqtool/src/uc_run.hpp"

namespace uc {

// The position is the event number, so "hatch" is event 7. Moving a name changes both what a
// selector means and what the listings say.
const std::array<std::string_view, usecode::kEventSlots> kEventNames = {
    "look",          "use",           "anim",    "setActivity", "cachedIn",
    "hit",           "gotHit",        "hatch",   "schedule",    "release",
    "equip",         "unequip",       "combine", "func0D",      "calledFromAnim",
    "enterFastArea", "leaveFastArea", "cast",    "justMoved",   "AvatarStoleSomething",
    "animGetHit",    "guardianBark",  "func16",  "func17",      "func18",
    "func19",        "func1A",        "func1B",  "func1C",      "func1D",
    "func1E",        "func1F",
};

namespace {

// Pads to `width` characters (code points), as names may hold U+FFFD.
std::string padded(const std::string& text, std::size_t width) {
  std::size_t count = 0;
  // Reading a code point moves `pos` on, so the loop counts characters while stepping over bytes.
  for (std::size_t pos = 0; pos < text.size(); ++count) text::next_code_point(text, pos);
  // Text already at the width or past it is returned whole, never cut.
  return count >= width ? text : text + std::string(width - count, ' ');
}

// An event by its exact name, else by an unsigned decimal number.
std::optional<std::uint32_t> event_number(std::string_view text) {
  // Names are tried before numbers, and the match is case-sensitive.
  for (std::uint32_t e = 0; e < kEventNames.size(); ++e) {
    if (kEventNames[e] == text) return e;
  }
  auto number = cli::parse_usize(text, "event");
  // Text that is no number and a number past the table both read as no event, so the caller has
  // one message for them.
  if (!number || *number >= kEventNames.size()) return std::nullopt;
  return static_cast<std::uint32_t>(*number);
}

ErrorResult<std::vector<std::uint64_t>> selected_starts(const UsecodeFile& file,
                                                        std::uint32_t class_number, ByteView code,
                                                        std::string_view selector) {
  if (selector == "all") return function_starts(code);
  if (!selector.empty() && selector.front() == '@') {
    // The offset is used as given, not compared with the starts of functions: "@1f" begins at byte
    // 31.
    auto offset = parse_hex(selector.substr(1));
    if (!offset) return fail(std::move(offset).error());
    return std::vector<std::uint64_t>{*offset};
  }
  const auto event = event_number(selector);
  // A known event for which this class has no code ends in the same message as an unknown one.
  const auto offset = event ? usecode::event_offset(file, class_number, *event) : std::nullopt;
  if (!offset) return fail(Error(fmt::format("no such event {}", selector)));
  return std::vector<std::uint64_t>{*offset};
}

ErrorResult<Unit> list(const UsecodeFile& file, std::ostream& out) {
  out << list_text(file);
  return Unit{};
}

ErrorResult<Unit> dis(const cli::Args& args, const UsecodeFile& file, std::ostream& out) {
  auto class_number = cli::arg_u32(args, 3, "0", "class");
  if (!class_number) return fail(std::move(class_number).error());
  auto text = dis_text(file, *class_number, cli::arg_text(args, 4, "all"));
  if (!text) return fail(std::move(text).error());
  out << *text;
  return Unit{};
}

}  // namespace

std::vector<std::string> event_names(const UsecodeFile& file, std::uint32_t class_number,
                                     std::optional<std::uint64_t> offset, std::uint32_t first,
                                     std::uint32_t last) {
  std::vector<std::string> names;
  for (std::uint32_t e = first; e < last && e < kEventNames.size(); ++e) {
    const auto at = usecode::event_offset(file, class_number, e);
    // Without an offset every event with code is named. With one, several names may come back,
    // since events can share a start.
    if (at && (!offset || *offset == *at)) names.emplace_back(kEventNames[e]);
  }
  return names;
}

std::string list_text(const UsecodeFile& file) {
  std::string text;
  const std::size_t entries = file.archive.count();
  // The last two entries are not taken as classes: an archive of five gives 0, 1 and 2. Adding to
  // `n` rather than subtracting from the count keeps an archive of fewer than two entries from
  // wrapping round to a huge limit.
  for (std::uint64_t n = 0; n + 2 < entries; ++n) {
    const auto number = static_cast<std::uint32_t>(n);
    const auto name = class_name(file, number);
    if (!name) continue;
    const auto events = event_names(file, number, std::nullopt, 0, usecode::kEventSlots);
    text += fmt::format("{:5} {} {}\n", number, padded(*name, 9), fmt::join(events, " "));
  }
  return text;
}

ErrorResult<std::string> dis_text(const UsecodeFile& file, std::uint32_t class_number,
                                  std::string_view selector) {
  // Checked before the selector is read, so a class without code is reported as such whatever the
  // selector says.
  const auto code = usecode::class_bytes(file, class_number);
  if (!code) return fail(Error(fmt::format("class {} has no code", class_number)));
  auto starts = selected_starts(file, class_number, *code, selector);
  if (!starts) return fail(std::move(starts).error());
  std::string text =
      fmt::format("class {} {}\n", class_number, class_name(file, class_number).value_or(""));
  for (const std::uint64_t start : *starts) {
    const auto events = event_names(file, class_number, start, 0, usecode::kEventSlots);
    text += fmt::format("\n; function @{:#x} {}\n", start, fmt::join(events, ", "));
    text += disassemble_line(*code, start);
  }
  return text;
}

ErrorResult<std::uint64_t> parse_hex(std::string_view text) {
  if (text.empty()) return fail(Error("cannot parse integer from empty string"));
  std::string_view digits = text.front() == '+' ? text.substr(1) : text;
  if (digits.empty()) return fail(Error("invalid digit found in string"));
  std::uint64_t value = 0;
  for (const char c : digits) {
    std::uint64_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint64_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint64_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint64_t>(c - 'A' + 10);
    } else {
      return fail(Error("invalid digit found in string"));
    }
    // The top four bits must be clear before the shift, or they would be lost. Sixteen significant
    // digits fit and a seventeenth fails, while leading zeros cost nothing.
    if (value > (std::numeric_limits<std::uint64_t>::max() >> 4))
      return fail(Error("number too large to fit in target type"));
    value = (value << 4) | digit;
  }
  return value;
}

ErrorResult<Unit> command(const cli::Args& args, const cli::LoadedData& data, std::ostream& out) {
  // The archive is loaded before the word is looked at, so a folder without a readable one fails
  // for every sub-command, even an unknown one.
  auto file = usecode::load(args[0]);
  if (!file) return fail(Error(file.error()));
  const std::string word = cli::arg_text(args, 2, "list");
  if (word == "list") return list(*file, out);
  if (word == "dis") return dis(args, *file, out);
  if (word == "run") return run(args, data.game, *file, out);
  if (word == "smoke") return smoke(args, data.game, *file, out);
  // The live run gets neither the loaded data nor the archive; it starts a game of its own from
  // the folder in the arguments.
  if (word == "live") return live(args, out);
  return fail(Error(fmt::format("unknown uc command {}", cli::quoted(word))));
}

}  // namespace uc
