// Floods of the game's events in one frame, as many as scripts may leave
// queued: the frame does once what each of them would at once undo (write
// the settings, open the end film, start a song, build a speech), keeps
// what the player sees and hears as handling them one by one leaves it,
// and the window's close request and Escape are still answered.
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/film_writer.hpp"
#include "tests/support/fixture_game.hpp"
#include "tests/support/game_builder.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/sound_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqview/audio_rig.hpp"
#include "tests/tqview/game_frame_fixture.hpp"
#include "tests/tqview/gumps_fixture.hpp"
#include "tests/tqview/player_rig.hpp"
#include "tests/tqview/text_fixture.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqview/src/app/player.hpp"
#include "tqview/src/audio/music.hpp"
#include "tqview/src/audio/speech.hpp"
#include "tqview/src/platform/settings.hpp"
#include "tqview/src/ui/screens/events.hpp"

namespace {

namespace fs = std::filesystem;
using app::KeyCode;
using support::ScopedEnv;

constexpr std::size_t kFlood = events::kMaxQueued;

Bytes end_film() {
  support::FilmWriter film;
  film.cue(0, 3, 1);
  film.chunk(support::film_palette_chunk({{0, 0, 0}, {63, 32, 0}}));
  film.chunk(support::film_spot_chunk(1, 0, 0, 320, 200));
  return film.build();
}

// Counts by name the files of one folder that were opened and those moved
// into it (the settings file is written beside it and moved into place).
class FolderWatch {
 public:
  explicit FolderWatch(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
    if (fd_ >= 0) watch_ = inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_MOVED_TO);
  }
  ~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  bool watching() const { return watch_ >= 0; }
  // What happened since the last call; an overflow of the kernel's queue
  // counts as too many to tell.
  std::map<std::string, int> opened() { return take().first; }
  std::map<std::string, int> moved_in() { return take().second; }

 private:
  std::pair<std::map<std::string, int>, std::map<std::string, int>> take() {
    std::pair<std::map<std::string, int>, std::map<std::string, int>> seen;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string name = e->len > 0 ? std::string(e->name) : std::string("?");
        if ((e->mask & IN_Q_OVERFLOW) != 0) {
          seen.first["overflow"] = seen.second["overflow"] = 1;
        }
        if ((e->mask & IN_OPEN) != 0) ++seen.first[name];
        if ((e->mask & IN_MOVED_TO) != 0) ++seen.second[name];
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return seen;
  }

  int fd_ = -1;
  int watch_ = -1;
};

// The fixture game in the player as it starts (a named Avatar: no intro
// film), its frames drawn through the window's redraw requests.
class PlayerFlood : public ::testing::Test, protected PlayerRig {
 protected:
  void SetUp() override {
    support::write_fixture_game(dir / "game");
    support::write_file(dir / "game/Static/ENDGAME.SKF", end_film());
    fs::create_directories(dir / "config/veltmoorgate");
    auto g = game::start_or_load(dir / "game", false, 0, std::nullopt);
    ASSERT_TRUE(g) << g.error().to_string();
    g->data->avatar_name = "Ardent";
    player::build_app(rig.a, std::move(*g), dir / "game", errors);
    frame();
  }
  void frame() { frame_after(33); }
  Game& game() { return *rig.a.services.game; }
};

