// The game's events in the interface and the player's answers to them, on
// the fake shell.
#include <gtest/gtest.h>

#include "tests/support/film_writer.hpp"
#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/fixture_suite.hpp"
#include "tests/support/game_builder.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/sound_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/world_builder.hpp"
#include "tests/tqview/audio_rig.hpp"
#include "tests/tqview/game_frame_fixture.hpp"
#include "tests/tqview/gumps_fixture.hpp"
#include "tests/tqview/text_fixture.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/items/use.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqview/src/platform/settings.hpp"
#include "tqview/src/ui/screens/events.hpp"
#include "tqview/src/ui/windows/gumps.hpp"

namespace {

using app::KeyCode;
using frame_test::FrameRig;

struct EventRig : FrameRig {
  EventRig() : FrameRig(support::GameBuilder().scripts().build()) {
    a.services.text.emplace(ui::new_layer(text_test::fixture_fonts()));
  }
  UsecodeVm& vm() { return game().scripts->machine; }
  std::uint16_t waiter() { return procs::insert(vm(), std::nullopt, NativeBody{}, 0, 0x20F); }
  std::optional<std::int32_t> answer(std::uint16_t pid) {
    const Process* p = vm::find(vm(), pid);
    return p && p->finished ? std::optional(p->result) : std::nullopt;
  }
  UiLayer& text() { return *a.services.text; }
};

TEST(TargetPick, ANewerPickAnswersTheOlderWithNothingPicked) {
  EventRig rig;
  const auto first = rig.waiter();
  const auto second = rig.waiter();
  ui::handle_event(rig.a, GameEvent{GameEvent::Target{first}});
  ui::handle_event(rig.a, GameEvent{GameEvent::Target{second}});
  EXPECT_EQ(rig.answer(first), 0);  // not left waiting for ever
  EXPECT_FALSE(rig.answer(second));
  ASSERT_TRUE(rig.a.screens.target_pick);
  EXPECT_EQ(rig.a.screens.target_pick->process, second);
  ui::answer_target(rig.a, 42);
  EXPECT_EQ(rig.answer(second), 42);
  EXPECT_FALSE(rig.a.screens.target_pick);
}

TEST(GameEvents, TheSliderOpensWithItsBoundsSetRight) {
  struct Case {
    std::uint16_t lo, hi, step;
    std::int32_t minimum, maximum, steps;
  };
  const Case cases[] = {
      {10, 100, 5, 10, 100, 5},
      {50, 20, 0, 50, 50, 1},          // maximum below minimum; step 0
      {0xFFF6, 5, 0xFFFF, -10, 5, 1},  // signed words; a negative step
  };
  for (const Case& c : cases) {
    EventRig rig;
    rig.a.frame.dirty = false;
    ui::handle_event(rig.a, GameEvent{GameEvent::Slider{7, c.lo, c.hi, c.step}});
    ASSERT_TRUE(rig.a.screens.slider);
    const SliderState& s = *rig.a.screens.slider;
    EXPECT_EQ(std::tuple(s.minimum, s.maximum, s.step, s.value, s.process),
              std::tuple(c.minimum, c.maximum, c.steps, c.minimum, 7u));
    EXPECT_TRUE(rig.a.frame.dirty);
  }
}

TEST(GameEvents, ClosingAnItemsWindowsTouchesOnlyThem) {
  EventRig rig;
  rig.a.screens.gumps.windows = {{0, 0, 1, 5}, {0, 0, 2, 6}, {0, 0, 3, 5}};
  rig.a.frame.dirty = false;
  ui::handle_event(rig.a, GameEvent{GameEvent::CloseGump{9}});
  EXPECT_FALSE(rig.a.frame.dirty);
  EXPECT_EQ(rig.a.screens.gumps.windows.size(), 3u);
  ui::handle_event(rig.a, GameEvent{GameEvent::CloseGump{5}});
  EXPECT_TRUE(rig.a.frame.dirty);
  ASSERT_EQ(rig.a.screens.gumps.windows.size(), 1u);
  EXPECT_EQ(rig.a.screens.gumps.windows[0].item, 6);
}

TEST(GameEvents, TextsWithoutTheTextLayerAreDropped) {
  EventRig rig;
  rig.a.services.text.reset();
  rig.a.frame.dirty = false;
  ui::handle_event(rig.a, GameEvent{GameEvent::Bark{rig.waiter(), 1, text_test::bytes("HI")}});
  EXPECT_FALSE(rig.a.frame.dirty);
}

TEST(GameEvents, TextsBecomeElementsAndTheFrameCountsThemDown) {
  EventRig rig;
  const auto pid = rig.waiter();
  game::post_event(rig.game(), GameEvent{GameEvent::Bark{pid, 666, text_test::bytes("HI")}});
  rig.frame();
  ASSERT_EQ(rig.text().elements.size(), 1u);
  EXPECT_TRUE(rig.a.frame.quick_idle);
  // The bark's 2932 ms run out in the 89th frame; its script's answer is
  // there at the end of that frame.
  int frames = 1;
  while (!rig.text().elements.empty() && frames < 200) {
    rig.frame();
    ++frames;
  }
  EXPECT_EQ(frames, 89);
  EXPECT_EQ(rig.answer(pid), 0);
}

TEST(GameEvents, ADigitAnswersTheQuestionThroughTheKeyChain) {
  EventRig rig;
  const auto pid = rig.waiter();
  GameEvent::Ask ask;
  ask.pid = pid;
  ask.answers = {text_test::bytes("YES"), text_test::bytes("NO")};
  ui::handle_event(rig.a, GameEvent{ask});
  rig.key(KeyCode::Digit3);  // no third reply: the key goes on
  EXPECT_EQ(ui::question_count(rig.text()), 1u);
  rig.key(KeyCode::Digit2);
  EXPECT_EQ(ui::question_count(rig.text()), 0u);
  ASSERT_TRUE(rig.answer(pid));
  const auto text = heap::string(rig.vm().heap, static_cast<std::uint16_t>(*rig.answer(pid)));
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(text->begin(), text->end()), "NO");
}

