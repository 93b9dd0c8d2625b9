#include "tqview/src/app/death.hpp"

#include <gtest/gtest.h>

#include "tests/support/game_builder.hpp"
#include "tests/tqview/game_frame_fixture.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace {

using frame_test::FrameRig;

// A game whose Avatar has died, with the text layer and the menus there.
struct DeathRig : FrameRig {
  DeathRig() : FrameRig(support::GameBuilder().scripts().build()) {
    game().flags.avatar_dead = 1;
    a.services.text.emplace();
    a.screens.menu.emplace();
    a.screens.menu_art.emplace();
    FadeState& fade = game().scripts->machine.fade;
    fade.active = true;
    fade.current = fade::kBlack;
  }
  // The death song and the end of the fall: the wait starts now.
  void start_waiting() {
    frames(2);
    ASSERT_EQ(a.frame.death_state, DeathState::Waiting);
  }
  bool grave_shown() const { return ui::readable_count(*a.services.text) == 1; }
};

// Ten whole seconds after the fall: at 9.99 s nothing, at 10 s the
// gravestone, with any fade stopped on the plain picture.
TEST(DeathSequence, TheGravestoneShowsTenSecondsAfterTheFall) {
  DeathRig rig;
  rig.start_waiting();
  rig.frames(9, 1000);
  rig.frame(990);
  EXPECT_FALSE(rig.grave_shown());
  EXPECT_EQ(rig.a.frame.death_state, DeathState::Waiting);
  rig.frame(10);
  EXPECT_TRUE(rig.grave_shown());
  EXPECT_EQ(rig.a.frame.death_state, DeathState::Shown);
  const FadeState& fade = rig.game().scripts->machine.fade;
  EXPECT_FALSE(fade.active);
  EXPECT_EQ(fade.current, fade::start(0));
}

// The gravestone is the player's own: a text layer that scripts filled to
// its bound still shows it, and it is the gravestone that clicks pass by.
TEST(DeathSequence, TheGravestoneShowsOverAFullTextLayer) {
  DeathRig rig;
  rig.a.services.text->elements.assign(kMaxTextElements, UiElement{UiReadable{}});
  rig.start_waiting();
  rig.frames(10, 1000);
  ASSERT_EQ(rig.a.frame.death_state, DeathState::Shown);
  const auto& elements = rig.a.services.text->elements;
  ASSERT_EQ(elements.size(), kMaxTextElements + 1);
  const auto& grave = std::get<UiReadable>(elements.back().body);
  EXPECT_EQ(grave.kind, ReadableKind::Grave);
  EXPECT_TRUE(grave.held);
  EXPECT_FALSE(std::get<UiReadable>(elements.front().body).held);
}

TEST(DeathSequence, TheGravestoneWaitsWhileSomethingModalIsUp) {
  DeathRig rig;
  rig.start_waiting();
  rig.a.screens.panel.emplace();
  rig.frames(12, 1000);
  EXPECT_FALSE(rig.grave_shown());
  rig.a.screens.panel.reset();
  rig.frame();
  EXPECT_TRUE(rig.grave_shown());
}

// Once the gravestone is closed the game menu opens for good, and nothing
// held while dying is held any more.
TEST(DeathSequence, TheGameMenuOpensOnlyAfterTheGravestoneCloses) {
  DeathRig rig;
  rig.start_waiting();
  rig.frame(10000);
  ASSERT_TRUE(rig.grave_shown());
  rig.key(app::KeyCode::ArrowRight);
  rig.a.pointer.right_held = true;
  rig.a.input.held_dpad.push_back({1, 0});
  rig.frames(3);
  EXPECT_EQ(rig.a.screens.menu->kind, MenuKind::Closed);
  ui::clear(*rig.a.services.text);
  rig.frame();
  EXPECT_EQ(rig.a.screens.menu->kind, MenuKind::Main);
  EXPECT_TRUE(rig.a.screens.menu->cannot_close);
  EXPECT_EQ(rig.a.frame.death_state, DeathState::Done);
  EXPECT_TRUE(rig.a.input.held_keys.empty());
  EXPECT_TRUE(rig.a.input.held_dpad.empty());
  EXPECT_FALSE(rig.a.pointer.right_held);
}

TEST(DeathSequence, WithoutTheMenuArtTheSequenceEndsWithoutAMenu) {
  DeathRig rig;
  rig.a.screens.menu_art.reset();
  rig.start_waiting();
  rig.frame(10000);
  ui::clear(*rig.a.services.text);
  rig.frame();
  EXPECT_EQ(rig.a.frame.death_state, DeathState::Done);
  EXPECT_EQ(rig.a.screens.menu->kind, MenuKind::Closed);
}

TEST(DeathSequence, NothingHappensWhileTheAvatarLives) {
  DeathRig rig;
  rig.game().flags.avatar_dead = 0;
  rig.frames(5, 5000);
  EXPECT_EQ(rig.a.frame.death_state, DeathState::Start);
  EXPECT_FALSE(rig.grave_shown());
}

}  // namespace
