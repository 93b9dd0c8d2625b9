/*
 * Checks the tool's sound exports from the bottom up: WAV headers and sample conversion first,
 * then song files rendered through a synthesizer that records its calls, and last the music, sfx
 * and speech commands on a fixture game. Expected files are spelled out byte by byte or built from
 * a second, separate render. Much of the checking concerns failure: a refused or broken export
 * must leave no new file behind and must not harm an earlier one. The tests that make real sound
 * need a SoundFont on the system and are skipped without one.
 */
#include "tqtool/src/export_sound.hpp"
#include "tests/tqtool/tool_run.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/file_limit.hpp"
#include "tests/support/fixture_game.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/recording_synth.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/soundfont.hpp"
#include "tqtool/src/cli.hpp"
#include "tqtool/src/wav.hpp"

namespace {

using support::run_tool;
using support::ToolRun;

namespace fs = std::filesystem;
using cli::Args;

using support::ScopedEnv;

// A file that can't be read gives empty bytes, so the comparison or size check in the test fails
// instead.
Bytes read_bytes(const fs::path& path) {
  auto data = gamedata::read_file(path);
  return data ? *data : Bytes{};
}

// The fixture game in one folder and an empty folder for what the commands
// write. The game is only read, so one copy serves the whole suite.
class SoundExports : public support::FixtureGameSuite {
 protected:
  // The commands write into a subfolder made fresh for each test, which lets nothing_written()
  // simply ask whether it is empty.
  void SetUp() override { fs::create_directories(out_dir()); }
  std::string game() const { return folder().string(); }
  fs::path out_dir() const { return outputs_.path() / "out"; }
  std::string out_file(std::string_view name) const { return (out_dir() / name).string(); }
  bool nothing_written() const { return fs::is_empty(out_dir()); }

 private:
  support::TempDir outputs_;
};

// --- WAV layouts ---

TEST(WavFiles, EightBitSoundIsTheCanonicalHeaderAndTheSamplesUnchanged) {
  const SoundSample sound{{0x00, 0x80, 0xFF}, 11025};
  // The first size field counts what follows it: 36 more header bytes and 3 samples make 39. The
  // bytes 0x11, 0x2B are 11025, low byte first; they appear twice because one channel of one byte
  // a sample makes the byte rate equal to the sample rate.
  const Bytes expected = {'R',  'I',  'F', 'F', 39,   0,    0, 0, 'W',  'A',  'V', 'E',
                          'f',  'm',  't', ' ', 16,   0,    0, 0, 1,    0,    1,   0,
                          0x11, 0x2B, 0,   0,   0x11, 0x2B, 0, 0, 1,    0,    8,   0,
                          'd',  'a',  't', 'a', 3,    0,    0, 0, 0x00, 0x80, 0xFF};
  const auto file = exports::wav_8bit(sound);
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, expected);
}

