/*
 * Checks the way from song data to sound: XMIDI bytes become a time-sorted list of MusicEvent, a
 * song list maps names to archive entries, and a MusicPlayer sends the events to a synth while it
 * renders. The parser tests write tracks by hand and compare whole event lists. The player tests
 * use a RecordingSynth, which notes each call with its frame, so they can check when something was
 * sent as well as what. Events go in through set_events before render moves the clock, and
 * set_events itself records a reset, which some tests clear first.
 */
#include "tqdata/src/music.hpp"

#include <gtest/gtest.h>

#include "tests/support/fixture_game.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/recording_synth.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/xmidi_writer.hpp"
#include "tqdata/src/datafolder.hpp"

namespace {

using support::XmidiTrack;

// Wraps the track in a full song file and reads it back as track 0. An empty optional means the
// parser refused the song.
std::optional<std::vector<MusicEvent>> parse_track(const XmidiTrack& t) {
  return music::parse_xmidi(support::xmidi_song({t}), 0);
}

// A bare EVNT chunk with no FORM group around it. The parser accepts this too, so a test can
// control the exact event bytes.
Bytes evnt_only(const Bytes& body) { return support::iff_chunk("EVNT", body); }

// A note is stored with its length, and the parser makes the note-off from it: on at 0 with length
// 10 gives an off at 10. The channel 2 note has length 0, so its off lands on the same tick and is
// sorted before its own note-on. A velocity of 0 does not turn a note-on into a note-off.
TEST(Xmidi, NoteOnsCarryTheirOwnNoteOffs) {
  XmidiTrack t;
  t.note(0, 60, 100, 10).delay(10).note(0, 60, 90, 5).note(2, 40, 0, 0).end();
  auto events = parse_track(t);
  ASSERT_TRUE(events);
  const std::vector<MusicEvent> expected = {
      {0, 0x90, 60, 100}, {10, 0x80, 60, 0},  {10, 0x92, 40, 0},
      {10, 0x82, 40, 0},  {10, 0x90, 60, 90}, {15, 0x80, 60, 0},
  };
  // At tick 10 both note-offs come first; the rest keep file order.
  EXPECT_EQ(*events, (std::vector<MusicEvent>{expected[0], expected[1], expected[3], expected[4],
                                              expected[2], expected[5]}));
}

TEST(Xmidi, KeepsChannelMessagesAndAddsUpDelays) {
  XmidiTrack t;
  // Bytes below 0x80 are delays and add up instead of joining into one number: 127 + 127 + 2 =
  // 256. All five messages follow without a further delay and share that time. Messages with one
  // data byte get 0 as their second.
  t.delay(0)
      .raw({0x7F, 0x7F, 0x02})
      .event2(0xA1, 1, 2)
      .event2(0xB2, 7, 99)
      .event1(0xC3, 5)
      .event1(0xD4, 6)
      .event2(0xE5, 0, 64);
  auto events = parse_track(t);
  ASSERT_TRUE(events);
  EXPECT_EQ(*events, (std::vector<MusicEvent>{{256, 0xA1, 1, 2},
                                              {256, 0xB2, 7, 99},
                                              {256, 0xC3, 5, 0},
                                              {256, 0xD4, 6, 0},
                                              {256, 0xE5, 0, 64}}));
}

TEST(Xmidi, SkipsSystemAndMetaEventsAndStopsAtEndOfTrack) {
  XmidiTrack t;
  // The length of 200 does not fit in one seven-bit byte, so this also covers skipping by a
  // two-byte length. The status 0xF1 after the end of the track would make the parser refuse the
  // song if it were read.
  t.sysex(0xF0, Bytes(200, 0x11))
      .event1(0xC0, 1)
      .meta(0x51, {7, 0xA1, 0x20})
      .sysex(0xF7, {1, 2})
      .event1(0xC0, 2)
      .end()
      .event1(0xC0, 3)
      .raw({0xF1});
  auto events = parse_track(t);
  ASSERT_TRUE(events);
  EXPECT_EQ(*events, (std::vector<MusicEvent>{{0, 0xC0, 1, 0}, {0, 0xC0, 2, 0}}));

  // A skip that leaves the data ends the song with what came before.
  XmidiTrack cut;
  // The length byte 0x40 asks for 64 bytes where the track supplies two. Unlike the broken songs
  // below, this keeps the events already read.
  cut.event1(0xC0, 9).raw({0xF0, 0x40, 1, 2});
  auto events2 = parse_track(cut);
  ASSERT_TRUE(events2);
  EXPECT_EQ(events2->size(), 1u);
}

TEST(Xmidi, LengthsTakeAtMostFourBytes) {
  XmidiTrack t;
  // Each length byte adds seven bits, so 0x81 0x80 0x80 0x80 is 1 shifted left by 21, or 0x200000.
  // The fourth byte still has its continuation bit set, but reading stops there. A fifth would
  // swallow the 0xC0 that starts the program change.
  t.raw({0x90, 60, 100, 0x81, 0x80, 0x80, 0x80}).event1(0xC0, 5);
  auto events = parse_track(t);
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 3u);
  EXPECT_EQ(events->back(), (MusicEvent{0x200000, 0x80, 60, 0}));
  EXPECT_EQ((*events)[1], (MusicEvent{0, 0xC0, 5, 0}));
}

