/*
 * Makes small synthetic sounds, songs and speech and writes them below the fixture game's folder,
 * along with its credits, quotes and intro film. Three local builders each return a finished
 * archive in memory. Entry numbers matter in the first two, because entry 0 there is a table that
 * refers to the entries after it, so the order of the add calls must match that table.
 */
#include "tests/support/fixture_audio.hpp"

#include <string>

#include "tests/support/credits_writer.hpp"
#include "tests/support/fixture_film.hpp"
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
  // The explicit length keeps the embedded zeros, which pad names to 8 bytes, and drops just the
  // literal's own terminator.
  const std::string names(kNames, sizeof kNames - 1);
  FlexWriter flex;
  flex.add(names);
  flex.add(encode_sound(tone(2205, 40, 100), 11025, 512, 15));
  flex.add(encode_sound(tone(4410, 25, 60), 22050, 300, 11));
  // Entry 3 is left absent but still takes its number, so SPLASH has a name and no sound, and
  // BROKEN stays at entry 4.
  flex.add_absent();
  SoundFrame broken{16, 15, {}, Bytes(8, 0), true};
  flex.add(sound_entry(16, 11025, {sound_frame(broken)}));
  return flex.build();
}

Bytes music_archive() {
  XmidiTrack intro;
  // Each delay equals the length of the note before it, so the three notes follow one another
  // without overlap.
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
  // The numbers are the entries of the songs added below, in that order.
  flex.add(song_list_text({{"intro.xmi", 1}, {"combat", 2}, {"Fanfare.xmi", 3}}));
  flex.add(xmidi_song({intro}));
  flex.add(xmidi_song({combat}));
  flex.add(xmidi_song({synthetic_song(3, 7)}));
  return flex.build();
}

Bytes speech() {
  // The third line has text but empty sound bytes. The space after \x82 also ends the hex escape.
  return speech_archive(
      {"Greetings, traveller.", "  Farewell.  ", "Caf\x82 closed."},
      {encode_sound(tone(1100, 20, 80), 11025), encode_sound(tone(2200, 30, 50), 11025), Bytes{}});
}

}  // namespace

void write_fixture_audio(const fs::path& folder) {
  write_file(folder / "Sound" / "sound.flx", sound_archive());
  write_file(folder / "Sound" / "MUSIC.FLX", music_archive());
  write_file(folder / "Sound" / "e44.Flx", speech());
  // The single percent sign here is stored doubled by credits_file.
  write_file(folder / "Static" / "ECREDITS.DAT",
             credits_file({"+Talvex Q", "&Design", "}A. Maker", "~100% made by hand",
                           "@Caf\x82 staff", ""}));
  write_file(folder / "Static" / "EINTRO.skf", fixture_intro_film());
  write_file(folder / "Static" / "quotes.dat", credits_file({"\"Well met.\"", "*The Keeper", ""}));
}

}  // namespace support