// A script posting the end of the game as fast as it can fills the queue;
// each event wrote the settings file (two syncs) and read the end film
// again, and the frame took minutes before it read the close request.
TEST_F(PlayerFlood, AFrameOfEndingsWritesTheSettingsAndReadsTheFilmOnceAndStillCloses) {
  FolderWatch settings(dir / "config/veltmoorgate");
  FolderWatch films(dir / "game/Static");
  ASSERT_TRUE(settings.watching() && films.watching());
  for (std::size_t i = 0; i < kFlood; ++i)
    game::post_event(game(), GameEvent{GameEvent::Endgame{}});
  frame();
  EXPECT_EQ(settings.moved_in(), (std::map<std::string, int>{{"settings.cfg", 1}}));
  EXPECT_EQ(films.opened()["ENDGAME.SKF"], 1);
  EXPECT_TRUE(settings::load().finished);
  ASSERT_TRUE(rig.a.screens.film);
  EXPECT_TRUE(rig.a.screens.film->to_main_menu);

  rig.key(KeyCode::Escape);  // the film gives way to the main menu
  EXPECT_FALSE(rig.a.screens.film);
  ASSERT_TRUE(rig.a.screens.menu);
  EXPECT_EQ(rig.a.screens.menu->kind, MenuKind::Main);
  // A game finished before is not written again by a later ending.
  game::post_event(game(), GameEvent{GameEvent::Endgame{}});
  rig.key(KeyCode::Escape);  // the menu closes; the game runs again
  frame();
  EXPECT_TRUE(settings.moved_in().empty());
  EXPECT_TRUE(rig.a.screens.film);
  rig.send(shell::event::CloseRequested{});
  EXPECT_TRUE(rig.loop.exited);
}

// A game with scripts in the frame rig, with the text layer, the window art,
// a menu, an end film, a speaker's phrases and the mixer of the audio rig:
// songs 20 and 21, 22 that converts to nothing, the combat song and the
// fanfare; sounds 0 to 7.
struct EventRig : frame_test::FrameRig {
  static constexpr std::uint8_t kSilentSong = 22;

  explicit EventRig(const fs::path& folder) : FrameRig(support::GameBuilder().scripts().build()) {
    a.services.text.emplace(ui::new_layer(text_test::fixture_fonts()));
    a.services.data_folder = folder;
    a.screens.menu.emplace();
    a.screens.menu_art.emplace(gumps_test::window_art());
    const std::vector<support::SongLine> songs = {
        {"town", 20}, {"inn", 21}, {"broken", kSilentSong}, {"combat", 98}, {"fanfare", 109}};
    std::vector<std::optional<Bytes>> sounds;
    for (std::uint8_t n = 0; n < 8; ++n)
      sounds.push_back(support::encode_sound(Bytes(64 + n, 200), 8000));
    support::AudioRig sound = support::audio_rig(songs, sounds);
    support::FlexWriter music;
    music.add(support::song_list_text(songs));
    for (const support::SongLine& s : songs)
      music.set(s.number,
                s.number == kSilentSong ? Bytes{1, 2, 3} : support::one_note_song(s.number));
    sound.audio.music_archive = std::move(*flex::parse(music.build()));
    sound.audio.data_folder = folder;
    synth = sound.synth;
    a.services.audio.emplace(std::move(sound.audio));
  }
  // The game folder: the end film and speaker 666's phrases.
  static void write_folder(const fs::path& folder) {
    support::write_file(folder / "STATIC/ENDGAME.SKF", end_film());
    support::write_file(folder / "sound/e666.flx",
                        support::speech_archive({"HELLO", "FAREWELL"},
                                                {support::encode_sound(Bytes(300, 192), 8000),
                                                 support::encode_sound(Bytes(200, 64), 11025)}));
  }

  UsecodeVm& vm() { return game().scripts->machine; }
  std::uint16_t waiter() { return procs::insert(vm(), std::nullopt, NativeBody{}, 0, 0x100); }
  audio::Audio& au() { return *a.services.audio; }
  int installs() const {
    return static_cast<int>(std::count_if(synth->calls.begin(), synth->calls.end(),
                                          [](const auto& c) { return c.what == "reset"; }));
  }

  std::shared_ptr<support::RecordingSynth> synth;
};

