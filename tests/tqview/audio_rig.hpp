#pragma once
// An audio record without an output device, for tests of the main-thread
// operations: songs numbered as asked (song n holds one note of key n), a
// recording synthesizer as the music player, and a sound bank of samples.

#include <memory>
#include <optional>
#include <vector>

#include "tests/support/flex_writer.hpp"
#include "tests/support/recording_synth.hpp"
#include "tests/support/sound_writer.hpp"
#include "tests/support/xmidi_writer.hpp"
#include "tqview/src/audio/audio.hpp"

namespace support {

struct AudioRig {
  audio::Audio audio;
  std::shared_ptr<RecordingSynth> synth;

  // The key of the first note of the installed song; 0 for an empty song.
  int playing_key() {
    auto mixer = audio.mixer->lock();
    const auto& events = mixer->music->events;
    return events.empty() ? 0 : events.front().data1;
  }
  std::vector<audio::Voice> voices() { return audio.mixer->lock()->voices; }
};

inline Bytes one_note_song(std::uint8_t key) {
  XmidiTrack track;
  track.note(0, key, 100, 30).delay(30).end();
  return xmidi_song({track});
}

// Songs in list order; sounds as archive entries (none = absent).
inline AudioRig audio_rig(const std::vector<SongLine>& songs,
                          const std::vector<std::optional<Bytes>>& sounds = {},
                          bool with_player = true) {
  AudioRig rig;
  rig.audio.device_rate = 22050;
  FlexWriter music;
  music.add(song_list_text(songs));
  for (const SongLine& s : songs) music.set(s.number, one_note_song(s.number));
  auto archive = flex::parse(music.build());
  rig.audio.songs = music::song_list(*archive);
  rig.audio.music_archive = std::move(*archive);
  if (with_player) {
    rig.synth = std::make_shared<RecordingSynth>();
    rig.audio.mixer->lock()->music = music::make_player(rig.synth, rig.audio.device_rate);
    rig.audio.music_available = true;
  }
  FlexWriter bank;
  for (const auto& s : sounds) {
    if (s) {
      bank.add(*s);
    } else {
      bank.add_absent();
    }
  }
  if (!sounds.empty()) rig.audio.sound_bank = audio::SoundBank{*flex::parse(bank.build()), {}};
  return rig;
}

}  // namespace support
