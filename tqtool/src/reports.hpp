#pragma once
// The tool's reports on the loaded game: archive counts and the items of
// every map, where the Avatar is, the executable's weapon table and the
// saved games. Every report line goes to `out`.

#include <cstdint>
#include <ostream>
#include <string>

#include "tqdata/src/error.hpp"
#include "tqtool/src/args.hpp"
#include "tqtool/src/load.hpp"

namespace cli {

// The world and data commands, chosen by the word at position 1; a word
// this entry does not know runs the Avatar report. Lines about items that
// a report could not draw go to `err`.
ErrorResult<Unit> world(const Args& args, const LoadedData& data, std::ostream& out,
                        std::ostream& err);

// The counts; frames the decoder refused are said on `err` and counted in a
// line "frames not drawn: {}" right after the shapes line.
ErrorResult<Unit> report_info(const GameData& data, std::ostream& out, std::ostream& err);
ErrorResult<Unit> report_avatar(const GameData& data, std::ostream& out);
ErrorResult<Unit> report_weapons(const GameData& data, std::ostream& out);
// The saves of the data folder, each opened for its Avatar and its clock.
ErrorResult<Unit> report_saves(const std::string& folder, std::ostream& out);

// "day D HH:MM" of a game clock in ticks.
std::string clock_text(std::uint32_t ticks);

}  // namespace cli