TEST(WavFiles, HeaderRefusesDataLongerThanItsSizeFieldsHold) {
  const wav::Format song{2, 44100, 16};
  const auto largest = wav::header(song, wav::kMaxDataLength);
  ASSERT_TRUE(largest);
  // The first size field holds 36 plus the data length, so the largest length, 4294967295 - 36 =
  // 4294967259, fills it exactly.
  EXPECT_EQ(Bytes(largest->begin() + 4, largest->begin() + 8), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  // The first length is one too many. The second would become 0 if cut to 32 bits, and the header
  // would then look valid, so the length must be checked before it is narrowed.
  for (const std::uint64_t length : {wav::kMaxDataLength + 1, std::uint64_t{1} << 32}) {
    const auto refused = wav::header(song, length);
    ASSERT_FALSE(refused) << length;
    EXPECT_EQ(refused.error().message(), "sound too long for a WAV file");
  }
}

// --- Samples ---

TEST(Pcm16, ClampsScalesAndTruncatesTowardZero) {
  struct Case {
    float sample;
    std::int16_t expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Samples are multiplied by 32767 and the fraction is dropped: 0.99999 gives 32766.67 and so
  // 32766, and 0.25 gives 8191.75 and so 8191. The scale is the same on both sides, so -1 gives
  // -32767 and -32768 doesn't occur. NaN needs its own rule, because a plain clamp can let it
  // through and converting it to an integer is undefined.
  const Case cases[] = {{1.5f, 32767}, {-1.5f, -32767}, {0.99999f, 32766}, {-0.99999f, -32766},
                        {0.25f, 8191}, {-0.25f, -8191}, {0.0f, 0},         {nan, 0},
                        {inf, 32767},  {-inf, -32767},  {1.0f, 32767},     {-1.0f, -32767}};
  for (const Case& c : cases) {
    const float left[] = {c.sample};
    // A fixed right sample shows that an odd value on the left doesn't disturb its neighbour: -0.5
    // * 32767 = -16383.5 is cut to -16383.
    const float right[] = {-0.5f};
    const Bytes out = exports::pcm16(left, right);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(static_cast<std::int16_t>(out[0] | (out[1] << 8)), c.expected) << c.sample;
    EXPECT_EQ(static_cast<std::int16_t>(out[2] | (out[3] << 8)), -16383)
        << "right after " << c.sample;
  }
}

TEST(Pcm16, InterleavesLeftThenRightFrameByFrame) {
  const float left[] = {0.5f, -1.0f};
  const float right[] = {-0.5f, 1.0f};
  // In order: 16383 is 0x3FFF, -16383 is 0xC001, -32767 is 0x8001 and 32767 is 0x7FFF, each stored
  // low byte first.
  EXPECT_EQ(exports::pcm16(left, right), (Bytes{0xFF, 0x3F, 0x01, 0xC0, 0x01, 0x80, 0xFF, 0x7F}));
}

TEST(Peak, IsTheLargestMagnitudeOfBothSidesAndTheStartIgnoringNan) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float left[] = {0.1f, nan, -0.3f};
  // Shorter than the left side on purpose: the two lengths need not agree.
  const float right[] = {0.2f, nan};
  EXPECT_FLOAT_EQ(exports::peak(left, right, 0.0f), 0.3f);
  // The third argument is the peak so far, which lets a caller carry it from one piece of a render
  // to the next; a quieter piece leaves it alone.
  EXPECT_FLOAT_EQ(exports::peak(left, right, 0.7f), 0.7f);
  const float silent[] = {nan};
  EXPECT_EQ(exports::peak(silent, silent, 0.0f), 0.0f);
}

// --- Effect names ---

TEST(NameList, CutsEntryZeroIntoEightByteNamesTrimmedAtTheEnd) {
  support::FlexWriter flex;
  using namespace std::string_literals;
  // Three full names of eight bytes and a last one of four, which is kept although it is short.
  // Zero bytes and spaces are trimmed from the end even when mixed, as in "ABC \0 ", while leading
  // spaces stay. Bytes that aren't valid UTF-8 turn into U+FFFD, one for each here. The "s" suffix
  // keeps the zero bytes in the string, and the literal is split after \xFE because the hex escape
  // would otherwise swallow the letters ABC.
  flex.add("DOOR\0\0\0\0"s + "  BELL \0"s +
           "\xFF\xFE"
           "ABC \0 "s +
           "  XY"s);
  auto archive = flex::parse(flex.build());
  ASSERT_TRUE(archive);
  EXPECT_EQ(exports::name_list(*archive), (std::vector<std::string>{"DOOR", "  BELL",
                                                                    "\xEF\xBF\xBD\xEF\xBF\xBD"
                                                                    "ABC",
                                                                    "  XY"}));
}

TEST(NameList, IsEmptyWithoutEntryZero) {
  // The first round has an archive with no entries; the second has an absent entry 0 and a filled
  // entry 1, which must not be taken for the name list.
  for (const bool with_entries : {false, true}) {
    support::FlexWriter flex;
    if (with_entries) {
      flex.add_absent();
      flex.add(std::string_view("sound"));
    }
    auto archive = flex::parse(flex.build());
    ASSERT_TRUE(archive);
    EXPECT_TRUE(exports::name_list(*archive).empty()) << with_entries;
  }
}

// --- Song files, with a synthesizer that records ---

TEST(SongFile, IsWrittenInPiecesThatMatchOneWholeRender) {
  support::TempDir dir;
  const std::vector<MusicEvent> events = {
      {0, 0x90, 60, 100}, {40, 0x80, 60, 0}, {150, 0x90, 64, 90}};
  auto written_synth = std::make_shared<support::RecordingSynth>();
  MusicPlayer written = music::make_player(written_synth, exports::kSongRate);
  music::set_events(written, events);
  const std::string path = (dir / "song.wav").string();
  // The player is passed in ready to play, and the result is the peak of the whole song, not of
  // its last piece.
  const auto peak = exports::write_song(written, 2, path);
  ASSERT_TRUE(peak) << peak.error().message();
  EXPECT_FLOAT_EQ(*peak, 0.25f);

  auto whole_synth = std::make_shared<support::RecordingSynth>();
  MusicPlayer whole = music::make_player(whole_synth, exports::kSongRate);
  music::set_events(whole, events);
  // Two seconds at 44100 frames a second.
  std::vector<float> left(88200), right(88200);
  music::render(whole, left, right);

  // The synthesizer must see the same blocks in both renders: a piece that ended in the middle of
  // a block would split it and show up here, even if the samples came out alike.
  EXPECT_EQ(written_synth->blocks, whole_synth->blocks);
  EXPECT_EQ(written_synth->sends().size(), whole_synth->sends().size());
  for (std::size_t i = 0; i < whole_synth->sends().size(); ++i) {
    EXPECT_EQ(written_synth->sends()[i].frame, whole_synth->sends()[i].frame) << i;
  }
  // 88200 frames of 4 bytes are 352800 bytes, 0x056220 in the data field; with the 36 header bytes
  // the first size field is 0x056244. The byte rate 0x02B110 is 44100 * 4 = 176400.
  const Bytes header = {'R', 'I', 'F',  'F',  0x44, 0x62, 0x05, 0,    'W',  'A',  'V',
                        'E', 'f', 'm',  't',  ' ',  16,   0,    0,    0,    1,    0,
                        2,   0,   0x44, 0xAC, 0,    0,    0x10, 0xB1, 0x02, 0,    4,
                        0,   16,  0,    'd',  'a',  't',  'a',  0x20, 0x62, 0x05, 0};
  Bytes expected = header;
  const Bytes samples = exports::pcm16(left, right);
  expected.insert(expected.end(), samples.begin(), samples.end());
  EXPECT_EQ(read_bytes(path), expected);
}

TEST(SongFile, OfZeroSecondsIsTheHeaderAlone) {
  support::TempDir dir;
  MusicPlayer player =
      music::make_player(std::make_shared<support::RecordingSynth>(), exports::kSongRate);
  const auto peak = exports::write_song(player, 0, (dir / "empty.wav").string());
  ASSERT_TRUE(peak);
  EXPECT_EQ(*peak, 0.0f);
  const Bytes file = read_bytes(dir / "empty.wav");
  ASSERT_EQ(file.size(), wav::kHeaderSize);
  // The sizes must agree with a file that has no samples: 36 bytes after the first field and 0 in
  // the data field.
  EXPECT_EQ(Bytes(file.begin() + 4, file.begin() + 8), (Bytes{36, 0, 0, 0}));
  EXPECT_EQ(Bytes(file.begin() + 40, file.end()), (Bytes{0, 0, 0, 0}));
}

// A length whose frame count would pass 32 bits, or whose file would pass
// the format's size fields, is refused before any file exists.
TEST(SongFile, RefusesLengthsTheFormatCannotHoldBeforeWriting) {
  // One second takes 176400 bytes. 24347 seconds are 4294810800 bytes and fit the limit of
  // 4294967259; 24348 seconds are 4294987200 and don't.
  EXPECT_EQ(exports::max_song_seconds(), 24347u);
  support::TempDir dir;
  // 97392 seconds are 4294987200 frames, which would wrap in 32 bits to 19904 and pass for a song
  // of under half a second. The last value is the largest a 32-bit count of seconds can hold.
  for (const std::uint32_t seconds : {24348u, 97392u, 4294967295u}) {
    auto synth = std::make_shared<support::RecordingSynth>();
    MusicPlayer player = music::make_player(synth, exports::kSongRate);
    const auto result = exports::write_song(player, seconds, (dir / "long.wav").string());
    ASSERT_FALSE(result) << seconds;
    EXPECT_EQ(result.error().message(),
              "seconds must be at most 24347 for a WAV file, got " + std::to_string(seconds));
    // The refusal comes before the synthesizer has rendered a single frame.
    EXPECT_EQ(synth->frames, 0u);
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(SongFile, ReportsTheFileSystemsErrorForAnUnwritablePath) {
  support::TempDir dir;
  MusicPlayer player =
      music::make_player(std::make_shared<support::RecordingSynth>(), exports::kSongRate);
  const fs::path path = dir / "missing" / "song.wav";
  const auto result = exports::write_song(player, 1, path.string());
  ASSERT_FALSE(result);
  // The path in the message ends in .tmp because the song goes to a temporary file first and takes
  // its real name once it is complete.
  EXPECT_EQ(result.error().message(),
            "io: " + path.string() +
                ".tmp: " + std::make_error_code(std::errc::no_such_file_or_directory).message());
}

// A render cut short (here by a full disk) must neither leave a file whose
// header claims more samples than it holds nor destroy the earlier file.
TEST(SongFile, AFailedRenderLeavesTheEarlierFileWholeAndNoPartialFile) {
  support::TempDir dir;
  const fs::path path = dir / "song.wav";
  support::write_file(path, std::string_view("earlier"));
  MusicPlayer player =
      music::make_player(std::make_shared<support::RecordingSynth>(), exports::kSongRate);
  {
    // Two seconds need 352844 bytes, so the limit of 100000 strikes in the middle of the samples,
    // after the header is out. The inner braces lift the limit again before the files are looked
    // at.
    const support::FileSizeLimit full_disk(100000);
    EXPECT_FALSE(exports::write_song(player, 2, path.string()));
  }
  EXPECT_EQ(read_bytes(path), (Bytes{'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
  EXPECT_FALSE(fs::exists(dir / "song.wav.tmp"));
}

// --- The commands on the fixture game ---

TEST_F(SoundExports, ListsSongsEffectsAndPhrasesWhenAskedOrByDefault) {
  struct Case {
    Args args;
    const char* expected;
  };
  const char* const songs = "intro      (#1)\ncombat     (#2)\nFanfare    (#3)\n";
  // Entries 3 and 4, which can't be exported, are left out of the list, while the phrase without
  // sound below is listed with 0.00s.
  const char* const effects = "  1 DOOR      0.20s 11025 Hz\n  2 BELL      0.20s 22050 Hz\n";
  const char* const phrases =
      "  0  0.10s Greetings, traveller.\n  1  0.20s Farewell.\n  2  0.00s Caf\u00e9 closed.\n";
  // Leaving out "list" gives the same text as asking for it, and a number may carry a plus sign.
  const Case cases[] = {
      {{"music"}, songs},           {{"music", "list"}, songs}, {{"sfx"}, effects},
      {{"sfx", "list"}, effects},   {{"speech"}, phrases},      {{"speech", "44", "list"}, phrases},
      {{"speech", "+44"}, phrases},
  };
  for (const Case& c : cases) {
    Args args = {game()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = run_tool(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.expected) << c.args[0];
  }
  EXPECT_TRUE(nothing_written());
}

TEST_F(SoundExports, WritesAnEffectByNumberOrByNameInAnyCase) {
  const std::string by_number = out_file("one.wav");
  const std::string by_name = out_file("door.wav");
  const ToolRun first = run_tool({game(), "sfx", "+1", by_number});
  const ToolRun second = run_tool({game(), "sfx", "dOoR", by_name});
  EXPECT_EQ(first.out, "wrote " + by_number + ": effect 1 DOOR, 0.20s at 11025 Hz\n") << first.err;
  EXPECT_EQ(second.out, "wrote " + by_name + ": effect 1 DOOR, 0.20s at 11025 Hz\n") << second.err;

  const Bytes file = read_bytes(by_number);
  // 2205 samples of one byte at 11025 Hz are the 0.20 seconds reported.
  ASSERT_EQ(file.size(), 44u + 2205u);
  // 0x089D is 2205, the data length, and 0x08C1 is 2241, the same with 36 header bytes added.
  const Bytes header = {'R', 'I', 'F',  'F',  0xC1, 0x08, 0,    0,    'W',  'A', 'V',
                        'E', 'f', 'm',  't',  ' ',  16,   0,    0,    0,    1,   0,
                        1,   0,   0x11, 0x2B, 0,    0,    0x11, 0x2B, 0,    0,   1,
                        0,   8,   0,    'd',  'a',  't',  'a',  0x9D, 0x08, 0,   0};
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 44), header);
  EXPECT_EQ(read_bytes(by_name), file);
}

TEST_F(SoundExports, WritesAPhraseWithItsText) {
  const std::string path = out_file("line.wav");
  const ToolRun run = run_tool({game(), "speech", "44", "0", path});
  EXPECT_EQ(run.out, "wrote " + path + ": 0.10s \"Greetings, traveller.\"\n") << run.err;
  const Bytes file = read_bytes(path);
  // 1100 samples at 11025 Hz last 0.0998 seconds, which the message rounds to 0.10s.
  ASSERT_EQ(file.size(), 44u + 1100u);
  EXPECT_EQ(file[22], 1);     // mono
  EXPECT_EQ(file[34], 8);     // bits a sample
  EXPECT_EQ(file[24], 0x11);  // 11,025 Hz
  EXPECT_EQ(file[25], 0x2B);
}

TEST_F(SoundExports, RefusesBadRequestsWithoutWritingAnything) {
  struct Case {
    Args args;
    std::string message;
  };
  const std::string out = out_file("x.wav");
  // Song names must match in case, unlike effect names. "-1" isn't read as a number and so is
  // looked up as a name. "names" does find an entry, number 0, but that one holds the name list
  // and not a sound. 18446744073709551615 is the largest 64-bit number: it parses, and then has to
  // fail the range check without wrapping round to a phrase that exists.
  const Case cases[] = {
      {{"music", "INTRO", out, "1"}, "no song \"INTRO\"; try `music list`"},
      {{"music", "intro.xmi", out}, "no song \"intro.xmi\"; try `music list`"},
      {{"sfx", "KNOCK", out}, "no effect \"KNOCK\"; try `sfx list`"},
      {{"sfx", "-1", out}, "no effect \"-1\"; try `sfx list`"},
      {{"sfx", "3", out}, "effect 3 is empty or can't be decoded"},
      {{"sfx", "broken", out}, "effect 4 is empty or can't be decoded"},
      {{"sfx", "99", out}, "effect 99 is empty or can't be decoded"},
      {{"sfx", "names", out}, "effect 0 is empty or can't be decoded"},
      {{"speech", "44", "2", out}, "phrase 2 has no audio"},
      {{"speech", "44", "3", out}, "phrase 3 has no audio"},
      {{"speech", "44", "18446744073709551615", out}, "phrase 18446744073709551615 has no audio"},
      {{"speech", "44", "one", out}, "phrase must be a number, got one"},
      {{"speech", "-44"}, "shape must be a number, got -44"},
  };
  for (const Case& c : cases) {
    Args args = {game()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = run_tool(args);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.err, "Error: " + c.message + "\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(nothing_written());
}

TEST_F(SoundExports, ReportsAMissingArchive) {
  std::ostringstream out;
  const std::string empty = out_dir().string();
  // The empty output folder stands in as a game without archives; the last case has the full game
  // but asks for a shape that has no speech file.
  for (const Args& args :
       {Args{empty, "music"}, Args{empty, "sfx"}, Args{game(), "speech", "45", "list"}}) {
    const auto result = exports::audio(args, out);
    ASSERT_FALSE(result) << args[1];
    EXPECT_NE(result.error().message().find("missing"), std::string::npos)
        << result.error().message();
  }
  EXPECT_EQ(out.str(), "");
}

TEST_F(SoundExports, EndsWithTheSoundFontsLoadErrorBeforeWriting) {
  // A font named in the environment that can't be loaded ends the command; the tool doesn't
  // quietly go on with another one. The wording isn't fixed here, just that there is some.
  const ScopedEnv font("TQ_SOUNDFONT", (out_dir() / "absent.sf2").c_str());
  const ToolRun run = run_tool({game(), "music", "intro", out_file("x.wav"), "1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err, "");
  EXPECT_TRUE(nothing_written());
}

// --- Real renders, with the system's SoundFont ---

class SongRenders : public SoundExports {
 protected:
  // The base class must run first, as it makes the output folder. Skipping here also skips the
  // test body, so the tests below can use font_ without checking it.
  void SetUp() override {
    SoundExports::SetUp();
    font_ = music::find_soundfont(game(), {});
    if (!font_) GTEST_SKIP() << "no SoundFont found; set TQ_SOUNDFONT";
  }
  std::optional<fs::path> font_;
};

TEST_F(SongRenders, WriteSixteenBitStereoAtTheSongRate) {
  const std::string path = out_file("intro.wav");
  const ToolRun run = run_tool({game(), "music", "intro", path, "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string lead = "wrote " + path + ": intro 1s with " + font_->string() + " (peak ";
  EXPECT_EQ(run.out.substr(0, lead.size()), lead);
  // A peak of 0.00 would mean a well-formed file full of silence.
  EXPECT_NE(run.out, lead + "0.00)\n");
  const Bytes file = read_bytes(path);
  ASSERT_EQ(file.size(), 44u + 44100u * 4u);
  // One second is 176400 bytes, 0x02B110 in the data field, and 176436, 0x02B134, in the first
  // size field.
  const Bytes header = {'R', 'I', 'F',  'F',  0x34, 0xB1, 0x02, 0,    'W',  'A',  'V',
                        'E', 'f', 'm',  't',  ' ',  16,   0,    0,    0,    1,    0,
                        2,   0,   0x44, 0xAC, 0,    0,    0x10, 0xB1, 0x02, 0,    4,
                        0,   16,  0,    'd',  'a',  't',  'a',  0x10, 0xB1, 0x02, 0};
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 44), header);
}

TEST_F(SongRenders, OfZeroSecondsIsAnEmptyFileWithNoPeak) {
  const std::string path = out_file("none.wav");
  // Zero is a valid length: the font is still found and named, and the file is the header alone.
  const ToolRun run = run_tool({game(), "music", "combat", path, "0"});
  EXPECT_EQ(run.out, "wrote " + path + ": combat 0s with " + font_->string() + " (peak 0.00)\n")
      << run.err;
  EXPECT_EQ(read_bytes(path).size(), 44u);
}

TEST_F(SongRenders, RefuseBadLengthsWithoutWriting) {
  // One second over the limit, a length whose frame count would wrap in 32 bits, and two texts
  // that aren't unsigned numbers.
  for (const char* seconds : {"24348", "97392", "x", "-1"}) {
    const ToolRun run = run_tool({game(), "music", "intro", out_file("x.wav"), seconds});
    EXPECT_EQ(run.status, 1) << seconds;
    EXPECT_EQ(run.out, "");
  }
  const ToolRun longest = run_tool({game(), "music", "intro", out_file("x.wav"), "24348"});
  EXPECT_EQ(longest.err, "Error: seconds must be at most 24347 for a WAV file, got 24348\n");
  EXPECT_TRUE(nothing_written());
}

}  // namespace
