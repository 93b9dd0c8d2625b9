// The key commands on the App: switches, requests, the Escape sequence, the
// menus' commands, the Avatar's items and the music keys without a device.
#include <gtest/gtest.h>

#include <variant>

#include "tests/support/game_builder.hpp"
#include "tests/tqview/shell_harness.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqview/src/ui/input/keys.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace {

using app::KeyAction;
using C = app::KeyCommand;
using support::ShellRig;

// Adds up a bool for each element, 1 where its body is a toast and 0 for any other kind.
std::size_t toasts(const App& a) {
  std::size_t n = 0;
  for (const UiElement& e : a.services.text->elements) n += std::holds_alternative<UiToast>(e.body);
  return n;
}

// Calls keys::command directly, so neither the key map nor the screens' order of taking keys plays
// a part; a failure here lies in the command itself.
struct Keys : ::testing::Test {
  ShellRig rig;
  App& a = rig.a;
  void command(C c, std::uint8_t parameter = 0) { keys::command(a, KeyAction{c, parameter}); }
};

TEST_F(Keys, SwitchesAndRequestsFlipTheirValueAndMarkTheFrame) {
  struct Case {
    C command;
    // A plain function pointer is enough, as the lambdas capture nothing. Each reads false before
    // its command and true after it; SeeInside is negated because that option starts switched on,
    // and EditorView is true only when both the painting and the windows have changed.
    bool (*read)(const App&);
  };
  const Case cases[] = {
      {C::Weapon, [](const App& x) { return x.input.toggle_combat_request; }},
      {C::Jump, [](const App& x) { return x.input.jump_request; }},
      {C::SwapMouseButtons, [](const App& x) { return x.options.left_handed; }},
      {C::Roofs, [](const App& x) { return x.options.roofs_hidden; }},
      {C::SeeInside, [](const App& x) { return !x.options.see_inside; }},
      {C::ColourFix, [](const App& x) { return x.options.colour_fix; }},
      {C::FrameTime, [](const App& x) { return x.options.frame_time_in_title; }},
      {C::FullScreen, [](const App& x) { return x.options.fullscreen; }},
      {C::EditorView,
       [](const App& x) { return x.view.paint_options.editor && x.screens.gumps.editor; }},
  };
  for (const Case& c : cases) {
    // A new rig for each command keeps one switch from disturbing the starting values of the next.
    ShellRig fresh;
    // Cleared first, so that a dirty frame afterwards can only come from the command.
    fresh.a.frame.dirty = false;
    ASSERT_FALSE(c.read(fresh.a)) << int(c.command);
    keys::command(fresh.a, KeyAction{c.command, 0});
    EXPECT_TRUE(c.read(fresh.a)) << int(c.command);
    EXPECT_TRUE(fresh.a.frame.dirty) << int(c.command);
  }
}

// The request goes to the window on every command, with the new state as its argument: on, then
// off.
TEST_F(Keys, FullScreenAsksTheWindowEachWay) {
  command(C::FullScreen);
  command(C::FullScreen);
  EXPECT_EQ(rig.loop.window->fullscreen_calls, (std::vector<bool>{true, false}));
}

TEST_F(Keys, TheLookCyclesThroughAllFiveAndBack) {
  std::vector<int> seen;
  // Six steps over five looks: the look starts at 0, goes up by one to 4, wraps to 0 on the fifth
  // step and is at 1 again on the sixth.
  for (int i = 0; i < 6; ++i) {
    command(C::NextLook);
    seen.push_back(a.options.upscaler);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 0, 1}));
}

