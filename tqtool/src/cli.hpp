#pragma once
// The tool's entry: the argument checks, the data load, the dispatch of the
// command word, and how an error reaches the user.

#include <ostream>
#include <string>
#include <string_view>

#include "tqdata/src/error.hpp"
#include "tqtool/src/args.hpp"

namespace cli {

// The command line's texts after the program's own path.
Args args(int argc, const char* const* argv);

// A map command whose argument 3 is "all" becomes one over the whole map:
// folder, map, M, all, rest... → folder, map, M, c, c, all, all, rest...
Args expand_map_all(Args args);

// One run of the tool over the arguments (the folder first): the usage
// checks, the data load, then the command. Report lines go to `out`, a line
// for each item a command could not draw to `err`.
ErrorResult<Unit> run(Args args, std::ostream& out, std::ostream& err);
// The same without those lines.
ErrorResult<Unit> run(Args args, std::ostream& out);

// The error as the user sees it: "Error: " and the outermost message; with
// causes, an empty line, "Caused by:" and one indented line per cause,
// numbered when there are two or more.
std::string error_report(const Error& error);

// The program: runs, writes the error report to `err`, and returns the exit
// status, 0 after success and 1 after an error. Output that could not be
// written to `out` is the error "cannot write the standard output".
int main(Args args, std::ostream& out, std::ostream& err);

}  // namespace cli