// Each of these must fail as a whole, even where a good event comes before the broken one, as in
// the 0xF1 case.
TEST(Xmidi, RefusesBrokenSongs) {
  struct Case {
    const char* name;
    Bytes file;
  };
  auto song_of = [](Bytes body) { return evnt_only(body); };
  Bytes overrun = evnt_only({0xC0, 1, 0xC0, 2});
  // The chunk header still announces four bytes but only three remain. The last byte removed
  // belongs to the body, since an even-sized body has no padding.
  overrun.resize(overrun.size() - 1);
  const Case cases[] = {
      {"note-on without its length", song_of({0x90, 60, 100})},
      {"note-on without velocity", song_of({0x90, 60})},
      {"controller cut short", song_of({0x05, 0xB0, 7})},
      {"program change cut short", song_of({0xC0})},
      {"status 0xF1", song_of({0xC0, 1, 0xF1})},
      {"status 0xFE", song_of({0xFE})},
      {"meta without its type", song_of({0xFF})},
      {"meta without its length", song_of({0xFF, 0x51})},
      {"sysex without its length", song_of({0xF0, 0x81})},
      {"EVNT running past the data", overrun},
      {"shorter than a chunk header", Bytes{'E', 'V', 'N', 'T', 0, 0, 0}},
      {"no EVNT at all", support::iff_chunk("TIMB", {1, 2})},
      {"FORM header cut short", Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4}},
  };
  for (const auto& c : cases) EXPECT_FALSE(music::parse_xmidi(c.file, 0)) << c.name;
}

