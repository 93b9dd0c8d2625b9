#include "tqengine/src/film/film.hpp"

#include <algorithm>
#include <utility>

namespace film {

namespace {

// Each event is built in its own slot of the list: building a temporary
// variant first makes g++ warn, wrongly, that its sample may be unset.
template <class Event>
void emit(std::vector<FilmEvent>& out, Event event) {
  out.emplace_back(std::in_place_type<Event>, std::move(event));
}

constexpr float kWait = 1.0f / 15.0f;      // one wait of kind 12
constexpr float kFadeTime = 4.0f / 15.0f;  // a whole screen fade
constexpr float kMusicFade = 1.5f;         // the music fade-out of kind 4
constexpr float kFrameUnit = 70.0f;        // frame delays count in 1/70 s

enum Kind : std::uint16_t {
  kMusic = 3,
  kMusicFadeOut = 4,
  kSound = 5,
  kStopSound = 6,
  kFrameDelay = 7,
  kFadeFromBlack = 8,
  kFadeOut = 9,
  kWaitKind = 12,
  kShowEntry = 14,
  kFadeFromWhite = 15,
  kClearSubtitle = 18,
};

// How reading the due events ended.
enum class Reading { NoneDue, Waiting, MusicFading };

// Entry 0 is the event table: never a chunk, whatever its first word says.
FilmChunk chunk_at(const FilmPlayer& player, std::uint64_t entry) {
  if (entry == 0) return FilmNothing{};
  return flex::film_chunk(player.film, entry);
}

void move_fade(FilmPlayer& player, float dt) {
  const float amount = dt / kFadeTime;
  if (player.fade_level < player.fade_target)
    player.fade_level = std::min(player.fade_level + amount, player.fade_target);
  else if (player.fade_level > player.fade_target)
    player.fade_level = std::max(player.fade_level - amount, player.fade_target);
}

// False while the fade-out still holds the film.
bool run_music_fade(FilmPlayer& player, float dt, std::vector<FilmEvent>& out) {
  if (!player.fade_out_running) return true;
  player.fade_out_left -= dt;
  if (player.fade_out_left > 0.0f) {
    emit<film::event::MusicVolume>(out, {player.fade_out_left / kMusicFade});
    return false;
  }
  player.fade_out_running = false;
  emit<film::event::Music>(out, {0});
  emit<film::event::MusicVolume>(out, {1.0f});
  return true;
}

void start_fade(FilmPlayer& player, std::uint8_t colour) {
  player.fade_colour = colour;
  player.fade_level = 0.0f;
  player.fade_target = 1.0f;
}

// Entry n's sound plays; entry n - 1's text becomes the subtitle. Argument 0
// names the event table and an entry before it, so it shows nothing.
void show_entry(FilmPlayer& player, std::uint16_t n, std::vector<FilmEvent>& out) {
  if (n == 0) return;
  FilmChunk sound = chunk_at(player, n);
  if (auto* s = std::get_if<SoundSample>(&sound)) emit<film::event::Audio>(out, {std::move(*s)});
  FilmChunk text = chunk_at(player, n - 1u);
  if (auto* t = std::get_if<FilmText>(&text)) {
    if (t->text.empty())
      player.subtitle.reset();
    else
      player.subtitle = FilmSubtitle{std::move(t->text), t->value};
  }
}

void do_event(FilmPlayer& player, const FilmCue& cue, std::vector<FilmEvent>& out) {
  switch (cue.kind) {
    case kMusic: emit<film::event::Music>(out, {cue.argument}); break;
    case kSound: emit<film::event::Sound>(out, {cue.argument}); break;
    case kStopSound: emit<film::event::StopSound>(out, {cue.argument}); break;
    case kFrameDelay: player.frame_delay = std::max<std::uint32_t>(cue.argument, 1); break;
    case kFadeFromBlack: start_fade(player, 0); break;
    case kFadeOut:
      player.fade_level = 1.0f;
      player.fade_target = 0.0f;
      break;
    case kShowEntry: show_entry(player, cue.argument, out); break;
    case kFadeFromWhite: start_fade(player, 255); break;
    case kClearSubtitle: player.subtitle.reset(); break;
    default: break;
  }
}

// Fires the events whose frame has come, in table order, up to a wait or a
// music fade-out, which end the reading.
Reading fire_due_events(FilmPlayer& player, std::vector<FilmEvent>& out) {
  const std::vector<FilmCue>& cues = player.film.cues;
  while (player.next_event < cues.size() && cues[player.next_event].frame <= player.frame_counter) {
    const FilmCue cue = cues[player.next_event++];
    if (cue.kind == kMusicFadeOut) {
      player.fade_out_running = true;
      player.fade_out_left = kMusicFade;
      return Reading::MusicFading;
    }
    if (cue.kind == kWaitKind) {
      player.wait_counter = cue.argument;
      player.frame_timer += kWait;
      return Reading::Waiting;
    }
    do_event(player, cue, out);
  }
  return Reading::NoneDue;
}

// The frame's marked pixels at their place, its hotspot on the picture's
// top-left corner; whatever falls outside the picture is left out.
void draw_frame(Bytes& picture, const Frame& frame) {
  const std::uint64_t size = std::uint64_t{frame.width} * frame.height;
  if (frame.pixels.size() < size || frame.mask.size() < size) return;
  const std::int64_t hx = frame.x_offset;
  const std::int64_t hy = frame.y_offset;
  const std::int64_t w = frame.width;
  const std::int64_t h = frame.height;
  const std::int64_t i0 = std::clamp<std::int64_t>(hx, 0, w);
  const std::int64_t i1 = std::clamp<std::int64_t>(hx + kFilmWidth, 0, w);
  const std::int64_t j0 = std::clamp<std::int64_t>(hy, 0, h);
  const std::int64_t j1 = std::clamp<std::int64_t>(hy + kFilmHeight, 0, h);
  for (std::int64_t j = j0; j < j1; ++j) {
    const std::int64_t row = (j - hy) * kFilmWidth - hx;
    for (std::int64_t i = i0; i < i1; ++i) {
      const auto at = static_cast<std::size_t>(j * w + i);
      if (frame.mask[at] == 1) picture[static_cast<std::size_t>(row + i)] = frame.pixels[at];
    }
  }
}

// Reads on from the last entry read: palettes are taken, sounds, texts and
// unreadable entries passed over, and the first frame image is drawn.
void show_next_frame(FilmPlayer& player) {
  const std::uint64_t count = player.film.archive.count();
  while (player.next_entry + 1 < count) {
    ++player.next_entry;
    FilmChunk chunk = chunk_at(player, player.next_entry);
    if (auto* palette = std::get_if<Palette>(&chunk)) {
      player.palette = *palette;
    } else if (auto* frame = std::get_if<Frame>(&chunk)) {
      draw_frame(player.picture, *frame);
      player.frame_timer += static_cast<float>(player.frame_delay) / kFrameUnit;
      return;
    }
  }
  player.ended = true;
}

Palette black_palette() {
  Palette palette;
  for (std::size_t i = 0; i < 256; ++i) palette.rgba[4 * i + 3] = 255;
  return palette;
}

}  // namespace

FilmPlayer new_player(FilmArchive archive) {
  FilmPlayer player;
  player.film = std::move(archive);
  player.palette = black_palette();
  return player;
}

std::vector<FilmEvent> step(FilmPlayer& player, float dt) {
  // A NaN would poison the film's clock for good, and a negative step would
  // run the clock and the fades backwards.
  if (!(dt >= 0.0f)) dt = 0.0f;
  std::vector<FilmEvent> out;
  move_fade(player, dt);
  if (!run_music_fade(player, dt, out)) return out;
  player.frame_timer -= dt;
  while (player.frame_timer <= 0.0f && !player.ended && !player.fade_out_running) {
    if (player.wait_counter != 0) {
      --player.wait_counter;
      player.frame_timer += kWait;
      continue;
    }
    if (fire_due_events(player, out) != Reading::NoneDue) continue;
    ++player.frame_counter;
    show_next_frame(player);
  }
  return out;
}

}  // namespace film
