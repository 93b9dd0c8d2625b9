#include "tqtool/src/cli.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "tqtool/src/export_images.hpp"
#include "tqtool/src/export_sound.hpp"
#include "tqtool/src/load.hpp"
#include "tqtool/src/quote.hpp"
#include "tqtool/src/reports.hpp"
#include "tqtool/src/uc.hpp"
#include "tqtool/src/usage.hpp"

namespace cli {

namespace {

// Report lines go to the first stream; lines about items a command could
// not draw go to the second.
using Handler = ErrorResult<Unit> (*)(const Args&, const LoadedData&, std::ostream&, std::ostream&);

// Every command word of the usage, routed one by one, so no handler's own
// fall-through (the reports run "avatar" for any word they do not know, the
// sound exports take any word as a song) ever receives a word of another.
struct Command {
  std::string_view word;
  Handler handler;
};

// The sound exports take the arguments alone.
ErrorResult<Unit> sound_export(const Args& args, const LoadedData&, std::ostream& out,
                               std::ostream&) {
  return exports::audio(args, out);
}

ErrorResult<Unit> usecode(const Args& args, const LoadedData& data, std::ostream& out,
                          std::ostream&) {
  return uc::command(args, data, out);
}

constexpr std::array<Command, 19> kCommands = {{
    // Usecode: list, dis, run, smoke, live.
    {"uc", usecode},
    // World and data reports, and the tester's save kit.
    {"info", world},
    {"map", world},
    {"items", world},
    {"eggs", world},
    {"avatar", world},
    {"weapons", world},
    {"saves", world},
    {"kit", world},
    // Image exports.
    {"shape", exports::image_command},
    {"sheet", exports::image_command},
    {"anim", exports::image_command},
    {"fonts", exports::image_command},
    {"cursors", exports::image_command},
    {"gumps", exports::image_command},
    {"film", exports::image_command},
    // Sound exports; they read their archives themselves.
    {"music", sound_export},
    {"sfx", sound_export},
    {"speech", sound_export},
}};

const Command* find_command(std::string_view word) {
  const auto found = std::find_if(kCommands.begin(), kCommands.end(),
                                  [&](const Command& c) { return c.word == word; });
  return found == kCommands.end() ? nullptr : &*found;
}

bool wants_usage(const Args& args) {
  if (args.size() < 2) return true;
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& a) { return a == "-h" || a == "--help"; });
}

ErrorResult<Unit> dispatch(const Args& args, const LoadedData& data, std::ostream& out,
                           std::ostream& err) {
  const std::string& word = args[1];
  const Command* command = find_command(word);
  if (command == nullptr) {
    return fail(Error(fmt::format("unknown command {}\n{}", cli::quoted(word), usage_text())));
  }
  return command->handler(args, data, out, err);
}

// A cause spread over several lines keeps its later lines under its first.
void append_indented(std::string& report, std::string_view prefix, std::string_view text) {
  report += prefix;
  const std::string indent(prefix.size(), ' ');
  for (char c : text) {
    report += c;
    if (c == '\n') report += indent;
  }
  report += '\n';
}

}  // namespace

Args args(int argc, const char* const* argv) {
  Args out;
  for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
  return out;
}

Args expand_map_all(Args args) {
  if (args.size() < 4 || args[1] != "map" || args[3] != "all") return args;
  args[3] = "c";
  const std::array<std::string, 3> rest = {"c", "all", "all"};
  args.insert(args.begin() + 4, rest.begin(), rest.end());
  return args;
}

ErrorResult<Unit> run(Args arguments, std::ostream& out) {
  std::ostream dropped(nullptr);
  return run(std::move(arguments), out, dropped);
}

ErrorResult<Unit> run(Args arguments, std::ostream& out, std::ostream& err) {
  const Args expanded = expand_map_all(std::move(arguments));
  // Before any file is read.
  if (wants_usage(expanded)) return fail(usage_error());
  auto data = load_data(expanded[0]);
  if (!data) return fail(std::move(data).error());
  return dispatch(expanded, *data, out, err);
}

std::string error_report(const Error& error) {
  std::string report = "Error: " + error.message() + "\n";
  if (error.chain.size() < 2) return report;
  report += "\nCaused by:\n";
  const bool numbered = error.chain.size() > 2;
  for (std::size_t i = 1; i < error.chain.size(); ++i) {
    const std::string prefix = numbered ? fmt::format("{:>5}: ", i - 1) : std::string(4, ' ');
    append_indented(report, prefix, error.chain[i]);
  }
  return report;
}

int main(Args arguments, std::ostream& out, std::ostream& err) {
  auto result = run(std::move(arguments), out, err);
  // A report that never reached its reader is a failure, not a success.
  out.flush();
  if (result && !out) result = fail(Error("cannot write the standard output"));
  if (result) return 0;
  err << error_report(result.error());
  err.flush();
  return 1;
}

}  // namespace cli