// What of the player's state the game's events may change, as the player
// shows and plays it, to compare a frame's handling with one by one.
struct Seen {
  std::vector<std::string> texts;  // kind, process, time of the page shown
  std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t, ItemNumber>> windows;
  std::optional<std::tuple<std::uint16_t, std::int16_t, std::int16_t, std::int16_t>> slider;
  std::optional<std::uint32_t> pick;
  std::vector<std::optional<std::int32_t>> answers;  // of processes 1 to 400
  std::optional<std::size_t> current_song, requested_song;
  int installed_key = -1;  // the first note of the installed song; 0: none
  bool looping = false;
  int next_key = -1;                                   // of the song queued after it; -1: none
  std::vector<std::string> voices;                     // in any order
  std::optional<std::tuple<std::uint8_t, bool>> film;  // song after, main menu
  bool finished = false;
  bool operator==(const Seen&) const = default;
};

template <typename T>
std::string shown(const std::optional<T>& v) {
  return v ? fmt::format("{}", *v) : "none";
}

// So that a difference is read by field, not as the record's bytes.
void PrintTo(const Seen& s, std::ostream* out) {
  *out << fmt::format(
      "texts [{}]; windows {}; pick {}; songs {}/{}; installed {} loop {} next {}; ",
      fmt::join(s.texts, ", "), s.windows.size(), shown(s.pick), shown(s.current_song),
      shown(s.requested_song), s.installed_key, s.looping, s.next_key);
  *out << fmt::format("voices [{}]; film {}; finished {}; answers", fmt::join(s.voices, "; "),
                      s.film.has_value(), s.finished);
  for (std::size_t i = 0; i < s.answers.size(); ++i) {
    if (s.answers[i]) *out << fmt::format(" {}={}", i + 1, *s.answers[i]);
  }
}

std::string text_of(const UiElement& e) {
  if (const auto* b = std::get_if<UiBark>(&e.body))
    return fmt::format("bark {} {}.{}", b->pid, b->page.time.secs, b->page.time.nanos);
  if (const auto* q = std::get_if<UiQuestion>(&e.body)) return fmt::format("ask {}", q->pid);
  if (const auto* r = std::get_if<UiReadable>(&e.body)) return fmt::format("read {}", r->pid);
  return "other";
}

int first_key(const std::vector<MusicEvent>& events) {
  return events.empty() ? 0 : events.front().data1;
}

Seen seen(EventRig& rig) {
  Seen s;
  for (const UiElement& e : rig.a.services.text->elements) s.texts.push_back(text_of(e));
  for (const GumpRecord& r : rig.a.screens.gumps.windows)
    s.windows.emplace_back(r.x, r.y, r.shape, r.item);
  if (const auto& sl = rig.a.screens.slider)
    s.slider = std::tuple(sl->process, sl->minimum, sl->maximum, sl->value);
  if (const auto& p = rig.a.screens.target_pick) s.pick = p->process;
  for (std::uint16_t pid = 1; pid <= 400; ++pid) {
    const Process* p = vm::find(rig.vm(), pid);
    s.answers.push_back(p && p->finished ? std::optional(p->result) : std::nullopt);
  }
  audio::Audio& au = rig.au();
  s.current_song = au.current_song;
  s.requested_song = au.requested_song;
  auto mixer = au.mixer->lock();
  s.installed_key = first_key(mixer->music->events);
  s.looping = mixer->music->looping;
  if (mixer->next_song) s.next_key = first_key(*mixer->next_song);
  for (const audio::Voice& v : mixer->voices) {
    s.voices.push_back(fmt::format("{} {} {} {} {:.4f} {:.4f} {:.4f} {}", v.sound, v.item, v.speech,
                                   v.looping, v.gain, v.left_gain, v.right_gain,
                                   v.samples ? v.samples->size() : 0));
  }
  // The mixer sums its voices: their order is not heard, and the speech the
  // frame's barks leave starts after the frame's effects.
  std::sort(s.voices.begin(), s.voices.end());
  if (const auto& f = rig.a.screens.film) s.film = std::tuple(f->song_after, f->to_main_menu);
  s.finished = rig.a.services.settings_copy.finished;
  return s;
}

