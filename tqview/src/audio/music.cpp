/*
 * Decides which song plays by moving the song fields of the audio record and handing converted
 * events to the mixer. A start goes through play_song, either directly or as a due song that
 * start_due_song carries out later. Songs are converted outside the mixer's lock, which is then
 * held only to swap events and flags, so the output thread isn't kept waiting by a conversion. A
 * queued follower is put in place by the output thread itself once the current song ends.
 */
#include "tqview/src/audio/music.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace audio {

namespace {

// A song's events converted; none for an absent archive or entry, or a song
// that doesn't convert.
std::optional<std::vector<MusicEvent>> convert_song(const Audio& audio, std::size_t index) {
  if (index >= audio.songs.size() || !audio.music_archive) return std::nullopt;
  const auto bytes = flex::entry(*audio.music_archive, audio.songs[index].number);
  if (!bytes) return std::nullopt;
  return music::parse_xmidi(*bytes, 0);
}

// A song's events; one that can't be converted is empty.
std::vector<MusicEvent> song_events(const Audio& audio, std::size_t index) {
  return convert_song(audio, index).value_or(std::vector<MusicEvent>{});
}

// Whether the song converts to no events, converted once.
bool silent(Audio& audio, std::size_t index) {
  if (const auto it = audio.silent_songs.find(index); it != audio.silent_songs.end())
    return it->second;
  const bool empty = song_events(audio, index).empty();
  audio.silent_songs.emplace(index, empty);
  return empty;
}

// The current song moved as `play_song` moves it; the start itself is due.
void play_song_later(Audio& audio, bool on, std::size_t index) {
  // Without a player the current song stays as it is, as in play_song. The lock is a temporary,
  // released before silent converts anything.
  if (!audio.mixer->lock()->music) return;
  audio.due_song = DueSong{on, index, std::nullopt};
  audio.current_song = on && !silent(audio, index) ? std::optional(index) : std::nullopt;
}

using Start = void (*)(Audio&, bool, std::size_t);

// The request is recorded even when music is off or combat holds the music, so toggle_music and
// follow_combat can return to it. Asking for the current song lets it play on without a restart.
// With a song playing, an unlisted track 0 stops it, while another unlisted number, say 200,
// leaves it playing.
void request(Audio& audio, std::uint8_t track, Start start) {
  const auto found = song_index(audio.songs, track);
  audio.requested_song = found;
  if (audio.music_off || audio.combat_music) return;
  if (audio.current_song) {
    if (found && *found != *audio.current_song) {
      start(audio, true, *found);
    } else if (!found && track == 0) {
      start(audio, false, 0);
    }
  } else if (found) {
    start(audio, true, *found);
  }
}

// The victory fanfare's index and the combat song's, when the fanfare is
// to play.
std::optional<std::pair<std::size_t, std::size_t>> fanfare(const Audio& audio) {
  const auto victory = song_index(audio.songs, kVictorySong);
  const auto combat = song_index(audio.songs, kCombatSong);
  if (!victory || !combat || audio.music_off || !audio.combat_music) return std::nullopt;
  return std::pair(*victory, *combat);
}

// The song to play once the current one has played through once.
void queue_next(Audio& audio, std::size_t index) {
  // Converted before locking. This must run after play_song, which clears next_song and turns
  // looping back on.
  std::optional<std::vector<MusicEvent>> next = convert_song(audio, index);
  auto mixer = audio.mixer->lock();
  // A looping song would not end, and render_mix brings in next_song only after the end.
  if (mixer->music) mixer->music->looping = false;
  mixer->next_song = std::move(next);
}

void start_index_or_stop(Audio& audio, std::optional<std::size_t> index) {
  if (index) {
    play_song(audio, true, *index);
  } else {
    play_song(audio, false, 0);
  }
}

}  // namespace

