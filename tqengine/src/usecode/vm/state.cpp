#include "tqengine/src/usecode/vm/state.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/sound.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"

namespace usecode {

namespace {

constexpr std::string_view kSoundArchive = "SOUND/SOUND.FLX";
constexpr std::uint64_t kTicksPerSecond = 30;

// A missing or unreadable archive leaves every length 0 without a word. A
// damaged one does the same with a warning: the sounds only lose their
// lengths, and the game's scripts must not stop for them.
std::vector<std::uint32_t> read_sound_lengths(const std::filesystem::path& folder, UsecodeVm& m) {
  const auto path = gamedata::find_file(folder, kSoundArchive);
  if (!path) return {};
  auto bytes = gamedata::read_file(*path);
  if (!bytes) return {};
  auto archive = flex::parse(std::move(*bytes));
  if (!archive) {
    vm::print(m, fmt::format("usecode: {} is damaged ({}); every sound length reads as 0",
                             path->string(), archive.error().to_string()));
    return {};
  }
  return sound_lengths(*archive);
}

}  // namespace

std::vector<std::uint32_t> sound_lengths(const FlexArchive& archive) {
  std::vector<std::uint32_t> out(archive.count(), 0);
  for (std::size_t n = 0; n < archive.count(); ++n) {
    const auto entry = flex::entry(archive, n);
    if (!entry) continue;
    const auto head = sound::sample_head(*entry);
    if (!head) continue;
    const std::uint64_t ticks = std::uint64_t{head->first} * kTicksPerSecond / head->second;
    out[n] = static_cast<std::uint32_t>(std::min<std::uint64_t>(ticks, kMaxSoundTicks));
  }
  return out;
}

ErrorResult<ScriptState> new_script_state(const std::filesystem::path& folder, const GameData& data,
                                          LineSink print_line) {
  auto file = usecode::load(folder);
  if (!file) return fail(Error(file.error()));
  std::optional<ByteView> globals;
  if (data.flags) globals = ByteView(*data.flags);
  UsecodeVm machine = vm::make(*file, globals);
  ScriptState state{std::move(*file), std::move(machine)};
  if (print_line) state.machine.print_line = std::move(print_line);
  if (data.avatar_name) state.machine.avatar_name = *data.avatar_name;
  state.machine.sound_lengths = read_sound_lengths(folder, state.machine);
  return state;
}

}  // namespace usecode