// Any of the fifteen kinds, its fields drawn from a small range so that
// events meet: the same windows, songs, sounds and speaker.
GameEvent any_event(EventRig& rig, std::mt19937& random) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const auto u16 = [&](int lo, int hi) { return static_cast<std::uint16_t>(pick(lo, hi)); };
  const auto u8 = [&](int lo, int hi) { return static_cast<std::uint8_t>(pick(lo, hi)); };
  const std::uint8_t tracks[] = {0, 20, 21, EventRig::kSilentSong, 77};
  switch (pick(0, 14)) {
    case 0: return GameEvent{GameEvent::OpenGump{u16(1, 4), gumps_test::kContainer}};
    case 1: return GameEvent{GameEvent::CloseGump{u16(1, 4)}};
    case 2: return GameEvent{GameEvent::CloseAllGumps{}};
    case 3: return GameEvent{GameEvent::Slider{rig.waiter(), u16(0, 5), u16(0, 9), u16(0, 2)}};
    case 4:
      return GameEvent{GameEvent::Bark{rig.waiter(),
                                       pick(0, 3) == 0 ? u16(1, 2) : std::uint16_t{666},
                                       text_test::bytes(pick(0, 1) ? "hello" : "Hello farewell")}};
    case 5: return GameEvent{GameEvent::Ask{rig.waiter(), 0, {text_test::bytes("YES")}}};
    case 6:
      return GameEvent{GameEvent::Readable{u8(0, 3), rig.waiter(), 0, 0, text_test::bytes("A")}};
    case 7: return GameEvent{GameEvent::Music{tracks[pick(0, 4)]}};
    case 8: return GameEvent{GameEvent::Sound{u8(0, 1), u16(0, 7), u16(0, 2)}};
    case 9: return GameEvent{GameEvent::ItemSound{u8(0, 1), u16(0, 7), u16(1, 2)}};
    case 10: return GameEvent{GameEvent::StopSound{u16(0, 7), u16(0, 1), u16(0, 2)}};
    case 11: return GameEvent{GameEvent::SoundVolume{u8(0, 255), u16(0, 7)}};
    case 12: return GameEvent{GameEvent::Target{rig.waiter()}};
    case 13: return GameEvent{GameEvent::Endgame{}};
    default: return GameEvent{GameEvent::EnemyDefeated{}};
  }
}

// A frame's events handled together leave what handling them one by one
// leaves: the texts with their times, windows, slider, pick and answers,
// the song with what follows it, the voices and the end film. Only the
// work differs: one song installed, one speech built, one film opened.
TEST(EventFloods, AFrameOfEventsLeavesWhatHandlingThemOneByOneLeaves) {
  support::TempDir dir;
  const ScopedEnv xdg{"XDG_CONFIG_HOME", (dir / "config").c_str()};  // the endings' settings
  EventRig::write_folder(dir / "game");
  struct Case {
    int events;
    bool combat;           // the combat song plays: requests wait, the fanfare plays
    bool music_off;        // requests are only recorded
    std::uint8_t playing;  // the song the frame begins with; 0 none
  };
  const Case cases[] = {{1, false, false, 0},   {2, false, false, 20}, {3, true, false, 0},
                        {5, false, false, 21},  {8, true, false, 20},  {8, false, true, 20},
                        {40, false, false, 20}, {40, true, false, 0},  {300, false, false, 21}};
  std::mt19937 random(11);
  for (const Case& c : cases) {
    for (int round = 0; round < 12; ++round) {
      EventRig together(dir / "game");
      EventRig alone(dir / "game");
      const std::uint32_t seed = static_cast<std::uint32_t>(random());
      for (EventRig* rig : {&together, &alone}) {
        audio::request_song(rig->au(), c.playing);
        rig->au().music_off = c.music_off;
        rig->au().combat_music = c.combat;
        rig->synth->calls.clear();
      }
      std::vector<GameEvent> batch, single;
      std::mt19937 a(seed), b(seed);
      for (int i = 0; i < c.events; ++i) {
        batch.push_back(any_event(together, a));
        single.push_back(any_event(alone, b));
      }
      ui::handle_events(together.a, std::move(batch));
      for (GameEvent& e : single) ui::handle_event(alone.a, std::move(e));
      const std::string what = fmt::format("{} events, round {}", c.events, round);
      EXPECT_EQ(seen(together), seen(alone)) << what;
      EXPECT_LE(together.installs(), 1) << what;
      EXPECT_LE(together.au().speeches_built, 1u) << what;
    }
  }
}

