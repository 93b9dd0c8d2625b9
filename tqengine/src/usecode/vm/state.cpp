/*
 * Gathers what the scripts of a running game need: the usecode archive, the machine made over it
 * and a table of sound lengths. new_script_state loads the archive first, then the sounds, and
 * gives up with the error text of whichever failed. After that it moves the pieces into one
 * ScriptState and sets the optional ones only when they are present.
 */
#include "tqengine/src/usecode/vm/state.hpp"

#include <algorithm>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/sound.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"

namespace usecode {

namespace {

constexpr std::string_view kSoundArchive = "SOUND/SOUND.FLX";
constexpr std::uint64_t kTicksPerSecond = 30;

// A missing or unreadable archive leaves every length 0 without a word; a
// damaged one is the error that disables the scripts.
ErrorResult<std::vector<std::uint32_t>> read_sound_lengths(const std::filesystem::path& folder) {
  const auto path = gamedata::find_file(folder, kSoundArchive);
  if (!path) return std::vector<std::uint32_t>{};
  auto bytes = gamedata::read_file(*path);
  if (!bytes) return std::vector<std::uint32_t>{};
  auto archive = flex::parse(std::move(*bytes));
  if (!archive) return fail(Error(archive.error()));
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
    // The product is taken in 64 bits so that a long sound cannot overflow it before the division.
    // For example, 22050 samples at rate 11025 give 22050 × 30 / 11025 = 60 ticks.
    const std::uint64_t ticks = std::uint64_t{head->first} * kTicksPerSecond / head->second;
    out[n] = static_cast<std::uint32_t>(std::min<std::uint64_t>(ticks, kMaxSoundTicks));
  }
  return out;
}

ErrorResult<ScriptState> new_script_state(const std::filesystem::path& folder, const GameData& data,
                                          LineSink print_line) {
  auto file = usecode::load(folder);
  if (!file) return fail(Error(file.error()));
  auto sounds = read_sound_lengths(folder);
  if (!sounds) return fail(std::move(sounds).error());
  std::optional<ByteView> globals;
  if (data.flags) globals = ByteView(*data.flags);
  // The machine is made while `file` still holds the archive; the next line moves it away.
  UsecodeVm machine = vm::make(*file, globals);
  ScriptState state{std::move(*file), std::move(machine)};
  if (print_line) state.machine.print_line = std::move(print_line);
  if (data.avatar_name) state.machine.avatar_name = *data.avatar_name;
  state.machine.sound_lengths = std::move(*sounds);
  return state;
}

}  // namespace usecode
