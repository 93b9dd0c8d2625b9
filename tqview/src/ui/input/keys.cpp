/*
 * Carries out the player's commands on the App. A command passes through a chain: a dialogue reply
 * first, then the music commands, then the switches that only change an option or raise a request,
 * and the rest go to the game and screen commands. The helpers test for the game, window, text or
 * audio they need, so the dispatch can call them at any time. The frame is marked at the end
 * rather than by each command.
 */
#include "tqview/src/ui/input/keys.hpp"

#include <algorithm>

#include "tqengine/src/game/camera.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/items/use.hpp"
#include "tqengine/src/items/wear.hpp"
#include "tqengine/src/travel/travel.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/walk.hpp"
#include "tqview/src/audio/music.hpp"
#include "tqview/src/audio/voices.hpp"
#include "tqview/src/ui/menus/menu.hpp"
#include "tqview/src/ui/panel/book.hpp"
#include "tqview/src/ui/screens/events.hpp"
#include "tqview/src/ui/text/answers.hpp"
#include "tqview/src/ui/text/text_layer.hpp"
#include "tqview/src/ui/view/view.hpp"
#include "tqview/src/ui/view/view_reset.hpp"
#include "tqview/src/ui/view/zoom.hpp"

namespace keys {

namespace {

using C = app::KeyCommand;

constexpr ItemNumber kAvatar = 1;
constexpr std::uint16_t kKeyringShape = 79;
// The look key cycles through upscaler values 0 to 4.
constexpr std::uint8_t kLooks = 5;
constexpr float kGammaStep = 0.1f;
constexpr float kGammaLow = 0.3f;
constexpr float kGammaHigh = 3.0f;
constexpr float kVolumeStep = 0.05f;
// The one reply key with a second meaning; command turns it into quieter music when no reply takes
// it.
constexpr std::uint8_t kLastReplyKey = 8;

void open_menu(App& a, MenuKind kind) {
  if (a.screens.menu && a.screens.menu_art) {
    menu::open(*a.screens.menu, kind);
  } else {
    say(a, kMenuArtMissing);
  }
  // Runs whether or not the menu could be opened.
  input_reset(a);
}

// Undoes one layer for each press: a pending target pick is answered with item 0 and nothing else
// happens, then open texts and windows go, and the menu comes only when there was nothing to
// close.
void esc(App& a) {
  if (a.screens.target_pick) return ui::answer_target(a, 0);
  // Both closings run before either result is tested. Joined with || in one condition, a closed
  // text would leave the windows open.
  const bool texts = close_texts(a);
  const bool windows = close_gumps(a);
  if (!texts && !windows) menu::back_to_menu(a);
}

void use_event(App& a, ItemNumber item) {
  if (a.services.game) game::call_event(*a.services.game, item, items::kUseEvent);
}

void backpack(App& a) {
  if (in_stasis(a) || !a.services.game) return;
  if (const auto bag = items::avatar_has_backpack(*a.services.game)) return use_event(a, *bag);
  say(a, "No backpack.");
}

// Depth first in record order: a bag's contents come before the item
// beside the bag.
void first_keyring(App& a) {
  if (in_stasis(a) || !a.services.game) return;
  const World& w = a.services.game->world;
  std::optional<ItemNumber> found;
  world::walk_inside(w, kAvatar, [&](std::uint32_t index, std::uint32_t) {
    // Once an item is found, later visits are refused, so a keyring further on cannot replace the
    // first.
    if (found) return false;
    // The walk hands out a record index, valid for both items and numbers; the use event needs the
    // item number instead.
    if (w.items()[index].stored.shape == kKeyringShape) found = w.numbers()[index];
    return !found;
  });
  // Used only after the walk is over, so an event that alters the items cannot disturb it.
  if (found) use_event(a, *found);
}

void full_screen(App& a) {
  a.options.fullscreen = !a.options.fullscreen;
  if (a.services.window) a.services.window->set_fullscreen(a.options.fullscreen);
}

void editor_view(App& a) {
  a.view.paint_options.editor = !a.view.paint_options.editor;
  // The windows hold their own copy of the flag, set here so the two switch together.
  a.screens.gumps.editor = a.view.paint_options.editor;
}

void free_camera(App& a) {
  if (!a.services.game || !ui::avatar_control_present(*a.services.game)) return;
  a.view.camera_follows = !a.view.camera_follows;
  // Letting the camera go leaves the view where it is; only following again recentres it.
  if (a.view.camera_follows) view::recentre(a);
}

// Unlike free_camera this recentres even without a game or avatar control, in which case the
// follow setting stays as it was.
void back_to_avatar(App& a) {
  if (a.services.game && ui::avatar_control_present(*a.services.game)) {
    a.view.camera_follows = true;
  }
  view::recentre(a);
}

void step_map(App& a, int step) {
  if (a.services.game) travel::step_map(*a.services.game, step);
}

// Each part has its own guard, so texts and sounds are cleared even when no scripts exist.
void stop_all_scripts(App& a) {
  auto& g = a.services.game;
  if (g && g->scripts) procs::clear_all(g->scripts->machine);
  if (a.services.text) ui::clear(*a.services.text);
  if (a.services.audio) audio::stop_all(*a.services.audio);
}

// False means the reply was not taken, which command uses to free the last reply key for music.
bool pick_reply(App& a, std::uint8_t n) {
  auto& g = a.services.game;
  if (!a.services.text || !g || !g->scripts) return false;
  return ui::pick_reply(*a.services.text, n, g->scripts->machine);
}

void music_command(audio::Audio& au, C c) {
  switch (c) {
    case C::MusicOnOff: audio::toggle_music(au, audio::dozirazo_index(au.songs).value_or(0)); break;
    case C::EffectsOnOff: audio::toggle_effects(au); break;
    case C::NextSong: audio::step_song(au, 1); break;
    case C::PreviousSong: audio::step_song(au, -1); break;
    case C::MusicQuieter: audio::step_volume(au, -kVolumeStep); break;
    // Stands for MusicLouder, and would also catch a new command placed inside the range of
    // is_music.
    default: audio::step_volume(au, kVolumeStep); break;
  }
}

// Relies on the music commands standing side by side in KeyCommand, with MusicOnOff first and
// MusicLouder last.
bool is_music(C c) { return c >= C::MusicOnOff && c <= C::MusicLouder; }

// The commands that only flip a switch or raise a request.
bool switch_command(App& a, C c) {
  auto& o = a.options;
  switch (c) {
    case C::Weapon: a.input.toggle_combat_request = true; return true;
    case C::Jump: a.input.jump_request = true; return true;
    case C::SwapMouseButtons: o.left_handed = !o.left_handed; return true;
    case C::NextLook:
      // From the last look, (4 + 1) % 5 returns to 0.
      o.upscaler = static_cast<std::uint8_t>((o.upscaler + 1) % kLooks);
      return true;
    case C::Roofs: o.roofs_hidden = !o.roofs_hidden; return true;
    case C::SeeInside: o.see_inside = !o.see_inside; return true;
    case C::ColourFix: o.colour_fix = !o.colour_fix; return true;
    case C::FrameTime: o.frame_time_in_title = !o.frame_time_in_title; return true;
    // The limit holds for partial steps too: 0.35 less 0.1 would be 0.25 and becomes 0.3.
    case C::Darker: o.gamma = std::max(o.gamma - kGammaStep, kGammaLow); return true;
    case C::Brighter: o.gamma = std::min(o.gamma + kGammaStep, kGammaHigh); return true;
    // False passes the command on to game_command.
    default: return false;
  }
}

void game_command(App& a, C c) {
  switch (c) {
    case C::QuitMenu: open_menu(a, MenuKind::Quit); break;
    case C::PutAway:
      close_texts(a);
      close_gumps(a);
      break;
    case C::Esc: esc(a); break;
    case C::Diary: open_menu(a, MenuKind::SaveDiary); break;
    case C::Backpack: backpack(a); break;
    case C::FirstShape79Item: first_keyring(a); break;
    case C::Paperdoll:
      if (!in_stasis(a)) use_event(a, kAvatar);
      break;
    case C::QuickSave: save(a, kQuickSlot, "Quick save"); break;
    case C::QuickLoad: quick_load(a, kQuickSlot); break;
    case C::FullScreen: full_screen(a); break;
    case C::EditorView: editor_view(a); break;
    case C::FreeCamera: free_camera(a); break;
    case C::Settings: book::open_settings(a, false); break;
    case C::ZoomIn: view::wheel_zoom(a, 1); break;
    case C::ZoomOut: view::wheel_zoom(a, -1); break;
    case C::PreviousMap: step_map(a, -1); break;
    case C::NextMap: step_map(a, 1); break;
    case C::BackToAvatar: back_to_avatar(a); break;
    case C::StopAllScripts: stop_all_scripts(a); break;
    default: break;
  }
}

}  // namespace

void command(App& a, app::KeyAction action) {
  C c = action.command;
  if (c == C::PickReply) {
    // An untaken reply 3 ends here with no other effect, while an untaken reply 8 goes on as
    // MusicQuieter.
    if (pick_reply(a, action.parameter) || action.parameter != kLastReplyKey) {
      a.frame.dirty = true;
      return;
    }
    c = C::MusicQuieter;
  }
  if (is_music(c)) {
    if (!a.services.audio) return;
    music_command(*a.services.audio, c);
  } else if (!switch_command(a, c)) {
    game_command(a, c);
  }
  a.frame.dirty = true;
}

}  // namespace keys
