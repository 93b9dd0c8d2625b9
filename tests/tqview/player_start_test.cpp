// The player's start-up after the game: the services in their order, the
// lines for what is missing and the notice that there is no music.
#include "tqview/src/app/player.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>

#include "tests/support/fixture_game.hpp"
#include "tests/tqview/audio_rig.hpp"
#include "tests/tqview/player_rig.hpp"
#include "tests/tqview/shell_harness.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqview/src/app/first_screen.hpp"
#include "tqview/src/ui/menus/film.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace {

namespace fs = std::filesystem;

std::size_t toasts(const App& a) {
  std::size_t n = 0;
  for (const UiElement& e : a.services.text->elements) n += std::holds_alternative<UiToast>(e.body);
  return n;
}

// The fixture game with a named Avatar, so that no first screen opens and
// only start-up's own toasts show; the sound plays into nothing and finds
// no SoundFont.
class PlayerStart : public ::testing::Test, protected PlayerRig {
 protected:
  void SetUp() override { support::write_fixture_game(dir / "game"); }
  // A nameless Avatar sees the intro film first.
  void build(bool named = true) {
    auto g = game::start_or_load(dir / "game", false, 0, std::nullopt);
    ASSERT_TRUE(g) << g.error().to_string();
    if (named) g->data->avatar_name = "Ardent";
    player::build_app(rig.a, std::move(*g), dir / "game", errors);
  }
  // Whether the last paint darkened the top middle of the overlay, where a
  // toast's box begins 6 interface pixels down.
  bool toast_drawn() const {
    if (!rig.a.frame.overlay_shown) return false;
    const support::LayerPixels& o = rig.loop.presenter_log->last[1];
    const std::size_t x = o.size.width / 2;
    const std::size_t y = 7 * std::size_t{rig.a.frame.overlay_scale};
    if (y >= o.size.height) return false;
    return o.pixels[(y * o.size.width + x) * 4 + 3] != 0;
  }
};

// The fonts come before the sound: their line is the first, in its own
// words, and the player goes on without a text layer.
TEST_F(PlayerStart, WithoutTheFontsSaysScriptsCantTalkBeforeTheSoundStarts) {
  ASSERT_TRUE(fs::remove(dir / "game" / "Static" / "tqfonts.flx"));
  build();
  const std::string lines = errors.str();
  EXPECT_TRUE(lines.starts_with("no fonts, scripts can't talk: ")) << lines;
  EXPECT_NE(lines.find("\nmusic disabled: "), std::string::npos) << lines;
  EXPECT_FALSE(rig.a.services.text);
  EXPECT_TRUE(rig.a.services.audio);
}

TEST_F(PlayerStart, SoundWithoutASoundFontShowsTheNoMusicNotice) {
  build();
  ASSERT_TRUE(rig.a.services.text) << errors.str();
  ASSERT_TRUE(rig.a.services.audio) << errors.str();
  EXPECT_FALSE(rig.a.services.audio->music_available);
  EXPECT_EQ(toasts(rig.a), 1u);
  EXPECT_TRUE(rig.a.frame.dirty);
}

// The window, the presenter and the first paint may take longer than the
// notice's time: it counts from the first frame, which shows it, and stays
// its whole time after it.
TEST_F(PlayerStart, TheNoMusicNoticeStaysItsWholeTimeFromTheFirstFrame) {
  build();
  ASSERT_EQ(toasts(rig.a), 1u) << errors.str();
  frame_after(3000);
  EXPECT_EQ(toasts(rig.a), 1u);
  EXPECT_TRUE(toast_drawn()) << "the first frame shows it";
  frame_after(2490);
  EXPECT_EQ(toasts(rig.a), 1u) << "still there 2.49 s after the first frame";
  EXPECT_TRUE(toast_drawn());
  frame_after(10);
  EXPECT_EQ(toasts(rig.a), 0u) << "gone 2.5 s after it";
  EXPECT_FALSE(toast_drawn());
}

// The intro film is drawn over everything: the notice's time begins with
// the screen that follows the film.
TEST_F(PlayerStart, TheNoMusicNoticeWaitsForTheScreenAfterTheIntro) {
  build(false);
  ASSERT_TRUE(rig.a.screens.film);
  for (int i = 0; i < 10; ++i) frame_after(500);
  ASSERT_TRUE(rig.a.screens.film) << "the intro is still on";
  EXPECT_EQ(toasts(rig.a), 1u) << "not spent under the film";
  view::end_film(rig.a);
  frame_after(100);
  EXPECT_TRUE(toast_drawn());
  frame_after(2490);
  EXPECT_EQ(toasts(rig.a), 1u);
  frame_after(10);
  EXPECT_EQ(toasts(rig.a), 0u);
}

// The notice needs sound without music and a text layer to show it.
TEST(NoMusicNotice, ShowsOnlyWhenTheSoundHasNoMusic) {
  struct Case {
    bool audio;
    bool music;
    bool text;
    bool shown;
  };
  for (const Case c : {Case{true, false, true, true}, Case{true, true, true, false},
                       Case{false, false, true, false}, Case{true, false, false, false}}) {
    support::ShellRig rig;
    if (c.audio) {
      rig.a.services.audio.emplace(std::move(support::audio_rig({}, {}, c.music).audio));
    }
    if (c.text) rig.a.services.text = ui::new_layer(FontSet{});
    rig.a.frame.dirty = false;
    EXPECT_EQ(startup::say_if_no_music(rig.a), c.shown);
    if (c.text) EXPECT_EQ(toasts(rig.a), c.shown ? 1u : 0u);
    EXPECT_EQ(rig.a.frame.dirty, c.shown);
  }
}

}  // namespace