TEST(Xmidi, FindsTheNthTrackInsideNestedGroups) {
  XmidiTrack a, b;
  a.event1(0xC0, 1);
  b.event1(0xC0, 2);
  const Bytes one = support::xmidi_song({a});
  const Bytes two = support::xmidi_song({a, b});
  EXPECT_EQ(music::parse_xmidi(one, 0)->at(0).data1, 1);
  // Asking for a track past the last one fails, whereas an EVNT chunk with no events is a valid,
  // empty song, as the end of this test shows.
  EXPECT_FALSE(music::parse_xmidi(one, 1));
  EXPECT_EQ(music::parse_xmidi(two, 1)->at(0).data1, 2);
  auto empty = music::parse_xmidi(evnt_only({}), 0);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

// Entry 0 is the list itself and entries 1 to count - 1 are one-byte fillers, there so that the
// song numbers point at something.
FlexArchive archive_with(const Bytes& list, std::size_t count) {
  support::FlexWriter flex;
  flex.add(list);
  for (std::size_t i = 1; i < count; ++i) flex.add(Bytes{1});
  return std::move(*flex::parse(flex.build()));
}

TEST(SongList, ReadsNamesAndRawEntryBytes) {
  // The byte after the name is the song number itself, not a digit: 'A' is song 65. A repeated
  // lowercase .xmi is stripped, an uppercase one stays. The comment, the line without a number and
  // the line with number 127, past the 66 entries, are dropped. Words after the number are
  // ignored, a byte that is not valid UTF-8 becomes U+FFFD, and the last line needs no newline.
  const std::string text =
      "# comment 1\n"
      "INTRO.xmi.xmi A\r\n"
      "combat.XMI \x01\n"
      "lonely\n"
      "far \x7F\n"
      "\t spaced\t\x02 extra words\n"
      "bad\xFFname \x03";
  // With 66 entries the highest number that exists is 65, just enough for the first song.
  const auto songs = music::song_list(archive_with(Bytes(text.begin(), text.end()), 66));
  ASSERT_EQ(songs.size(), 4u);
  EXPECT_EQ(songs[0].name, "INTRO");
  EXPECT_EQ(songs[0].number, 65);
  EXPECT_EQ(songs[1].name, "combat.XMI");
  EXPECT_EQ(songs[1].number, 1);
  EXPECT_EQ(songs[2].name, "spaced");
  EXPECT_EQ(songs[3].name, "bad\uFFFDname");
  EXPECT_EQ(songs[3].number, 3);
}

// Song 2 points at an entry that is present but empty of data, song 3 at one past the end of the
// archive. Both are left out, and an archive with no list entry gives no songs.
TEST(SongList, SkipsSongsWhoseEntryIsMissing) {
  support::FlexWriter flex;
  flex.add(std::string_view("one \x01\ntwo \x02\nthree \x03\n"));
  flex.add(Bytes{1});
  flex.add_absent();
  auto archive = flex::parse(flex.build());
  ASSERT_TRUE(archive);
  const auto songs = music::song_list(*archive);
  ASSERT_EQ(songs.size(), 1u);
  EXPECT_EQ(songs[0].name, "one");
  support::FlexWriter empty;
  EXPECT_TRUE(music::song_list(*flex::parse(empty.build())).empty());
}

TEST(MusicRender, RemapsProgramsOnMelodicChannelsOnly) {
  auto synth = std::make_shared<support::RecordingSynth>();
  MusicPlayer player = music::make_player(synth, 44100);
  // Program 23 on channel 3 becomes 112, while key 23 in the note-on after it must stay 23.
  // Channel 9 is the percussion channel and its program goes through unchanged.
  music::set_events(player,
                    {{0, 0xC0, 48, 0}, {0, 0xC9, 0, 0}, {0, 0xC3, 23, 0}, {0, 0x93, 23, 100}});
  std::vector<float> left(64), right(64);
  music::render(player, left, right);
  const auto sends = synth->sends();
  ASSERT_EQ(sends.size(), 4u);
  EXPECT_EQ(sends[0].data1, 48);
  EXPECT_EQ(sends[1].channel, 9);
  EXPECT_EQ(sends[1].data1, 0);
  EXPECT_EQ(sends[2].data1, 112);
  EXPECT_EQ(sends[3].command, 0x90);
  EXPECT_EQ(sends[3].data1, 23) << "only program changes are remapped";
}

// At 120 ticks a second and 44100 frames a second, one tick is 367.5 frames. Events are looked at
// only where a 64-frame block starts: at frame 320 the clock is about 0.87, at 384 about 1.04, so
// the event for tick 1 goes out at 384. The event for tick 1000 is far beyond this buffer.
TEST(MusicRender, SendsEventsAtBlockBoundaries) {
  auto synth = std::make_shared<support::RecordingSynth>();
  MusicPlayer player = music::make_player(synth, 44100);
  music::set_events(player, {{1, 0x90, 60, 100}, {1000, 0x80, 60, 0}});
  std::vector<float> left(1000), right(1000);
  music::render(player, left, right);
  const auto sends = synth->sends();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].frame, 384u) << "the seventh block";
  EXPECT_NEAR(player.clock, 1000 * 120.0 / 44100, 1e-9);
  // 1000 frames make 15 full blocks and one of 40.
  EXPECT_EQ(synth->blocks.back(), 1000u % 64);
  EXPECT_EQ(left[999], 0.25f);
  EXPECT_EQ(right[0], -0.25f);
}

TEST(MusicRender, LoopsByReleasingNotesAndStartingOver) {
  auto synth = std::make_shared<support::RecordingSynth>();
  // 64 frames * 120 ticks / 7680 frames is exactly 1, so the block number can be read as the tick
  // on the first pass.
  MusicPlayer player = music::make_player(synth, 7680);  // one tick a block
  music::set_events(player, {{0, 0x90, 60, 100}, {2, 0x80, 60, 0}});
  // Removes the reset that set_events recorded, leaving only what render causes.
  synth->calls.clear();
  std::vector<float> left(64 * 5), right(64 * 5);
  music::render(player, left, right);
  std::vector<std::pair<std::string, std::uint64_t>> seen;
  // Dividing the frame by 64 turns it into the number of the block in which the call was made.
  for (const auto& c : synth->calls) seen.emplace_back(c.what, c.frame / 64);
  // Block 2 sends the note-off, finds the song over and releases; block 3
  // starts the song again from tick 0, and block 4 ends it once more.
  EXPECT_EQ(
      seen,
      (std::vector<std::pair<std::string, std::uint64_t>>{
          {"send", 0}, {"send", 2}, {"release", 2}, {"send", 3}, {"send", 4}, {"release", 4}}));
}

