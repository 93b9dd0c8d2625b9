/*
 * Starts, stops and adjusts effect voices in the mixer shared with the output thread. A sound
 * number is looked up in the bank's cache, decoded when new, and becomes a voice whose gain is
 * computed from the stored sound factor, the ambience level and its own volume. Later changes to a
 * factor or the ambience are stored first and then applied to the playing voices by the same
 * formula. Side gains are kept apart from that gain, so moving an item never disturbs its
 * loudness.
 */
#include "tqview/src/audio/voices.hpp"

#include <algorithm>
#include <tuple>

#include "tqdata/src/datafolder.hpp"

namespace audio {

namespace {

// Even at full ambience, background sounds get a quarter of the normal level.
constexpr float kBackgroundShare = 0.25f;

float factor_of(const Audio& audio, std::uint16_t sound) {
  const auto it = audio.sound_volumes.find(sound);
  // A sound whose volume was never set plays at its full level.
  return it == audio.sound_volumes.end() ? 1.0f : it->second;
}

float level_of(float ambience, std::uint16_t sound, bool looping) {
  return is_background(sound, looping) ? ambience * kBackgroundShare : 1.0f;
}

// A voice's gain from its sound's factor, the level and the volume it was
// started with: changing one never loses the others.
float effect_gain(const Audio& audio, const Voice& voice) {
  // For example, a factor of 0.2, a background sound at ambience 0.5 (level 0.125) and a volume of
  // 0.8 give 0.02.
  return factor_of(audio, voice.sound) * level_of(audio.ambience, voice.sound, voice.looping) *
         voice.volume;
}

}  // namespace

bool is_background(std::uint16_t sound, bool looping) {
  return looping || sound == 122 || sound == 163;
}

std::pair<float, float> side_gains(const std::optional<StereoPosition>& position) {
  if (!position) return {1.0f, 1.0f};
  // A positive pan lowers only the left side and a negative one only the right. Pan 0.5 at
  // distance gain 0.8 gives left 0.65 * 0.8 = 0.52 and right 0.8.
  const float left = (1.0f - 0.7f * std::max(position->pan, 0.0f)) * position->distance_gain;
  const float right = (1.0f + 0.7f * std::min(position->pan, 0.0f)) * position->distance_gain;
  return {left, right};
}

CachedSample sample(SoundBank& bank, std::uint64_t entry) {
  if (const auto it = bank.cache.find(entry); it != bank.cache.end()) return it->second;
  CachedSample found;
  // The bound is checked on the full 64-bit number, before the cast that could shorten it.
  const auto bytes = entry < bank.archive.count()
                         ? flex::entry(bank.archive, static_cast<std::size_t>(entry))
                         : std::nullopt;
  if (bytes) {
    if (const auto decoded = sound::decode(*bytes)) {
      found.samples =
          std::make_shared<const std::vector<float>>(sound::samples_to_f32(decoded->samples));
      found.rate = decoded->rate;
    }
  }
  // An entry that is absent or doesn't decode is stored without samples, so later calls return at
  // the cache lookup instead of trying again. Copies of a found entry share one sample buffer.
  bank.cache.emplace(entry, found);
  return found;
}

std::optional<SoundBank> open_flex(const DataResult<std::filesystem::path>& path) {
  if (!path) return std::nullopt;
  auto bytes = gamedata::read_file(*path);
  if (!bytes) return std::nullopt;
  auto archive = flex::parse(std::move(*bytes));
  if (!archive) return std::nullopt;
  return SoundBank{std::move(*archive), {}};
}

void play_sound(Audio& audio, std::uint16_t sound, std::uint16_t item, bool looping,
                const std::optional<StereoPosition>& position, float volume) {
  if (!audio.effects_on || !audio.sound_bank) return;
  // Looking up and decoding happen before the mixer is locked, so the output thread doesn't wait
  // for them.
  const CachedSample found = sample(*audio.sound_bank, sound);
  if (!found.samples || found.rate == 0) return;
  Voice voice;
  voice.step = static_cast<double>(found.rate) / audio.device_rate;
  std::tie(voice.left_gain, voice.right_gain) = side_gains(position);
  voice.samples = found.samples;
  voice.item = item;
  voice.sound = sound;
  voice.looping = looping;
  voice.volume = volume;
  voice.gain = effect_gain(audio, voice);
  auto mixer = audio.mixer->lock();
  // The old voice goes before the count is taken, so a loop can restart at the bound: of 256
  // effects its own is removed, 255 remain and the new one fits.
  if (looping) {
    // A looping sound of an item runs at most once.
    std::erase_if(mixer->voices,
                  [&](const Voice& v) { return !v.speech && v.sound == sound && v.item == item; });
  }
  const auto effects = std::count_if(mixer->voices.begin(), mixer->voices.end(),
                                     [](const Voice& v) { return !v.speech; });
  if (static_cast<std::size_t>(effects) >= kMaxEffectVoices) return;
  mixer->voices.push_back(std::move(voice));
}

void play_item_sound(Audio& audio, std::uint16_t sound, std::uint16_t item, bool loud,
                     const std::optional<StereoPosition>& position) {
  if (!audio.footsteps_on) return;
  play_sound(audio, sound, item, false, position, loud ? 0.8f : 0.5f);
}

void stop_sound(Audio& audio, std::uint16_t sound, std::optional<std::uint16_t> item) {
  auto mixer = audio.mixer->lock();
  // Without an item, the sound stops at every item. Speech voices are passed over.
  std::erase_if(mixer->voices, [&](const Voice& v) {
    return !v.speech && v.sound == sound && (!item || v.item == *item);
  });
}

void set_sound_volume(Audio& audio, std::uint16_t sound, std::uint8_t level) {
  // The factor is stored before the voices are updated because `effect_gain` reads it back. It
  // also applies to voices started later, so it is kept when none is playing now.
  audio.sound_volumes[sound] = static_cast<float>(level) / 255.0f;
  auto mixer = audio.mixer->lock();
  for (Voice& v : mixer->voices) {
    if (!v.speech && v.sound == sound) v.gain = effect_gain(audio, v);
  }
}

void set_ambience(Audio& audio, float level) {
  audio.ambience = std::clamp(level, 0.0f, 1.0f);
  auto mixer = audio.mixer->lock();
  for (Voice& v : mixer->voices) {
    // All effects are recomputed, though the ambience changes only the background ones; the others
    // get the same gain again.
    if (!v.speech) v.gain = effect_gain(audio, v);
  }
}

void toggle_effects(Audio& audio) {
  audio.effects_on = !audio.effects_on;
  // Switching on brings nothing back: the voices cleared when switching off are gone.
  if (audio.effects_on) return;
  audio.due_speech.reset();
  audio.mixer->lock()->voices.clear();
}

void stop_all(Audio& audio) {
  audio.due_speech.reset();
  audio.mixer->lock()->voices.clear();
}

void update_positions(Audio& audio, const PanOf& pan_of) {
  // The lock is held through the whole loop, so `pan_of` runs under it and delays the output
  // thread for as long as it takes.
  auto mixer = audio.mixer->lock();
  for (Voice& v : mixer->voices) {
    // Item 0 means the voice belongs to no item. Speech tied to an item does follow it.
    if (v.item == 0) continue;
    if (const auto position = pan_of(v.item)) {
      std::tie(v.left_gain, v.right_gain) = side_gains(position);
    }
  }
}

}  // namespace audio