TEST_F(Keys, GammaStepsStopAtTheirEnds) {
  struct Case {
    float from;
    C command;
    float to;
  };
  // A step is 0.1, cut off at 0.3 and 3.0. From 0.35, Darker would reach 0.25 and stops at 0.3;
  // from 2.95, Brighter would reach 3.05 and stops at 3.0.
  for (const Case c : {Case{0.3f, C::Darker, 0.3f}, Case{0.35f, C::Darker, 0.3f},
                       Case{1.0f, C::Darker, 0.9f}, Case{2.95f, C::Brighter, 3.0f},
                       Case{3.0f, C::Brighter, 3.0f}, Case{1.0f, C::Brighter, 1.1f}}) {
    a.options.gamma = c.from;
    command(c.command);
    // Compared within a small margin, because 0.1 has no exact binary form and the sums are
    // rounded.
    EXPECT_NEAR(a.options.gamma, c.to, 1e-6) << c.from;
  }
}

TEST_F(Keys, MusicKeysWithoutADeviceDoNothingAndPaintNothing) {
  for (const C c : {C::MusicOnOff, C::EffectsOnOff, C::NextSong, C::PreviousSong, C::MusicQuieter,
                    C::MusicLouder}) {
    // Reset on each round, or a frame marked by one command would be blamed on the next.
    a.frame.dirty = false;
    command(c);
    EXPECT_FALSE(a.frame.dirty) << int(c);
  }
  a.frame.dirty = false;
  // The parameter counts from 0, so 8 is the ninth reply.
  command(C::PickReply, 8);  // no question: the ninth key lowers the music
  EXPECT_FALSE(a.frame.dirty);
}

TEST_F(Keys, EscapeCancelsAPickThenClosesWindowsThenOpensTheGameMenu) {
  a.screens.menu = MenuState{};
  a.screens.menu_art = MenuArt{};
  // A pick, an open window and a closed menu are set up together, so that each Escape has to
  // choose. It undoes one thing at a time, in that order, and opens the menu only when nothing
  // else is left.
  a.screens.target_pick = TargetPick{7};
  a.screens.gumps.windows.push_back(GumpRecord{10, 10, 6, 300});
  command(C::Esc);
  EXPECT_FALSE(a.screens.target_pick);
  EXPECT_EQ(a.screens.gumps.windows.size(), 1u) << "cancelling the pick does nothing else";
  command(C::Esc);
  EXPECT_TRUE(a.screens.gumps.windows.empty());
  EXPECT_EQ(a.screens.menu->kind, MenuKind::Closed);
  command(C::Esc);
  EXPECT_EQ(a.screens.menu->kind, MenuKind::Main);
}

TEST_F(Keys, MenuCommandsOpenTheirMenuAndLetGoOfHeldInput) {
  struct Case {
    C command;
    MenuKind kind;
  };
  for (const Case c : {Case{C::QuitMenu, MenuKind::Quit}, Case{C::Diary, MenuKind::SaveDiary}}) {
    ShellRig fresh;
    fresh.a.screens.menu = MenuState{};
    fresh.a.screens.menu_art = MenuArt{};
    // A walking key, both buttons and a running hold deadline are set as if the player were in the
    // middle of moving. Each has to be cleared by the command, or the Avatar could go on walking
    // behind the menu.
    fresh.a.input.held_keys.insert(app::KeyCode::ArrowLeft);
    fresh.a.pointer.left_held = true;
    fresh.a.pointer.right_held = true;
    fresh.a.pointer.hold_deadline = fresh.clock->now();
    keys::command(fresh.a, KeyAction{c.command, 0});
    EXPECT_EQ(fresh.a.screens.menu->kind, c.kind);
    EXPECT_TRUE(fresh.a.input.held_keys.empty());
    EXPECT_FALSE(fresh.a.pointer.left_held || fresh.a.pointer.right_held);
    EXPECT_FALSE(fresh.a.pointer.hold_deadline);
  }
}

TEST_F(Keys, MenuCommandsWithoutTheArtOnlySaySo) {
  // The layer gives the toast somewhere to go, even with no fonts in it. The menu state is there
  // but menu_art is not, which is the case under test.
  a.services.text = ui::new_layer(FontSet{});
  a.screens.menu = MenuState{};
  for (const C c : {C::QuitMenu, C::Diary}) {
    // Emptied each time, so that the count of 1 is this command's own toast.
    a.services.text->elements.clear();
    command(c);
    EXPECT_EQ(a.screens.menu->kind, MenuKind::Closed);
    EXPECT_EQ(toasts(a), 1u) << int(c);
  }
}