TEST(GameEvents, KeysTurnABookAndCloseASign) {
  EventRig rig;
  const auto book = rig.waiter();
  ui::handle_event(rig.a, GameEvent{GameEvent::Readable{0, book, 0, 0, text_test::bytes("A")}});
  std::get<UiReadable>(rig.text().elements[0].body).page_lines.resize(3);
  rig.key(KeyCode::KeyQ);  // not a page key: a book lets it by
  rig.key(KeyCode::Space);
  EXPECT_EQ(std::get<UiReadable>(rig.text().elements[0].body).first_page, 2u);
  rig.key(KeyCode::ArrowLeft);
  EXPECT_EQ(std::get<UiReadable>(rig.text().elements[0].body).first_page, 0u);
  rig.key(KeyCode::ArrowRight);
  rig.key(KeyCode::ArrowRight);  // no page left: it closes
  EXPECT_EQ(ui::readable_count(rig.text()), 0u);
  EXPECT_EQ(rig.answer(book), 0);

  const auto sign = rig.waiter();
  ui::handle_event(rig.a, GameEvent{GameEvent::Readable{3, sign, 0, 0, text_test::bytes("B")}});
  rig.key(KeyCode::KeyQ);
  EXPECT_EQ(rig.answer(sign), 0);
}

// A sound at an item starts where the camera hears it: panned toward the
// item's side and fading with distance, from its first block on.
TEST(GameEvents, ASoundAtAnItemStartsWithItsPanAndGain) {
  struct Case {
    bool item_sound;
    std::uint16_t item;
    float camera_left;  // how far left of the Avatar the camera stands
    float left, right;
  };
  // 160 pixels: pan 0.5, heard at (1 - 1/3)^2 = 4/9.
  const Case cases[] = {
      {false, 1, 1000.0f, 0.0f, 0.0f},
      {true, 1, 1000.0f, 0.0f, 0.0f},
      {true, 1, 160.0f, 0.65f * 4.0f / 9.0f, 4.0f / 9.0f},
      {false, 0, 1000.0f, 1.0f, 1.0f},  // no item: centred, whole
  };
  for (const Case& c : cases) {
    FrameRig rig;
    support::AudioRig sound =
        support::audio_rig({}, {support::encode_sound(Bytes(64, 200), 8000)}, false);
    rig.a.services.audio.emplace(std::move(sound.audio));
    const StoredItem avatar = *world::stored_record(rig.game().world, 1);
    rig.a.view.camera = {static_cast<float>(avatar.x / 4 - avatar.y / 4) - c.camera_left,
                         static_cast<float>(avatar.x / 8 + avatar.y / 8 - avatar.z)};
    ui::handle_event(rig.a, c.item_sound ? GameEvent{GameEvent::ItemSound{1, 0, c.item}}
                                         : GameEvent{GameEvent::Sound{0, 0, c.item}});
    const auto voices = rig.a.services.audio->mixer->lock()->voices;
    ASSERT_EQ(voices.size(), 1u) << c.item_sound << " " << c.camera_left;
    EXPECT_NEAR(voices[0].left_gain, c.left, 1e-4) << c.item_sound << " " << c.camera_left;
    EXPECT_NEAR(voices[0].right_gain, c.right, 1e-4) << c.item_sound << " " << c.camera_left;
  }
}

