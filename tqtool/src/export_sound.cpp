/*
 * Turns the sound archives into listings or WAV files. The entry point picks a command by the word
 * at position 1; the command reads its archive, prints a list when the selecting word is "list" or
 * absent, and otherwise decodes one item and writes it. Effects and speech are built whole in
 * memory before the target is replaced, while songs are rendered block by block into a pending
 * file that is committed last. Errors travel back as values, and a "wrote" line is printed only
 * once the file is in place.
 */
#include "tqtool/src/export_sound.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>
#include <utility>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/files.hpp"
#include "tqdata/src/fluid_synth.hpp"
#include "tqdata/src/soundfont.hpp"
#include "tqdata/src/text.hpp"
#include "tqtool/src/quote.hpp"
#include "tqtool/src/wav.hpp"

namespace exports {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kNameBytes = 8;
// Two channels of 16 bits, so 2 x 2 bytes.
constexpr std::uint64_t kSongFrameBytes = 4;
// Frames rendered and written at a time: a whole number of the player's
// 64-frame blocks, so the output matches one render of the whole length.
constexpr std::size_t kWriteFrames = music::kBlockFrames * 256;

// Takes the outcome of a path lookup rather than a path, so that a failed lookup, read or parse
// comes back as one kind of error and callers test once.
ErrorResult<FlexArchive> read_archive(DataResult<fs::path> path) {
  if (!path) return fail(Error(path.error()));
  auto data = gamedata::read_file(*path);
  if (!data) return fail(Error(data.error()));
  auto archive = flex::parse(std::move(*data));
  if (!archive) return fail(Error(archive.error()));
  return std::move(*archive);
}

// None covers an index past the end, an entry that can't be had and bytes that don't decode;
// callers don't tell these apart. The index is compared in 64 bits before the cast, so a huge
// typed number can't be cut down to a valid one.
std::optional<SoundSample> decode_entry(const FlexArchive& archive, std::uint64_t index) {
  if (index >= archive.count()) return std::nullopt;
  const auto entry = flex::entry(archive, static_cast<std::size_t>(index));
  if (!entry) return std::nullopt;
  return sound::decode(*entry);
}

// The name table can be shorter than the archive, so an index past it gives an empty name, not an
// error.
std::string name_or_empty(const std::vector<std::string>& names, std::uint64_t index) {
  return index < names.size() ? names[static_cast<std::size_t>(index)] : std::string();
}

// The WAV bytes are complete before the target is touched, so a sound too long for the format
// leaves an existing file as it was.
ErrorResult<Unit> write_sound(const SoundSample& sound, const std::string& path) {
  auto file = wav_8bit(sound);
  if (!file) return fail(std::move(file).error());
  if (auto written = files::replace(path, *file); !written) return fail(std::move(written).error());
  return Unit{};
}

// --- music ---

ErrorResult<Unit> music_command(const cli::Args& args, std::ostream& out) {
  const fs::path folder = args[0];
  auto archive = read_archive(gamedata::find_file(folder, "SOUND/MUSIC.FLX"));
  if (!archive) return fail(std::move(archive).error());
  const std::vector<SongEntry> songs = music::song_list(*archive);
  const std::string name = cli::arg_text(args, 2, "list");
  if (name == "list") {
    for (const SongEntry& song : songs)
      out << fmt::format("{:<10} (#{})\n", song.name, song.number);
    return Unit{};
  }
  const auto song =
      std::find_if(songs.begin(), songs.end(), [&](const SongEntry& s) { return s.name == name; });
  if (song == songs.end())
    return fail(Error(fmt::format("no song {}; try `music list`", cli::quoted(name))));
  // A missing entry and one that doesn't parse both end as empty events and share one message.
  const auto entry = flex::entry(*archive, song->number);
  auto events = entry ? music::parse_xmidi(*entry, 0) : std::nullopt;
  if (!events) return fail(Error(fmt::format("couldn't decode {}", name)));

  const auto soundfont = music::find_soundfont(folder, {});
  if (!soundfont) return fail(Error("no SoundFont found; set TQ_SOUNDFONT=/path/to/GM.sf2"));
  auto player = music::load_soundfont(*soundfont, kSongRate);
  if (!player) return fail(Error(player.error()));
  music::set_events(*player, std::move(*events));

  // The length stands at position 4, behind the path at 3, so it can be given only together with a
  // path.
  const auto seconds = cli::arg_u32(args, 4, "30", "seconds");
  if (!seconds) return fail(seconds.error());
  const std::string path = cli::arg_text(args, 3, "music.wav");
  const auto peak_value = write_song(*player, *seconds, path);
  if (!peak_value) return fail(peak_value.error());
  out << fmt::format("wrote {}: {} {}s with {} (peak {:.2f})\n", path, name, *seconds,
                     soundfont->string(), *peak_value);
  return Unit{};
}

// --- sfx ---

void list_effects(const FlexArchive& archive, const std::vector<std::string>& names,
                  std::ostream& out) {
  // Entry 0 holds the names, so effects start at 1. Entries that don't decode are skipped, which
  // can leave gaps in the printed numbers.
  for (std::size_t i = 1; i < archive.count(); ++i) {
    const auto sound = decode_entry(archive, i);
    if (!sound) continue;
    out << fmt::format("{:>3} {:<8} {:>5.2f}s {} Hz\n", i, name_or_empty(names, i),
                       sound::duration(*sound), sound->rate);
  }
}

bool same_name(std::string_view a, std::string_view b) {
  return text::ascii_upper(a) == text::ascii_upper(b);
}

// A number, else the first name that matches without regard to case.
std::optional<std::uint64_t> effect_number(const std::string& which,
                                           const std::vector<std::string>& names) {
  // The number is tried first, so an effect whose name itself parses as a number is reached by its
  // index, not by that name.
  if (auto number = cli::parse_usize(which, "effect")) return *number;
  const auto found = std::find_if(names.begin(), names.end(),
                                  [&](const std::string& n) { return same_name(n, which); });
  if (found == names.end()) return std::nullopt;
  // The position in the table is the entry number; of several equal names the lowest wins.
  return static_cast<std::uint64_t>(found - names.begin());
}

ErrorResult<Unit> sfx_command(const cli::Args& args, std::ostream& out) {
  auto archive = read_archive(gamedata::find_file(args[0], "SOUND/SOUND.FLX"));
  if (!archive) return fail(std::move(archive).error());
  const std::vector<std::string> names = name_list(*archive);
  const std::string which = cli::arg_text(args, 2, "list");
  if (which == "list") {
    list_effects(*archive, names, out);
    return Unit{};
  }
  const auto number = effect_number(which, names);
  if (!number) return fail(Error(fmt::format("no effect {}; try `sfx list`", cli::quoted(which))));
  const auto sound = decode_entry(*archive, *number);
  if (!sound) return fail(Error(fmt::format("effect {} is empty or can't be decoded", *number)));
  const std::string path = cli::arg_text(args, 3, "sfx.wav");
  if (auto written = write_sound(*sound, path); !written) return written;
  out << fmt::format("wrote {}: effect {} {}, {:.2f}s at {} Hz\n", path, *number,
                     name_or_empty(names, *number), sound::duration(*sound), sound->rate);
  return Unit{};
}

// --- speech ---

// Phrase n is held in entry n + 1; the largest number has no entry at all.
std::optional<SoundSample> phrase_sound(const FlexArchive& archive, std::uint64_t phrase) {
  // Adding 1 to the largest value would wrap to 0 and pick entry 0 for a phrase that doesn't
  // exist.
  if (phrase == std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
  return decode_entry(archive, phrase + 1);
}

void list_phrases(const FlexArchive& archive, const std::vector<std::string>& phrases,
                  std::ostream& out) {
  // Unlike the effects, a phrase without audio is still listed, with 0.00s, so its text can be
  // read.
  for (std::size_t n = 0; n < phrases.size(); ++n) {
    const auto sound = phrase_sound(archive, n);
    const float seconds = sound ? sound::duration(*sound) : 0.0f;
    out << fmt::format("{:>3} {:>5.2f}s {}\n", n, seconds, phrases[n]);
  }
}

ErrorResult<Unit> speech_command(const cli::Args& args, std::ostream& out) {
  const auto shape = cli::arg_u32(args, 2, "44", "shape");
  if (!shape) return fail(shape.error());
  // The doubled braces come out of the formatting as a single pair: shape 44 gives
  // "SOUND/{}44.FLX", and the lookup receives the remaining {}.
  auto archive =
      read_archive(gamedata::find_localized(args[0], fmt::format("SOUND/{{}}{}.FLX", *shape)));
  if (!archive) return fail(std::move(archive).error());
  const std::vector<std::string> phrases = sound::speech_phrases(*archive);
  const std::string which = cli::arg_text(args, 3, "list");
  if (which == "list") {
    list_phrases(*archive, phrases, out);
    return Unit{};
  }
  const auto phrase = cli::parse_usize(which, "phrase");
  if (!phrase) return fail(phrase.error());
  const auto sound = phrase_sound(*archive, *phrase);
  if (!sound) return fail(Error(fmt::format("phrase {} has no audio", *phrase)));
  const std::string path = cli::arg_text(args, 4, "speech.wav");
  if (auto written = write_sound(*sound, path); !written) return written;
  out << fmt::format("wrote {}: {:.2f}s \"{}\"\n", path, sound::duration(*sound),
                     name_or_empty(phrases, *phrase));
  return Unit{};
}

// NaN is caught first because the clamp would let it through and its conversion to an integer is
// undefined. Scaling by 32,767 keeps both ends in range: 1.0 gives 32767, -1.0 gives -32767 and
// 0.5 gives 16383.
std::int16_t to_pcm16(float sample) {
  if (std::isnan(sample)) return 0;
  return static_cast<std::int16_t>(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
}

}  // namespace

// The divisions round down to the last whole second that fits: 24,347 seconds take 4,294,810,800
// bytes, and one more would add 176,400 and pass the 32-bit range.
std::uint32_t max_song_seconds() {
  return static_cast<std::uint32_t>(wav::kMaxDataLength / kSongFrameBytes / kSongRate);
}

// Position 1 is read only after the size shows that it exists. The commands read position 0
// without such a test, so the folder must be present.
ErrorResult<Unit> audio(const cli::Args& args, std::ostream& out) {
  if (args.size() > 1 && args[1] == "speech") return speech_command(args, out);
  if (args.size() > 1 && args[1] == "sfx") return sfx_command(args, out);
  return music_command(args, out);
}

std::vector<std::string> name_list(const FlexArchive& archive) {
  std::vector<std::string> names;
  const auto entry = flex::entry(archive, 0);
  if (!entry) return names;
  // The minimum keeps the last slice inside the entry: 20 bytes are cut into 8, 8 and 4.
  for (std::size_t at = 0; at < entry->size(); at += kNameBytes) {
    std::string name =
        text::utf8_lossy(entry->subspan(at, std::min(kNameBytes, entry->size() - at)));
    while (!name.empty() && (name.back() == '\0' || name.back() == ' ')) name.pop_back();
    // A blank slot still adds an empty name; dropping it would shift the later names off their
    // entry numbers.
    names.push_back(std::move(name));
  }
  return names;
}

Bytes pcm16(std::span<const float> left, std::span<const float> right) {
  // The shorter side sets the length, so the surplus of a longer one is dropped and neither is
  // read past its end.
  const std::size_t frames = std::min(left.size(), right.size());
  bytes::Writer out;
  for (std::size_t i = 0; i < frames; ++i) out.i16(to_pcm16(left[i])).i16(to_pcm16(right[i]));
  return out.take();
}

// The start value carries the peak of earlier blocks, which lets write_song keep a running
// maximum. Samples are measured before the clamp in pcm16, so a result above 1.0 means that the
// written samples were clipped.
float peak(std::span<const float> left, std::span<const float> right, float start) {
  float best = start;
  for (const auto side : {left, right}) {
    for (const float sample : side) {
      if (!std::isnan(sample)) best = std::max(best, std::fabs(sample));
    }
  }
  return best;
}

// Making the header is also the test of the length, so the samples are appended only once it has
// succeeded.
ErrorResult<Bytes> wav_8bit(const SoundSample& sound) {
  auto file = wav::header({1, sound.rate, 8}, sound.samples.size());
  if (!file) return file;
  file->insert(file->end(), sound.samples.begin(), sound.samples.end());
  return file;
}

ErrorResult<float> write_song(MusicPlayer& player, std::uint32_t seconds, const std::string& path) {
  // This limit also keeps the final data length within what the header accepts, which is why the
  // header results below are dereferenced without a test.
  if (seconds > max_song_seconds()) {
    return fail(Error(fmt::format("seconds must be at most {} for a WAV file, got {}",
                                  max_song_seconds(), seconds)));
  }
  const std::uint64_t frames = std::uint64_t{seconds} * kSongRate;
  const wav::Format format{2, kSongRate, 16};
  auto file = files::PendingFile::open(path);
  if (!file) return fail(std::move(file).error());
  // The header is written again at the end with the length actually written.
  if (auto written = file->write(*wav::header(format, 0)); !written)
    return fail(std::move(written).error());
  // A short song gets buffers no larger than itself. Zero seconds gives empty buffers, skips the
  // loop and writes a file with no samples and a peak of 0.
  const std::size_t block = static_cast<std::size_t>(std::min<std::uint64_t>(frames, kWriteFrames));
  std::vector<float> left(block), right(block);
  float loudest = 0.0f;
  for (std::uint64_t done = 0; done < frames;) {
    // The last block is cut to what remains: one second, 44,100 frames, goes out as 16,384, 16,384
    // and 11,332.
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(block, frames - done));
    const std::span<float> l(left.data(), count), r(right.data(), count);
    music::render(player, l, r);
    loudest = peak(l, r, loudest);
    if (auto written = file->write(pcm16(l, r)); !written) return fail(std::move(written).error());
    done += count;
  }
  // The patch overwrites the placeholder from offset 0, so it relies on the header having the same
  // size for either length. It has to come before the commit, which puts the file in place.
  if (auto patched = file->patch(0, *wav::header(format, frames * kSongFrameBytes)); !patched)
    return fail(std::move(patched).error());
  if (auto committed = file->commit(); !committed) return fail(std::move(committed).error());
  return loudest;
}

}  // namespace exports
