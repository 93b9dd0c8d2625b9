// The option rows: every label and value text over known live values, the
// rows that need audio or a text layer, each tab's rows, and what a change
// does to each kind of value (stepped with and without wrapping, switches,
// the camera, the game's switches with their toasts, the language).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tqview/options_fixture.hpp"
#include "tqview/src/ui/panel/option_apply.hpp"
#include "tqview/src/ui/panel/panel.hpp"
#include "tqview/src/ui/text/page_font.hpp"

namespace {

using options_test::OptionsRig;

// One expected row: the number handed to book::row_text and the exact texts it must give back. The
// texts are compared in full, so a changed word, decimal or percent sign fails the table.
struct RowCase {
  std::uint8_t row;
  const char* label;
  const char* value;
};

// The live values the table below reads.
void set_known_values(App& a) {
  // Rows 8, 11, 15, 19, 21, 23, 27 and 31 are not set here, nor is auto_scale, so their texts in
  // the table rest on what the rig starts with. Changing a default in the rig can therefore fail
  // the table although row_text is unchanged.
  LiveOptions& o = a.options;
  o.upscaler = 2;
  a.view.interface_scale = 3;
  a.view.target_zoom = 1.25f;
  o.auto_zoom = true;
  o.fullscreen = true;
  o.gamma = 1.7f;
  o.colour_fix = false;
  o.frame_time_in_title = false;
  o.smooth_camera = true;
  a.services.audio->volume = 0.35f;
  a.services.audio->ambience = 1.0f;
  a.services.audio->current_song = 1;
  a.services.audio->footsteps_on = false;
  o.left_handed = true;
  o.pad_speed = 0.5f;
  o.pad_deadzone = 0.2f;
  o.swap_sticks = true;
  a.services.text->classic_replies = true;
  a.services.text->size_index = 3;
  o.roofs_hidden = true;
  a.view.camera_follows = false;
  o.cheats = true;
  o.climbing_classic = false;
  o.rich_presence = false;
  a.view.paint_options.editor = true;
}

TEST(OptionRows, GiveEveryLabelAndValueText) {
  OptionsRig rig;
  set_known_values(rig.a);
  // Some rows join two live values: row 2 puts the zoom 1.25 and auto_zoom together as "x1.25
  // (auto)". Others show a name for a number, as the size index 3 does with "huge" and song 1 with
  // "dozirazo".
  const std::vector<RowCase> cases{
      {0, "Look", "xBRZ sprites"},
      {1, "Interface size", "x3"},
      {2, "Zoom", "x1.25 (auto)"},
      {3, "Full screen", "on"},
      {4, "Brightness", "1.7"},
      {5, "Colour fix", "off"},
      {6, "Smooth camera", "on"},
      {7, "Frame time in the title", "off"},
      {8, "Music", "on"},
      {9, "Music volume", "35%"},
      {10, "Song", "dozirazo"},
      {11, "Sound effects", "on"},
      {12, "Footsteps", "off"},
      {13, "Background sounds", "100%"},
      {14, "Mouse buttons", "left-handed"},
      {15, "Controller", "on"},
      {16, "Pointer speed", "50%"},
      {17, "Stick dead zone", "20%"},
      {18, "Walk with", "right stick"},
      {19, "Touch screen buttons", "on"},
      {20, "Replies", "classic"},
      {21, "Speech text", "original"},
      {22, "Text size", "huge"},
      {23, "See inside buildings", "on"},
      {24, "Roofs", "hidden"},
      {25, "Camera", "free"},
      {26, "Cheats", "on"},
      {27, "Restored content", "off"},
      {28, "Climbing", "Enhanced"},
      {29, "Discord status", "off"},
      {30, "Editor view", "on"},
      {31, "Language", "English"},
  };
  for (const RowCase& c : cases) {
    const auto r = book::row_text(rig.a, c.row);
    // row_text gives an optional. The assertion ends the test before the lines below could read an
    // empty one.
    ASSERT_TRUE(r) << int{c.row};
    EXPECT_EQ(r->row, c.row);
    EXPECT_EQ(r->label, c.label) << int{c.row};
    EXPECT_EQ(r->value, c.value) << int{c.row};
  }
  // Row 31 is the last one, so 32 is the first number that must give no row.
  EXPECT_FALSE(book::row_text(rig.a, 32));
}

// These are the texts the table cannot show, because a row has one value at a time. The automatic
// mark moves from the zoom to the size here, and a song that is not set reads "none".
TEST(OptionRows, TheOtherFacesOfTheirValues) {
  OptionsRig rig;
  rig.a.options.auto_scale = true;
  rig.a.view.interface_scale = 2;
  rig.a.options.auto_zoom = false;
  rig.a.view.target_zoom = 2.0f;
  rig.a.services.audio->music_available = false;
  rig.a.services.audio->current_song.reset();
  EXPECT_EQ(rig.value(1), "x2 (auto)");
  EXPECT_EQ(rig.value(2), "x2");
  EXPECT_EQ(rig.value(8), "no SoundFont");
  EXPECT_EQ(rig.value(10), "none");
  EXPECT_EQ(rig.value(25), "on the Avatar");
  EXPECT_EQ(book::percent_label(0.5f), "50%");
  // 0.26 reads as 30%, so percent_label does not show each single percent, while the music volume
  // row above shows 0.35 as 35%.
  EXPECT_EQ(book::percent_label(0.26f), "30%");
  EXPECT_EQ(book::on_off_label(false), "off");
}

// Without audio the Sound tab is empty; without a text layer the speech
// rows go and the reply style reads as numbered.
TEST(OptionRows, NeedTheirServices) {
  // Both services are dropped before the panel opens, so the rows are built without them. The "-"
  // checks ask for rows by number, and the later checks look at the lists the tabs themselves
  // build.
  OptionsRig rig;
  rig.a.services.audio.reset();
  rig.a.services.text.reset();
  for (std::uint8_t row = 8; row <= 13; ++row) EXPECT_EQ(rig.value(row), "-") << int{row};
  EXPECT_EQ(rig.value(20), "numbered");
  EXPECT_EQ(rig.value(21), "-");
  EXPECT_EQ(rig.value(22), "-");
  // The settings have to be opened first, since the lines below use the panel through its pointer.
  // After each change of tab build_rows is called before the rows are read.
  book::open_settings(rig.a, false);
  panel::go_to_tab(*rig.a.screens.panel, 1);
  book::build_rows(rig.a);
  EXPECT_TRUE(rig.a.screens.panel->rows.empty());
  panel::go_to_tab(*rig.a.screens.panel, 3);
  book::build_rows(rig.a);
  std::vector<std::uint8_t> game;
  for (const OptionRow& r : rig.a.screens.panel->rows) game.push_back(r.row);
  // Rows 21 and 22 are gone with the text layer, while 20 stays. The list keeps the order on the
  // page, which is not the order of the numbers: 28 stands before 26. A new row needs its place
  // here as well as its number.
  EXPECT_EQ(game, (std::vector<std::uint8_t>{20, 23, 24, 25, 28, 26, 27, 29, 30, 31}));
}

// One change and the value text on either side of it. The set member is a plain function pointer,
// so a case's lambda cannot capture anything and has to reach its values through the App. The case
// names tie wrap to the keys: Left and Right step without it, Enter with it.
struct StepCase {
  const char* name;
  std::uint8_t row;
  void (*set)(App&);
  std::int32_t step;
  bool wrap;
  const char* before;
  const char* after;
};

// Numbers stop at their ends without wrap and go round with it: size 6 stays x6 on Right and
// becomes x1 on Enter. The look goes round even without wrap, from CRT to nearest. A dead zone of
// 0.5 lies above its choices, so Left and Right both bring it to 40%, and Enter goes on to 20%.
// Two-way rows flip whichever way the step points.
TEST(OptionChanges, StepWithinTheirRangeOrGoRound) {
  const std::vector<StepCase> cases{
      {"look forward from CRT", 0, [](App& a) { a.options.upscaler = 4; }, 1, false, "CRT",
       "nearest"},
      {"look back from nearest", 0, [](App& a) { a.options.upscaler = 0; }, -1, false, "nearest",
       "CRT"},
      {"look back wrapping", 0, [](App& a) { a.options.upscaler = 3; }, -1, true, "xBR",
       "xBRZ sprites"},
      {"size 6 Right", 1, [](App& a) { a.view.interface_scale = 6; }, 1, false, "x6", "x6"},
      {"size 6 Enter", 1, [](App& a) { a.view.interface_scale = 6; }, 1, true, "x6", "x1"},
      {"size auto Left", 1,
       [](App& a) {
         // The step counts from the size in use, so an automatic 2 becomes a plain 1 and loses its
         // "(auto)".
         a.view.interface_scale = 2;
         a.options.auto_scale = true;
       },
       -1, false, "x2 (auto)", "x1"},
      {"brightness 3.0 Right", 4, [](App& a) { a.options.gamma = 3.0f; }, 1, false, "3.0", "3.0"},
      {"brightness 3.0 Enter", 4, [](App& a) { a.options.gamma = 3.0f; }, 1, true, "3.0", "0.3"},
      {"brightness 1.0 Left", 4, [](App& a) { a.options.gamma = 1.0f; }, -1, false, "1.0", "0.9"},
      {"volume 100% Right", 9, [](App& a) { a.services.audio->volume = 1.0f; }, 1, false, "100%",
       "100%"},
      {"volume 100% Enter", 9, [](App& a) { a.services.audio->volume = 1.0f; }, 1, true, "100%",
       "0%"},
      {"ambience Left", 13, [](App& a) { a.services.audio->ambience = 0.5f; }, -1, false, "50%",
       "40%"},
      {"dead zone 0.5 Left", 17, [](App& a) { a.options.pad_deadzone = 0.5f; }, -1, false, "50%",
       "40%"},
      {"dead zone 0.5 Right", 17, [](App& a) { a.options.pad_deadzone = 0.5f; }, 1, false, "50%",
       "40%"},
      {"dead zone 0.5 Enter", 17, [](App& a) { a.options.pad_deadzone = 0.5f; }, 1, true, "50%",
       "20%"},
      {"pointer speed 1.0 Enter", 16, [](App& a) { a.options.pad_speed = 1.0f; }, 1, true, "100%",
       "10%"},
      {"text size huge Right", 22, [](App& a) { a.services.text->size_index = 3; }, 1, false,
       "huge", "huge"},
      {"text size huge Enter", 22, [](App& a) { a.services.text->size_index = 3; }, 1, true, "huge",
       "small"},
      {"switch on a step back", 23, [](App& a) { a.options.see_inside = false; }, -1, false, "off",
       "on"},
      {"speech face", 21, [](App&) {}, -1, false, "original", "enhanced"},
      {"replies", 20, [](App&) {}, 1, false, "numbered", "classic"},
      {"walk stick", 18, [](App&) {}, 1, true, "left stick", "right stick"},
  };
  for (const StepCase& c : cases) {
    // Each case gets a new rig, because a change stays in the App and would otherwise be the next
    // case's starting point.
    OptionsRig rig;
    c.set(rig.a);
    // Checked before the change, so that a case whose text stays the same, such as x6 to x6, is
    // known to have started at its end.
    EXPECT_EQ(rig.value(c.row), c.before) << c.name;
    EXPECT_EQ(rig.change(c.row, c.step, c.wrap), c.after) << c.name;
  }
}

// A step by hand has to clear the automatic flag as well as change the number. The expected size
// of 3 rests on the scale the rig starts with, since the test sets none.
TEST(OptionChanges, EndTheAutomaticScaleAndZoom) {
  OptionsRig rig;
  rig.a.options.auto_scale = true;
  rig.a.options.auto_zoom = true;
  rig.a.view.target_zoom = 2.0f;
  rig.change(1, 1);
  EXPECT_FALSE(rig.a.options.auto_scale);
  EXPECT_EQ(rig.a.view.interface_scale, 3u);
  EXPECT_EQ(book::snapshot(rig.a).scale, 3u) << "the number is written, not 0";
  const std::string zoom = rig.change(2, 1);
  EXPECT_FALSE(rig.a.options.auto_zoom);
  // Only the missing mark and the direction are checked for the zoom, so the size of its step can
  // change without failing here.
  EXPECT_EQ(zoom.find("(auto)"), std::string::npos);
  EXPECT_GT(rig.a.view.target_zoom, 2.0f);
}

// Row 21 turns the enhanced face on and off, and row 22 moves the size index. Index 2 gives a font
// of size 13 and index 3 one of size 16, so a size change while the face is on has to replace the
// font. Turning the face off leaves the index at 3, which still reads "huge".
TEST(OptionChanges, TheSpeechFaceKeepsItsSizeAndTheSizeItsFace) {
  OptionsRig rig;
  rig.a.services.text->size_index = 2;
  rig.change(21, 1);
  ASSERT_TRUE(rig.a.services.text->speech_font);
  EXPECT_EQ(rig.a.services.text->speech_font->size, 13.0f);
  rig.change(22, 1);
  ASSERT_TRUE(rig.a.services.text->speech_font) << "a new size keeps the enhanced face";
  EXPECT_EQ(rig.a.services.text->speech_font->size, 16.0f);
  rig.change(21, 1);
  EXPECT_FALSE(rig.a.services.text->speech_font);
  EXPECT_EQ(rig.value(22), "huge");
}

TEST(OptionChanges, SoundRowsActOnTheAudio) {
  OptionsRig rig;
  // The reference stays good for the whole test because nothing here replaces the audio object.
  audio::Audio& au = *rig.a.services.audio;
  EXPECT_EQ(rig.change(8, 1), "off");
  EXPECT_TRUE(au.music_off);
  // Stepping back turns the music on again, as a switch takes no notice of the direction.
  EXPECT_EQ(rig.change(8, -1), "on");
  EXPECT_EQ(au.current_song, 1u) << "music back on starts the music key's song";
  // Song 1 is "dozirazo", so a step back gives "calm" and a step forward returns to it.
  EXPECT_EQ(rig.change(10, -1), "calm");
  EXPECT_EQ(rig.change(10, 1), "dozirazo");
  EXPECT_EQ(rig.change(11, 1), "off");
  EXPECT_FALSE(au.effects_on);
  EXPECT_EQ(rig.change(12, 1), "off");
  EXPECT_FALSE(au.footsteps_on);
}

// Following lets go at once; following again needs the Avatar in the
// player's hands, which an App without a game never has.
TEST(OptionChanges, TheCameraFollowsAgainOnlyWithTheAvatarInHand) {
  OptionsRig rig;
  EXPECT_EQ(rig.change(25, 1), "free");
  EXPECT_EQ(rig.change(25, 1), "free");
}

// Cheats and restored content each say what they did (a toast replaces the
// one before it); climbing says nothing.
TEST(OptionChanges, GameSwitchesSayWhatTheyDid) {
  OptionsRig rig;
  struct Case {
    std::uint8_t row;
    std::int32_t step;
    const char* value;
    std::size_t toasts;
  };
  // The cases run in order on one rig and build on each other: the third turns off the cheats that
  // the first turned on. Reordering them changes the expected values and the final state checked
  // below.
  const Case cases[] = {
      {26, -1, "on", 1}, {27, 1, "on", 1}, {26, 1, "off", 1}, {28, 1, "Enhanced", 0}};
  for (const Case& c : cases) {
    // Clearing first makes each count cover its own case. Otherwise the climbing case, which
    // expects no toast, would still see the one from the cheats.
    ui::clear(*rig.a.services.text);
    EXPECT_EQ(rig.change(c.row, c.step), c.value) << int{c.row};
    EXPECT_EQ(rig.toasts(), c.toasts) << int{c.row};
  }
  EXPECT_TRUE(rig.a.options.cheats == false && rig.a.options.restored);
  EXPECT_FALSE(rig.a.options.climbing_classic);
}

TEST(OptionChanges, FullScreenAndEditorViewActAsTheirKeys) {
  OptionsRig rig;
  EXPECT_EQ(rig.change(3, 1), "on");
  // The whole list is compared, so the window must be asked exactly once, and for full screen.
  EXPECT_EQ(rig.loop.window->fullscreen_calls, std::vector<bool>{true});
  EXPECT_EQ(rig.change(30, 1), "on");
  EXPECT_TRUE(rig.a.screens.gumps.editor) << "the item windows' copy follows";
}

// The arguments are the index, the step, the number of choices and whether to wrap. With 6
// choices, 5 + 1 is held at 5 or wraps to 0. With 4 choices a stored index of 4 is already
// outside: 4 + 1 = 5 wraps to 1, and 4 - 1 = 3 is simply in range again.
TEST(OptionChanges, StepsFollowTheRule) {
  EXPECT_EQ(book::stepped(5, 1, 6, false), 5);
  EXPECT_EQ(book::stepped(5, 1, 6, true), 0);
  EXPECT_EQ(book::stepped(0, -1, 6, true), 5);
  EXPECT_EQ(book::stepped(4, 1, 4, true), 1) << "an index past the range wraps from there";
  EXPECT_EQ(book::stepped(4, -1, 4, false), 3);
}

}  // namespace