// The game's end is recorded in the settings at once, and the end film
// plays with the game menu to follow it.
TEST(GameEvents, TheEndOfTheGameRecordsItAndPlaysTheEndFilm) {
  support::TempDir dir;
  support::ScopedEnv xdg{"XDG_CONFIG_HOME", (dir / "config").c_str()};
  support::FilmWriter film;
  film.cue(0, 3, 1);
  film.chunk(support::film_palette_chunk({{0, 0, 0}, {63, 32, 0}}));
  film.chunk(support::film_spot_chunk(1, 0, 0, 320, 200));
  support::write_file(dir / "game/STATIC/ENDGAME.SKF", film.build());
  EventRig rig;
  rig.a.services.data_folder = dir / "game";
  rig.a.screens.menu.emplace();
  game::post_event(rig.game(), GameEvent{GameEvent::Endgame{}});
  rig.frame();
  ASSERT_TRUE(rig.a.screens.film);
  EXPECT_TRUE(rig.a.screens.film->to_main_menu);
  EXPECT_TRUE(rig.a.screens.menu->extras);
  EXPECT_TRUE(rig.a.services.settings_copy.finished);
  EXPECT_TRUE(settings::load().finished);
}

// A script that floods the player with barks: the layer keeps its bound,
// the barks past it are answered at once as if put away, and once the
// player puts the texts away the next frame shows a new bark.
TEST(TextBounds, AFloodOfBarksStopsAtTheBoundAndTheRestAreAnsweredAtOnce) {
  EventRig rig;
  std::vector<std::uint16_t> pids;
  for (std::size_t i = 0; i < kMaxTextElements + 200; ++i) {
    pids.push_back(rig.waiter());
    game::post_event(rig.game(),
                     GameEvent{GameEvent::Bark{pids.back(), 666, text_test::bytes("HI")}});
  }
  rig.frame();
  ASSERT_EQ(rig.text().elements.size(), kMaxTextElements);
  for (std::size_t i = 0; i < pids.size(); ++i) {
    if (i < kMaxTextElements)
      EXPECT_FALSE(rig.answer(pids[i])) << i << ": shown, still waiting";
    else
      EXPECT_EQ(rig.answer(pids[i]), 0) << i << ": dropped, answered";
  }
  rig.key(KeyCode::Backspace);  // put the texts away
  EXPECT_TRUE(rig.text().elements.empty());
  EXPECT_EQ(rig.answer(pids.front()), 0);
  const auto next = rig.waiter();
  game::post_event(rig.game(), GameEvent{GameEvent::Bark{next, 666, text_test::bytes("AGAIN")}});
  rig.frame();
  ASSERT_EQ(rig.text().elements.size(), 1u);
  EXPECT_EQ(std::get<UiBark>(rig.text().elements[0].body).pid, next);
  EXPECT_FALSE(rig.answer(next));
}