TEST_F(Keys, SettingsOpensTheOptionsPanelOnItsFirstTab) {
  command(C::Settings);
  ASSERT_TRUE(a.screens.panel);
  EXPECT_EQ(a.screens.panel->tab, 0);
}

// Key K uses the first keyring (shape 79) among the Avatar's things, depth
// first in record order: a bag's contents come before the item filed
// beside the bag after it, whatever the items' numbers.
TEST_F(Keys, TheKeyringKeyUsesTheFirstKeyringDepthFirstInRecordOrder) {
  constexpr std::uint32_t kRing = 79, kBag = 5, kApple = 6;
  // One item to file: its number, the number of its holder (1 is the Avatar) and its shape.
  struct Filed {
    ItemNumber n, holder;
    std::uint32_t shape;
  };
  struct Case {
    std::vector<Filed> filed;  // in record order
    std::optional<ItemNumber> used;
  };
  // In the second case bag 800 comes first and is searched at once, so ring 900 inside it wins
  // over ring 500 beside it, though 500 is the lower number. In the fourth the bag holds only an
  // apple, so the search comes back out and finds 500. In the fifth ring 900 lies two bags deep
  // and is still reached before 600, which was filed later in the outer bag.
  const Case cases[] = {
      {{{900, 1, kRing}}, 900},
      {{{800, 1, kBag}, {900, 800, kRing}, {500, 1, kRing}}, 900},
      {{{900, 1, kRing}, {800, 1, kBag}, {500, 800, kRing}}, 900},
      {{{800, 1, kBag}, {810, 800, kApple}, {500, 1, kRing}}, 500},
      {{{800, 1, kBag}, {700, 800, kBag}, {900, 700, kRing}, {600, 800, kRing}}, 900},
      {{{800, 1, kBag}, {900, 800, kApple}, {600, 1, kApple}}, std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Game g = support::GameBuilder().shape(kRing, {}).scripts().build();
    // Gives the ring's shape a script for event 1, so that using a ring starts a process which can
    // be seen afterwards.
    support::load_scripts(g, "class Ring 79\nevent 1\n end\n");
    support::lay(g, g.world, 1, support::stored_at(1, 1000, 1000));
    // The order of insertion is the record order the search follows, and a bag is listed before
    // the things put into it.
    for (const Filed& f : cases[i].filed)
      world::insert_contained(g.world, *g.world_data, support::stored_at(f.shape, 0, 0), f.n,
                              f.holder);
    a.services.game.emplace(std::move(g));
    command(C::FirstShape79Item);
    // The items the processes belong to tell which ring was used; none means that no ring was
    // found.
    const auto used = support::process_items(*a.services.game);
    EXPECT_EQ(used.empty() ? std::nullopt : std::optional<ItemNumber>(used.front()), cases[i].used)
        << "case " << i;
    EXPECT_LE(used.size(), 1u) << "case " << i;
  }
}

TEST_F(Keys, TheKeyringKeyDoesNothingWhileAScriptHoldsTheAvatar) {
  Game g = support::GameBuilder().shape(79, {}).scripts().build();
  support::load_scripts(g, "class Ring 79\nevent 1\n end\n");
  support::lay(g, g.world, 1, support::stored_at(1, 1000, 1000));
  world::insert_contained(g.world, *g.world_data, support::stored_at(79, 0, 0), 900, 1);
  // The setup is otherwise that of a lone ring 900 held by the Avatar, which the key does use, so
  // this flag alone makes the difference.
  g.scripts->machine.avatar_in_stasis = true;
  a.services.game.emplace(std::move(g));
  command(C::FirstShape79Item);
  EXPECT_TRUE(support::process_items(*a.services.game).empty());
}

}  // namespace
