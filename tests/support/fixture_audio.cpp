#include "tests/support/fixture_audio.hpp"

#include <string>

#include "tests/support/credits_writer.hpp"
#include "tests/support/film_writer.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/sound_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/xmidi_writer.hpp"

namespace support {

namespace fs = std::filesystem;

namespace {

// Entry 0 names the effects, 8 bytes each; name i belongs to entry i.
Bytes sound_archive() {
  static constexpr char kNames[] = "NAMES\0\0\0DOOR    BELL\0\0\0\0SPLASH  BROKEN";
  const std::string names(kNames, sizeof kNames - 1);
  FlexWriter flex;
  flex.add(names);
  flex.add(encode_sound(tone(2205, 40, 100), 11025, 512, 15));
  flex.add(encode_sound(tone(4410, 25, 60), 22050, 300, 11));
  flex.add_absent();
  SoundFrame broken{16, 15, {}, Bytes(8, 0), true};
  flex.add(sound_entry(16, 11025, {sound_frame(broken)}));
  return flex.build();
}

Bytes music_archive() {
  XmidiTrack intro;
  intro.program(0, 48)
      .control(0, 7, 110)
      .note(0, 60, 100, 60)
      .delay(60)
      .note(0, 64, 100, 60)
      .delay(60)
      .note(0, 67, 100, 120)
      .delay(120)
      .end();
  XmidiTrack combat;
  combat.program(1, 30).program(9, 0);
  for (int i = 0; i < 8; ++i) combat.note(1, 45, 110, 15).note(9, 38, 120, 5).delay(15);
  combat.end();
  FlexWriter flex;
  flex.add(song_list_text({{"intro.xmi", 1}, {"combat", 2}, {"Fanfare.xmi", 3}}));
  flex.add(xmidi_song({intro}));
  flex.add(xmidi_song({combat}));
  flex.add(xmidi_song({synthetic_song(3, 7)}));
  return flex.build();
}

Bytes speech() {
  return speech_archive(
      {"Greetings, traveller.", "  Farewell.  ", "Caf\x82 closed."},
      {encode_sound(tone(1100, 20, 80), 11025), encode_sound(tone(2200, 30, 50), 11025), Bytes{}});
}

// A short intro: a palette, a full picture, a small patch over it, its own
// sound and a subtitle.
Bytes intro_film() {
  FilmWriter film;
  film.chunk(film_palette_chunk(fixture_colours()));
  film.chunk(film_frame_chunk(FramePicture::solid(320, 200, 1)));
  FramePicture patch = FramePicture::solid(40, 30, 7);
  patch.x_offset = -140;
  patch.y_offset = -85;
  patch.clear(0, 0);
  film.chunk(film_frame_chunk(patch, Compression::Literal));
  std::vector<std::int8_t> chime;
  for (int i = 0; i < 400; ++i) chime.push_back(static_cast<std::int8_t>((i % 20 < 10) ? 40 : -40));
  const auto sound = film.chunk(film_sound_chunk(11025, false, chime));
  const auto text = film.chunk(film_text_chunk(3, "The Keeper wakes."));
  // Kind 14 plays entry n when it is a sound and shows entry n - 1 when it is a text.
  film.cue(0, 8, 0).cue(0, 3, 1).cue(1, 7, 6).cue(1, 14, static_cast<std::uint16_t>(sound));
  film.cue(2, 14, static_cast<std::uint16_t>(text + 1)).cue(2, 12, 15).cue(3, 9, 0);
  return film.build();
}

}  // namespace

void write_fixture_audio(const fs::path& folder) {
  write_file(folder / "Sound" / "sound.flx", sound_archive());
  write_file(folder / "Sound" / "MUSIC.FLX", music_archive());
  write_file(folder / "Sound" / "e44.Flx", speech());
  write_file(folder / "Static" / "ECREDITS.DAT",
             credits_file({"+Talvex Q", "&Design", "}A. Maker", "~100% made by hand",
                           "@Caf\x82 staff", ""}));
  write_file(folder / "Static" / "EINTRO.skf", intro_film());
  write_file(folder / "Static" / "quotes.dat", credits_file({"\"Well met.\"", "*The Keeper", ""}));
}

}  // namespace support