// Music events alternating between two songs converted and installed
// each song again, event after event; the frame installs the last.
TEST(EventFloods, AFrameOfMusicEventsInstallsOnlyTheLastSongStarted) {
  support::TempDir dir;
  EventRig rig(dir / "game");
  audio::request_song(rig.au(), 20);
  rig.synth->calls.clear();
  for (std::size_t i = 0; i < kFlood; ++i)
    game::post_event(rig.game(),
                     GameEvent{GameEvent::Music{static_cast<std::uint8_t>(i % 2 ? 20 : 21)}});
  rig.frame();
  EXPECT_EQ(rig.installs(), 1);  // the town song, started again as its last event asks
  EXPECT_EQ(rig.au().current_song, audio::song_index(rig.au().songs, 20));
  EXPECT_EQ(first_key(rig.au().mixer->lock()->music->events), 20);

  // A fanfare a kill in combat: the last plays, the combat song after it.
  // (A frame would end the combat of this Avatar, who fights no one.)
  rig.au().combat_music = true;
  rig.synth->calls.clear();
  ui::handle_events(rig.a, std::vector<GameEvent>(kFlood, GameEvent{GameEvent::EnemyDefeated{}}));
  EXPECT_EQ(rig.installs(), 1);
  auto mixer = rig.au().mixer->lock();
  EXPECT_EQ(first_key(mixer->music->events), 109);
  EXPECT_FALSE(mixer->music->looping);
  ASSERT_TRUE(mixer->next_song);
  EXPECT_EQ(first_key(*mixer->next_song), 98);
}

// Each bark built and started its whole speech sample, though the next
// bark's replaced it at once; each bark still times its pages by its own.
TEST(EventFloods, AFrameOfBarksBuildsOnlyTheLastSpeechAndEachKeepsItsOwnLength) {
  support::TempDir dir;
  EventRig::write_folder(dir / "game");
  EventRig rig(dir / "game");
  std::vector<GameEvent> barks;
  for (std::size_t i = 0; i < kFlood; ++i) {
    const char* text = i == kMaxTextElements - 1 ? "farewell" : "hello hello";
    const std::uint16_t pid = i < kMaxTextElements ? rig.waiter() : 0;
    barks.push_back(GameEvent{GameEvent::Bark{pid, 666, text_test::bytes(text)}});
  }
  ui::handle_events(rig.a, std::move(barks));
  EXPECT_EQ(rig.au().speeches_built, 1u);
  const auto voices = rig.au().mixer->lock()->voices;
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_TRUE(voices[0].speech);
  // The last bark shown: 200 values at 11,025 a second, and an eighth of a
  // second after them.
  EXPECT_EQ(voices[0].samples->size(), 200u + 11025u / 8);
  const auto& elements = rig.a.services.text->elements;
  ASSERT_EQ(elements.size(), kMaxTextElements);
  const UiDuration hello = std::get<UiBark>(elements.front().body).page.time;
  const UiDuration farewell = std::get<UiBark>(elements.back().body).page.time;
  EXPECT_NE(hello, farewell);
  EventRig one(dir / "game");
  ui::handle_event(one.a,
                   GameEvent{GameEvent::Bark{one.waiter(), 666, text_test::bytes("hello hello")}});
  ui::handle_event(one.a,
                   GameEvent{GameEvent::Bark{one.waiter(), 666, text_test::bytes("farewell")}});
  EXPECT_EQ(std::get<UiBark>(one.a.services.text->elements[0].body).page.time, hello);
  EXPECT_EQ(std::get<UiBark>(one.a.services.text->elements[1].body).page.time, farewell);
}

}  // namespace