std::optional<std::size_t> song_index(const std::vector<SongEntry>& songs, std::uint32_t number) {
  for (std::size_t i = 0; i < songs.size(); ++i) {
    if (songs[i].number == number) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> dozirazo_index(const std::vector<SongEntry>& songs) {
  for (std::size_t i = 0; i < songs.size(); ++i) {
    if (songs[i].name == std::string_view("dozirazo")) return i;
  }
  return std::nullopt;
}

void play_song(Audio& audio, bool on, std::size_t index) {
  audio.due_song.reset();
  std::vector<MusicEvent> events = on ? song_events(audio, index) : std::vector<MusicEvent>{};
  const bool empty = events.empty();
  // Stores the fresh result for silent, so a later due start of this song needn't convert it just
  // to ask.
  if (on) audio.silent_songs.insert_or_assign(index, empty);
  // Declared outside the block so that the old events are freed after the lock is released, on
  // this thread.
  std::vector<MusicEvent> retired;
  {
    auto mixer = audio.mixer->lock();
    mixer->next_song.reset();
    retired = std::exchange(mixer->retired, {});
    if (!mixer->music) return;
    music::set_events(*mixer->music, std::move(events));
    // queue_next may have turned looping off for the song before.
    mixer->music->looping = true;
    music::set_volume(*mixer->music, audio.volume);
  }
  audio.current_song = on && !empty ? std::optional<std::size_t>(index) : std::nullopt;
}

void step_song(Audio& audio, int delta) {
  if (audio.songs.empty()) return;
  // With no current song the first one starts, whatever the delta.
  std::size_t index = 0;
  if (audio.current_song) {
    const auto length = static_cast<long long>(audio.songs.size());
    // The remainder keeps the sign: from song 0 of 5 with delta -1 it is -1, and adding 5 wraps to
    // song 4.
    long long next = (static_cast<long long>(*audio.current_song) + delta) % length;
    if (next < 0) next += length;
    index = static_cast<std::size_t>(next);
  }
  audio.music_off = false;
  play_song(audio, true, index);
}

void toggle_music(Audio& audio, std::size_t default_index) {
  audio.music_off = !audio.music_off;
  if (audio.music_off) {
    play_song(audio, false, 0);
  } else {
    // Requests are recorded while music is off, so this resumes with the latest one, not with the
    // song that was switched off.
    play_song(audio, true, audio.requested_song.value_or(default_index));
  }
}

void play_song_44(Audio& audio) {
  // The combat flag makes request hold back the game's songs, so they don't replace this one.
  // follow_combat clears it when called with no combat.
  audio.combat_music = true;
  if (audio.music_off) return;
  start_index_or_stop(audio, song_index(audio.songs, kDeathSong));
}

void play_linked_songs(Audio& audio) {
  const auto songs = fanfare(audio);
  if (!songs) return;
  play_song(audio, true, songs->first);
  queue_next(audio, songs->second);
}

void play_linked_songs_later(Audio& audio) {
  const auto songs = fanfare(audio);
  if (!songs) return;
  play_song_later(audio, true, songs->first);
  // play_song_later writes a fresh due song without a follower, so the follower is added
  // afterwards; there is none to add to without a player.
  if (audio.due_song) audio.due_song->then = songs->second;
}

void request_song(Audio& audio, std::uint8_t track) { request(audio, track, play_song); }

void request_song_later(Audio& audio, std::uint8_t track) {
  request(audio, track, play_song_later);
}

void start_due_song(Audio& audio) {
  // Taken out first because play_song clears due_song, which would lose the follower.
  const auto due = std::exchange(audio.due_song, std::nullopt);
  if (!due) return;
  play_song(audio, due->on, due->index);
  if (due->then) queue_next(audio, *due->then);
}

void follow_combat(Audio& audio, bool in_combat) {
  // Acts only when the combat state changes, so calling it each frame doesn't restart the song.
  if (in_combat == audio.combat_music) return;
  audio.combat_music = in_combat;
  if (audio.music_off) return;
  start_index_or_stop(audio,
                      in_combat ? song_index(audio.songs, kCombatSong) : audio.requested_song);
}

void set_volume(Audio& audio, float volume) {
  // Steps of 0.05, halves away from zero, so repeated steps never drift.
  const double steps = std::round(static_cast<double>(volume) / 0.05);
  // A volume of 0.52 is 10.4 steps, rounded to 10, and becomes 0.5; the clamp holds steps past
  // either end at 0 or 1.
  audio.volume = std::clamp(static_cast<float>(steps * 0.05), 0.0f, 1.0f);
  auto mixer = audio.mixer->lock();
  if (mixer->music) music::set_volume(*mixer->music, audio.volume);
}

void step_volume(Audio& audio, float delta) { set_volume(audio, audio.volume + delta); }

}  // namespace audio
