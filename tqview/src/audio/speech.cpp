/*
 * Turns a line of text into one playing voice in two stages. The text is normalised and covered
 * with phrases of the speaker's archive, whose samples wait in `audio.due_speech`; starting it
 * resamples and joins them, then puts the voice into the mixer in place of any speech voice there.
 * Film samples skip the first stage. The mixer's voices are touched only under its lock, while the
 * due speech and the archive cache are used without it.
 */
#include "tqview/src/audio/speech.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "tqdata/src/datafolder.hpp"
#include "tqview/src/audio/speech_text.hpp"
#include "tqview/src/audio/voices.hpp"

namespace audio {

namespace {

// Rounds up, so a part value at the end still gets a place: 5 values from 22050 to 11025 give (5 *
// 11025 + 22049) / 22050 = 3. Callers rule out a `from` of 0, which would divide by zero.
std::uint64_t resampled_length(std::size_t length, std::uint32_t from, std::uint32_t to) {
  if (from == to) return length;
  return (std::uint64_t{length} * to + from - 1) / from;
}

// Linear interpolation at the rate ratio; the last value is held at the end.
void append_resampled(std::vector<float>& out, const std::vector<float>& in, std::uint32_t from,
                      std::uint32_t to) {
  if (from == to) {
    out.insert(out.end(), in.begin(), in.end());
    return;
  }
  const std::uint64_t count = resampled_length(in.size(), from, to);
  const double step = static_cast<double>(from) / to;
  for (std::uint64_t j = 0; j < count; ++j) {
    const double position = static_cast<double>(j) * step;
    // Going up in rate, the last positions lie past the last input value. With 2 values at double
    // the rate they are 0, 0.5, 1 and 1.5, and the clamps make the last one read in[1] twice. An
    // empty input has a count of 0, so `in.size() - 1` never wraps.
    const auto h = std::min(static_cast<std::size_t>(position), in.size() - 1);
    const std::size_t h1 = std::min(h + 1, in.size() - 1);
    const auto f = static_cast<float>(position - static_cast<double>(h));
    out.push_back((1.0f - f) * in[h] + f * in[h1]);
  }
}

void start_speech_voice(Audio& audio, SharedSamples samples, std::uint32_t rate,
                        std::uint16_t item) {
  Voice voice;
  // Input values to advance for each device frame: 11025 on a 44100 device gives 0.25.
  voice.step = static_cast<double>(rate) / audio.device_rate;
  voice.samples = samples;
  voice.gain = kSpeechGain;
  voice.item = item;
  voice.speech = true;
  {
    auto mixer = audio.mixer->lock();
    // Removing and adding under one lock keeps the output thread from mixing two speech voices or
    // a gap between them.
    std::erase_if(mixer->voices, [](const Voice& v) { return v.speech; });
    mixer->voices.push_back(std::move(voice));
  }
  audio.speech_sample = std::move(samples);
  // Whatever was still due is dropped, or it would replace this voice later.
  audio.due_speech.reset();
}

struct JoinedSize {
  std::uint32_t rate = kDefaultSpeechRate;
  std::uint64_t values = 0;
};

// The joined sample's rate and length; none past kMaxSpeechValues.
std::optional<JoinedSize> joined_size(const std::vector<PhraseSample>& phrases) {
  JoinedSize size;
  // The last phrase with a sample sets the rate, so it has to be settled before any length can be
  // counted.
  for (const PhraseSample& p : phrases) {
    if (p.samples && p.rate != 0) size.rate = p.rate;
  }
  for (const PhraseSample& p : phrases) {
    if (!p.samples || p.rate == 0) continue;
    // This must match what `join_phrases` appends for a phrase: 4000 values already at a joined
    // rate of 8000 count as 4000 + 1000.
    size.values += resampled_length(p.samples->size(), p.rate, size.rate) + size.rate / 8;
    if (size.values > kMaxSpeechValues) return std::nullopt;
  }
  return size;
}

// The phrases of the speaker's archive that cover the text; none without
// an archive or a cover.
std::optional<std::vector<PhraseSample>> phrases_of(Audio& audio, std::int32_t speaker,
                                                    std::string_view text) {
  SpeechArchive* archive = speech_archive(audio, speaker);
  if (archive == nullptr) return std::nullopt;
  const auto indices = cover(archive->phrases, normalise(text));
  if (!indices) return std::nullopt;
  std::vector<PhraseSample> phrases;
  for (const std::size_t i : *indices) {
    // Phrase i has its sample in entry i + 1. A phrase without a sample is still listed here and
    // skipped when joining.
    const CachedSample found = sample(archive->bank, std::uint64_t{i} + 1);
    phrases.push_back({found.samples, found.rate});
  }
  return phrases;
}

}  // namespace

SpeechArchive* speech_archive(Audio& audio, std::int32_t speaker) {
  auto it = audio.speech_archives.find(speaker);
  if (it == audio.speech_archives.end()) {
    const std::string path = "SOUND/{}" + std::to_string(speaker) + ".FLX";
    std::optional<SpeechArchive> opened;
    if (auto bank = open_flex(gamedata::find_localized(audio.data_folder, path))) {
      std::vector<std::string> phrases = sound::speech_phrases(bank->archive);
      // `cover` compares bytes, so the phrases need the same normalising as the spoken text.
      for (std::string& p : phrases) p = normalise(p);
      opened = SpeechArchive{std::move(*bank), std::move(phrases)};
    }
    it = audio.speech_archives.emplace(speaker, std::move(opened)).first;
  }
  return it->second ? &*it->second : nullptr;
}

std::optional<JoinedSpeech> join_phrases(const std::vector<PhraseSample>& phrases) {
  // Sizing comes first, so a speech that is too long is refused before any memory is reserved for
  // it.
  const auto size = joined_size(phrases);
  if (!size) return std::nullopt;
  JoinedSpeech joined;
  joined.rate = size->rate;
  joined.samples.reserve(static_cast<std::size_t>(size->values));
  for (const PhraseSample& p : phrases) {
    if (!p.samples || p.rate == 0) continue;
    append_resampled(joined.samples, *p.samples, p.rate, joined.rate);
    joined.samples.resize(joined.samples.size() + joined.rate / 8, 0.0f);
  }
  return joined;
}

std::optional<float> speak(Audio& audio, std::int32_t speaker, std::string_view text,
                           std::uint16_t item) {
  const auto seconds = speak_later(audio, speaker, text, item);
  // When this text can't be spoken nothing starts, even if an earlier speech is still due.
  if (seconds) start_due_speech(audio);
  return seconds;
}

std::optional<float> speak_later(Audio& audio, std::int32_t speaker, std::string_view text,
                                 std::uint16_t item) {
  auto phrases = phrases_of(audio, speaker, text);
  if (!phrases) return std::nullopt;
  const auto size = joined_size(*phrases);
  if (!size) return std::nullopt;
  // A failed call has returned by now and leaves an earlier due speech in place.
  audio.due_speech = DueSpeech{std::move(*phrases), item};
  // The length includes the silence after the last phrase. The rate can't be 0, since
  // `joined_size` takes over only rates other than 0.
  return static_cast<float>(static_cast<double>(size->values) / size->rate);
}

void start_due_speech(Audio& audio) {
  // Taking the speech out first empties the slot even when joining fails.
  const auto due = std::exchange(audio.due_speech, std::nullopt);
  if (!due) return;
  auto joined = join_phrases(due->phrases);
  if (!joined) return;
  ++audio.speeches_built;
  start_speech_voice(audio, std::make_shared<const std::vector<float>>(std::move(joined->samples)),
                     joined->rate, due->item);
}

void play_speech_sample(Audio& audio, const SoundSample& sample) {
  // A rate of 0 would make a voice with step 0, which never moves on.
  if (sample.rate == 0) return;
  start_speech_voice(
      audio, std::make_shared<const std::vector<float>>(sound::samples_to_f32(sample.samples)),
      sample.rate, 0);
}

void stop_speech(Audio& audio) {
  // Without this the next `start_due_speech` would bring speech back after the stop.
  audio.due_speech.reset();
  auto mixer = audio.mixer->lock();
  std::erase_if(mixer->voices, [](const Voice& v) { return v.speech; });
}

}  // namespace audio