TEST(MusicRender, WithoutLoopingTheSongStaysEnded) {
  auto synth = std::make_shared<support::RecordingSynth>();
  MusicPlayer player = music::make_player(synth, 7680);
  player.looping = false;
  music::set_events(player, {{0, 0x90, 60, 100}});
  std::vector<float> left(64 * 4), right(64 * 4);
  music::render(player, left, right);
  EXPECT_TRUE(music::song_ended(player));
  EXPECT_EQ(synth->sends().size(), 1u);
  // The reset from set_events is still in the list, so the test looks for a release instead of
  // expecting no calls.
  for (const auto& c : synth->calls) EXPECT_NE(c.what, "release");

  // This player keeps the default looping flag but has no events. It must not count as a song that
  // ended and has to start over, or it would release notes in block after block.
  MusicPlayer empty = music::make_player(synth, 7680);
  synth->calls.clear();
  music::render(empty, left, right);
  EXPECT_TRUE(synth->calls.empty()) << "an empty song never loops";
}

// A new song starts at the first event and at tick 0, and the synth is reset once. Looping is the
// listener's setting and not part of a song, so it survives.
TEST(MusicRender, SetEventsResetsButKeepsTheLoopFlag) {
  auto synth = std::make_shared<support::RecordingSynth>();
  MusicPlayer player = music::make_player(synth, 44100);
  EXPECT_TRUE(player.looping);
  player.looping = false;
  player.position = 5;
  player.clock = 99.0;
  music::set_events(player, {{0, 0x90, 1, 1}});
  EXPECT_EQ(player.position, 0u);
  EXPECT_EQ(player.clock, 0.0);
  EXPECT_FALSE(player.looping);
  ASSERT_EQ(synth->calls.size(), 1u);
  EXPECT_EQ(synth->calls[0].what, "reset");
  music::set_volume(player, 0.5f);
  EXPECT_EQ(synth->gain, 0.5f);
}

// The event at tick 0 is due and the right buffer has room, yet nothing may be sent or rendered
// when there are no left frames to fill.
TEST(MusicRender, EmptyLeftBufferDoesNothing) {
  auto synth = std::make_shared<support::RecordingSynth>();
  MusicPlayer player = music::make_player(synth, 44100);
  music::set_events(player, {{0, 0x90, 1, 1}});
  synth->calls.clear();
  std::vector<float> none, right(8);
  music::render(player, none, right);
  EXPECT_TRUE(synth->calls.empty());
  EXPECT_TRUE(synth->blocks.empty());
}

TEST(MusicRender, AShortRightBufferIsNeverOverrun) {
  auto synth = std::make_shared<support::RecordingSynth>();
  MusicPlayer player = music::make_player(synth, 44100);
  // The filler 9.0 differs from both silence and the synth's output, so a sample that was left
  // alone would show. Only the 100 frames that both buffers share are rendered.
  std::vector<float> left(200, 9.0f);
  std::vector<float> right(100, 9.0f);
  music::render(player, left, right);
  EXPECT_EQ(synth->frames, 100u);
  EXPECT_EQ(left[99], 0.25f);
  EXPECT_EQ(left[100], 0.0f) << "left past the right buffer is silenced";
  EXPECT_EQ(left[199], 0.0f);
  EXPECT_EQ(right[99], -0.25f);
}

// The clock step divides by the rate, so zero needs a case of its own. The event at tick 0 is
// sent, the one at tick 5 is never reached, and the audio is still rendered in full.
TEST(MusicRender, ARateOfZeroKeepsTheClockStill) {
  auto synth = std::make_shared<support::RecordingSynth>();
  MusicPlayer player = music::make_player(synth, 0);
  music::set_events(player, {{0, 0x90, 60, 1}, {5, 0x80, 60, 0}});
  std::vector<float> left(256), right(256);
  music::render(player, left, right);
  EXPECT_EQ(player.clock, 0.0);
  EXPECT_EQ(synth->sends().size(), 1u);
  EXPECT_EQ(synth->frames, 256u);
}

TEST(MusicFixture, EverySongOfTheFixtureParses) {
  support::TempDir dir;
  support::write_fixture_game(dir.path());
  auto path = gamedata::find_file(dir.path(), "SOUND/MUSIC.FLX");
  ASSERT_TRUE(path);
  auto archive = flex::parse(*gamedata::read_file(*path));
  ASSERT_TRUE(archive);
  const auto songs = music::song_list(*archive);
  ASSERT_EQ(songs.size(), 3u);
  EXPECT_EQ(songs[0].name, "intro");
  EXPECT_EQ(songs[2].name, "Fanfare");
  for (const auto& s : songs) {
    auto events = music::parse_xmidi(*flex::entry(*archive, s.number), 0);
    ASSERT_TRUE(events) << s.name;
    EXPECT_FALSE(events->empty()) << s.name;
    // The comparison is strict, so events on the same tick count as sorted in either order.
    EXPECT_TRUE(
        std::is_sorted(events->begin(), events->end(),
                       [](const MusicEvent& x, const MusicEvent& y) { return x.time < y.time; }));
  }
}

}  // namespace
