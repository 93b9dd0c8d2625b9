#pragma once
// Speech: spoken text turned into one sample joined from the phrases of the
// speaker's archive, and the speech samples of films. At most one speech
// voice plays; a new one replaces it at once. Speech doesn't depend on the
// effects switch.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tqdata/src/sound.hpp"
#include "tqview/src/audio/audio_record.hpp"

namespace audio {

constexpr float kSpeechGain = 1.2f;
// The rate of a speech sample none of whose phrases has a sample.
constexpr std::uint32_t kDefaultSpeechRate = 11111;
// The longest speech sample built, in values: a speech archive whose
// phrases would add up to more is not spoken rather than filling memory.
constexpr std::uint64_t kMaxSpeechValues = sound::kMaxSamples;

// The speaker's archive, opened on first use; none is cached too.
SpeechArchive* speech_archive(Audio& audio, std::int32_t speaker);

// The phrases joined at the rate of the last one, each followed by an eighth
// of a second of silence; phrases at other rates are resampled to it, so
// none plays at the wrong pitch. None when the result would be too long.
struct JoinedSpeech {
  std::vector<float> samples;
  std::uint32_t rate = kDefaultSpeechRate;
};
std::optional<JoinedSpeech> join_phrases(const std::vector<PhraseSample>& phrases);

// Speaks the text with the speaker's phrases, tied to `item` (0 for none);
// the length in seconds, or none when nothing was spoken.
std::optional<float> speak(Audio& audio, std::int32_t speaker, std::string_view text,
                           std::uint16_t item);
// As `speak`, but the sample is built and started by `start_due_speech`, and
// only for the last such speech: a frame's many barks would each replace
// the one before at once. Stopping the speech drops the due one too.
std::optional<float> speak_later(Audio& audio, std::int32_t speaker, std::string_view text,
                                 std::uint16_t item);
void start_due_speech(Audio& audio);
// A film's speech.
void play_speech_sample(Audio& audio, const SoundSample& sample);
void stop_speech(Audio& audio);

}  // namespace audio