// Each kind of text past the bound gets the answer of its dismissal, and
// one whose process could not start (pid 0) leaves nothing in the heap.
TEST(TextBounds, ATextPastTheBoundIsAnsweredAsItsDismissalWouldBe) {
  struct Case {
    const char* what;
    GameEvent (*event)(std::uint16_t pid);
    bool text_answer;  // an empty heap string rather than 0
  };
  const Case cases[] = {
      {"bark",
       [](std::uint16_t p) {
         return GameEvent{GameEvent::Bark{p, 1, text_test::bytes("HI")}};
       },
       false},
      {"question",
       [](std::uint16_t p) {
         return GameEvent{GameEvent::Ask{p, 0, {text_test::bytes("YES"), text_test::bytes("NO")}}};
       },
       true},
      {"book",
       [](std::uint16_t p) {
         return GameEvent{GameEvent::Readable{0, p, 0, 0, text_test::bytes("A")}};
       },
       false},
      {"plaque",
       [](std::uint16_t p) {
         return GameEvent{GameEvent::Readable{3, p, 0, 9, text_test::bytes("A")}};
       },
       false},
  };
  for (const Case& c : cases) {
    EventRig rig;
    rig.text().elements.assign(kMaxTextElements, UiElement{UiReadable{}});
    const auto strings = rig.vm().heap.strings.size();
    rig.a.frame.dirty = false;
    ui::handle_event(rig.a, c.event(0));
    EXPECT_EQ(rig.vm().heap.strings.size(), strings) << c.what;
    const auto pid = rig.waiter();
    ui::handle_event(rig.a, c.event(pid));
    EXPECT_EQ(rig.text().elements.size(), kMaxTextElements) << c.what;
    EXPECT_FALSE(rig.a.frame.dirty) << c.what << ": nothing new to show";
    ASSERT_TRUE(rig.answer(pid)) << c.what;
    if (c.text_answer) {
      const auto text = heap::string(rig.vm().heap, static_cast<std::uint16_t>(*rig.answer(pid)));
      ASSERT_TRUE(text) << c.what;
      EXPECT_TRUE(text->empty()) << c.what;
    } else {
      EXPECT_EQ(rig.answer(pid), 0) << c.what;
    }
  }
}

// The layer's bytes never pass its budget: a bark that would is answered
// and not kept, and a question too large is given up whole, never shown
// with some of its replies.
TEST(TextBounds, ATextThatWouldPassTheByteBudgetIsNotKept) {
  EventRig rig;
  const std::string line(60, 'W');
  auto bark = [&](std::uint16_t pid) {
    return GameEvent{GameEvent::Bark{pid, 666, text_test::bytes(line + " " + line + " " + line)}};
  };
  ui::handle_event(rig.a, bark(rig.waiter()));
  ASSERT_EQ(rig.text().elements.size(), 1u);
  const std::uint64_t one = rig.text().elements[0].bytes;
  ASSERT_GT(one, 1000u);
  ASSERT_EQ(one, ui::element_bytes(rig.text().elements[0]));
  rig.text().byte_budget = one * 5 / 2;

  const auto second = rig.waiter();
  const auto third = rig.waiter();
  ui::handle_event(rig.a, bark(second));
  ui::handle_event(rig.a, bark(third));
  EXPECT_EQ(rig.text().elements.size(), 2u);
  EXPECT_FALSE(rig.answer(second));
  EXPECT_EQ(rig.answer(third), 0);
  EXPECT_LE(ui::kept_bytes(rig.text()), rig.text().byte_budget);

  const auto asked = rig.waiter();
  GameEvent::Ask ask{asked, 0, {}};
  for (int i = 0; i < 40; ++i) ask.answers.push_back(text_test::bytes(line));
  ui::handle_event(rig.a, GameEvent{ask});
  EXPECT_EQ(ui::question_count(rig.text()), 0u);
  ASSERT_TRUE(rig.answer(asked));
  EXPECT_TRUE(heap::string(rig.vm().heap, static_cast<std::uint16_t>(*rig.answer(asked)))->empty());
}

