#pragma once
// The tool's usecode commands: "uc list" prints every named class with the
// events it has code for, "uc dis" a class's functions as text; "run" and
// "smoke" are the script runs of uc_run, "live" the headless play of uc_live.

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tqdata/src/error.hpp"
#include "tqdata/src/usecode.hpp"
#include "tqtool/src/args.hpp"
#include "tqtool/src/load.hpp"
#include "tqtool/src/uc_script.hpp"

namespace uc {

// Event names by event number.
extern const std::array<std::string_view, usecode::kEventSlots> kEventNames;

// Loads the data folder's usecode archive, then runs the sub-command at
// argument 2 ("list" when there is none).
ErrorResult<Unit> command(const cli::Args& args, const cli::LoadedData& data, std::ostream& out);

// The names of the events first to last - 1 that have code, in event order;
// with an offset, only those whose code starts there.
std::vector<std::string> event_names(const UsecodeFile& file, std::uint32_t class_number,
                                     std::optional<std::uint64_t> offset, std::uint32_t first,
                                     std::uint32_t last);

// "list": "{n:5} {name:9} {events}" for each named class.
std::string list_text(const UsecodeFile& file);

// "dis": the class line, then each selected function under its header.
// The selector is "all", "@" and a hexadecimal offset, or an event by name
// or number.
ErrorResult<std::string> dis_text(const UsecodeFile& file, std::uint32_t class_number,
                                  std::string_view selector);

// The offset of an "@" selector: unsigned 64-bit hexadecimal, "+" allowed.
ErrorResult<std::uint64_t> parse_hex(std::string_view text);

}  // namespace uc
