/*
 * Ties the panel to the App's live values and to the settings file. A change is applied to the
 * live values first, then a snapshot is compared with the copy last written, and the file is saved
 * only on a difference. The rows are texts made from those values, so they are rebuilt after each
 * change. Opening and closing also hand over between the panel and the main menu and remember the
 * tab.
 */
#include "tqview/src/ui/panel/book.hpp"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "tqview/src/ui/menus/held_input.hpp"
#include "tqview/src/ui/menus/menu.hpp"
#include "tqview/src/ui/panel/option_apply.hpp"
#include "tqview/src/ui/panel/option_rows.hpp"
#include "tqview/src/ui/screens/game_slots.hpp"
#include "tqview/src/ui/text/page_font.hpp"

namespace book {

namespace {

// Whether TQ_COLOUR_FIX is set: its colour fix is for the run only.
bool colour_fix_variable() { return std::getenv("TQ_COLOUR_FIX") != nullptr; }

void text_values(const App& a, settings::Settings& s) {
  const auto& t = a.services.text;
  s.classic_text = t && t->classic_replies;
  if (!t) return;
  s.speech_font = t->speech_font != nullptr;
  s.speech_size = t->size_index;
}

void audio_values(const App& a, settings::Settings& s) {
  if (!a.services.audio) return;
  const audio::Audio& au = *a.services.audio;
  s.music = !au.music_off;
  s.effects = au.effects_on;
  s.footsteps = au.footsteps_on;
  s.volume = au.volume;
  s.ambience = au.ambience;
}

void live_values(const App& a, settings::Settings& s) {
  const LiveOptions& o = a.options;
  s.upscaler = upscaler_name(o.upscaler);
  // Zero stands for automatic in both scale and zoom. A fixed zoom is rounded to hundredths, so
  // 1.2345 is kept as 1.23 and a smaller drift does not count as a change.
  s.scale = o.auto_scale ? 0 : a.view.interface_scale;
  s.zoom = o.auto_zoom ? 0.0f : static_cast<float>(std::round(a.view.target_zoom * 100.0) / 100.0);
  s.cutaway = o.see_inside;
  s.smooth_camera = o.smooth_camera;
  s.fullscreen = o.fullscreen;
  s.left_handed = o.left_handed;
  s.gamma = o.gamma;
  s.cheats = o.cheats;
  s.restored = o.restored;
  s.climbing = o.climbing_classic;
  s.discord = o.rich_presence;
  s.pad = o.pad;
  s.pad_speed = o.pad_speed;
  s.pad_deadzone = o.pad_deadzone;
  s.swap_sticks = o.swap_sticks;
  s.touch_buttons = o.touch_buttons;
  // With the variable set, the field keeps the value of the copy, so a choice for this run does
  // not reach the file.
  if (!colour_fix_variable()) s.colour_fix = o.colour_fix;
}

void back_to_main_menu(App& a) {
  if (a.screens.menu && a.screens.menu_art) {
    menu::open(*a.screens.menu, MenuKind::Main);
  } else {
    keys::say(a, keys::kMenuArtMissing);
  }
  held_input::forget(a);
}

}  // namespace

settings::Settings snapshot(const App& a) {
  // What the live values do not hold (the game folder, the finished mark,
  // the language, and the sound and text values without their services)
  // stays as last written.
  settings::Settings s = a.services.settings_copy;
  live_values(a, s);
  text_values(a, s);
  audio_values(a, s);
  return s;
}

void save_if_changed(App& a) {
  settings::Settings now = snapshot(a);
  // The snapshot starts from this copy, so fields without a live source compare equal and cannot
  // cause a write.
  if (now == a.services.settings_copy) return;
  settings::save(now);
  a.services.settings_copy = std::move(now);
}

void build_rows(App& a) {
  if (!a.screens.panel) return;
  PanelState& p = *a.screens.panel;
  p.rows.clear();
  for (const std::uint8_t row : tab_rows(p.tab)) {
    // Rows that do not apply are skipped, so a place in this list is not a row number; each entry
    // carries its own.
    if (auto r = row_text(a, row)) p.rows.push_back(std::move(*r));
  }
}

void change(App& a, const OptionChange& c) {
  if (c.used && c.close) {
    close_settings(a);
  } else if (c.used) {
    apply_change(a, c.row, c.step, c.wrap);
    save_if_changed(a);
    a.frame.dirty = true;
  }
  // Also runs for an unused change, which refreshes the texts; after a close it returns at once,
  // as there is no panel.
  build_rows(a);
  a.frame.dirty = true;
}

void open_settings(App& a, bool from_menu) {
  if (a.screens.panel) return close_settings(a);
  if (a.screens.menu) menu::open(*a.screens.menu, MenuKind::Closed);
  held_input::forget(a);
  a.frame.dirty = true;
  PanelState p;
  if (auto font = pagefont::make(pagefont::FaceFile::Serif, pagefont::kBookSize)) {
    p.font = std::make_shared<const PageFont>(std::move(*font));
  }
  p.tab = a.screens.panel_tab;
  p.from_menu = from_menu;
  // The panel must be stored with its tab set before the rows are built, because build_rows reads
  // both from the App.
  a.screens.panel = std::move(p);
  build_rows(a);
}

void close_settings(App& a) {
  if (a.screens.panel) {
    // Both values are read before the reset, which destroys the panel that holds them.
    const bool from_menu = a.screens.panel->from_menu;
    a.screens.panel_tab = a.screens.panel->tab;
    a.screens.panel.reset();
    if (from_menu) back_to_main_menu(a);
  }
  a.frame.dirty = true;
}

}  // namespace book