// A script that opens windows for every item: the list stops at its bound,
// an item refused a window has its window flag cleared, and an item whose
// window is open is still raised.
TEST(WindowBounds, WindowsPastTheBoundStayClosedWithTheirFlagCleared) {
  EventRig rig;
  rig.a.screens.menu_art = gumps_test::window_art();
  Game& g = rig.game();
  std::vector<ItemNumber> items;
  for (std::size_t i = 0; i < gumps::kMaxWindows + 10; ++i) {
    StoredItem s = support::stored_at(1, 100, 100);
    s.flags = itemflag::kWindowOpen;  // as the script's request leaves it
    items.push_back(world::add_item(g.world, *g.world_data, s, true).value());
    ui::handle_event(rig.a, GameEvent{GameEvent::OpenGump{items.back(), gumps_test::kContainer}});
  }
  ASSERT_EQ(rig.a.screens.gumps.windows.size(), gumps::kMaxWindows);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool flag = (world::stored_record(g.world, items[i])->flags & itemflag::kWindowOpen) != 0;
    EXPECT_EQ(flag, i < gumps::kMaxWindows) << i;
  }
  ui::handle_event(rig.a, GameEvent{GameEvent::OpenGump{items[3], gumps_test::kContainer}});
  EXPECT_EQ(rig.a.screens.gumps.windows.size(), gumps::kMaxWindows);
  EXPECT_EQ(rig.a.screens.gumps.windows.back().item, items[3]);
}

// A newer script slider answers the one it replaces with its value, so
// that its script does not wait for ever.
TEST(GameEvents, ANewerSliderAnswersTheOlderWithItsValue) {
  EventRig rig;
  const auto first = rig.waiter();
  const auto second = rig.waiter();
  ui::handle_event(rig.a, GameEvent{GameEvent::Slider{first, 4, 9, 1}});
  ui::handle_event(rig.a, GameEvent{GameEvent::Slider{second, 2, 9, 1}});
  EXPECT_EQ(rig.answer(first), 4);
  EXPECT_FALSE(rig.answer(second));
  ASSERT_TRUE(rig.a.screens.slider);
  EXPECT_EQ(rig.a.screens.slider->process, second);
}

// The fixture game's door asks twice when used; the first question is
// answered by a digit and the second follows.
using DemoDoor = support::FixtureGameFolder;

TEST_F(DemoDoor, TheDoorsQuestionReachesTheScreenAndADigitAnswersIt) {
  auto game = game::start_or_load(folder(), false, 0, std::nullopt);
  ASSERT_TRUE(game) << game.error().to_string();
  FrameRig rig(std::move(*game));
  rig.a.services.text.emplace(ui::new_layer(text_test::fixture_fonts()));
  const World& w = rig.game().world;
  ItemNumber door = 0;
  for (std::size_t i = 0; i < w.items().size() && door == 0; ++i) {
    if (!w.items()[i].removed && w.items()[i].stored.shape == support::fixture_shape::kDoor)
      door = w.numbers()[i];
  }
  ASSERT_NE(door, 0);
  ASSERT_TRUE(items::use_item(rig.game(), door));
  rig.frames(3);
  ASSERT_EQ(ui::question_count(rig.a.services.text.value()), 1u);
  const auto* q = ui::first_question(*rig.a.services.text);
  EXPECT_EQ(q->replies.size(), 3u);
  rig.key(KeyCode::Digit2);
  EXPECT_EQ(ui::question_count(*rig.a.services.text), 0u);
  rig.frames(3);
  ASSERT_EQ(ui::question_count(*rig.a.services.text), 1u);
  EXPECT_EQ(ui::first_question(*rig.a.services.text)->replies.size(), 2u);
}

}  // namespace
