#pragma once
// Which song plays: the game's music requests, the combat, death and victory
// songs, the player's music keys and options, and the music volume.
//
// The song state is the music-off switch, the current song (what plays), the
// requested song (what the game asked for last), the combat flag and, inside
// the mixer, the song queued to follow the current one. The game's requests
// always become the requested song; they change what plays only while music
// is on and no combat song plays.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tqdata/src/music.hpp"
#include "tqview/src/audio/audio_record.hpp"

namespace audio {

constexpr std::uint8_t kDeathSong = 44;
constexpr std::uint8_t kCombatSong = 98;
constexpr std::uint8_t kVictorySong = 109;

// The index of the first song with that number.
std::optional<std::size_t> song_index(const std::vector<SongEntry>& songs, std::uint32_t number);
// The index of the first song named exactly "dozirazo", the music key's default.
std::optional<std::size_t> dozirazo_index(const std::vector<SongEntry>& songs);

// Starts song `index` (on) or stops the music (off).
void play_song(Audio& audio, bool on, std::size_t index);
// The next (+1) or previous (-1) song, switching music on.
void step_song(Audio& audio, int delta);
// Music off, or back on with the requested song, else `default_index`.
void toggle_music(Audio& audio, std::size_t default_index);
// The song of the Avatar's death.
void play_song_44(Audio& audio);
// The victory fanfare once, then the combat song again.
void play_linked_songs(Audio& audio);
// The game's or a film's music request; track 0 stops the music.
void request_song(Audio& audio, std::uint8_t track);
// As `request_song` and `play_linked_songs`, with the song state moved at
// once but the song converted and started by `start_due_song`, only for the
// last start: a frame's many music events would each replace the song the
// one before started. Starting a song at once drops the due one.
void request_song_later(Audio& audio, std::uint8_t track);
void play_linked_songs_later(Audio& audio);
void start_due_song(Audio& audio);
// Once a frame while the Avatar lives: the combat song in combat, the
// requested song after it.
void follow_combat(Audio& audio, bool in_combat);
// The music volume moved by `delta`, kept on steps of 0.05 in [0, 1].
void step_volume(Audio& audio, float delta);
// The music volume set to `volume` by the same rule.
void set_volume(Audio& audio, float volume);

}  // namespace audio
