/*
 * Switches the player between games and tells the player, by toast, how a load or save went. A
 * load builds the whole new game first and only then replaces the running one, so a failed load
 * leaves that game in place. After the swap, the state kept outside the game (death, menu lock,
 * painter, held keys, view) is reset, since it belonged to the old one. The rest puts away texts
 * and item windows, clears held input and tells whether the Avatar is in stasis.
 */
#include "tqview/src/ui/screens/game_slots.hpp"

#include <iostream>
#include <utility>

#include "tqengine/src/items/use.hpp"
#include "tqengine/src/run/save_game.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqview/src/audio/speech.hpp"
#include "tqview/src/ui/menus/film.hpp"
#include "tqview/src/ui/menus/held_input.hpp"
#include "tqview/src/ui/menus/menu.hpp"
#include "tqview/src/ui/screens/modal.hpp"
#include "tqview/src/ui/text/text_layer.hpp"
#include "tqview/src/ui/view/view_reset.hpp"

namespace keys {

namespace {

UsecodeVm* machine(App& a) {
  auto& g = a.services.game;
  return g && g->scripts ? &g->scripts->machine : nullptr;
}

// A new game's Avatar has no name until the name entry gives it one.
bool unnamed(const Game& g) {
  // A game without data counts as named, so it never leads to the name entry.
  return g.data && (!g.data->avatar_name || g.data->avatar_name->empty());
}

void start_new_game(App& a) {
  // When the film plays, neither the name entry nor the input reset below happens here.
  if (view::play_film(a, false, false)) return;
  if (a.screens.menu && a.screens.menu_art) {
    menu::open(*a.screens.menu, MenuKind::NameEntry);
  } else {
    say(a, kMenuArtMissing);
  }
  input_reset(a);
}

}  // namespace

void say(App& a, std::string_view message) {
  if (!a.services.text) return;
  // Static, so that the reference below has a lasting palette to bind to when no game is loaded.
  static const Palette kNoPalette{};
  const auto& g = a.services.game;
  const Palette& palette = g && g->data ? g->data->palette : kNoPalette;
  ui::toast(*a.services.text, message, palette, a.services.clock->now());
  a.frame.dirty = true;
}

ErrorResult<Game> start_slot(const std::filesystem::path& folder, std::uint32_t slot,
                             std::optional<std::uint16_t> map) {
  // The new-game slot turns the load flag off; any other slot number asks for a saved game.
  return game::start_or_load(folder, slot != kNewGameSlot, slot, map);
}

void quick_load(App& a, std::uint32_t slot) {
  auto loaded = start_slot(a.services.data_folder, slot, std::nullopt);
  if (!loaded) {
    std::cerr << loaded.error().to_string() << '\n';
    say(a, slot == kQuickSlot ? "No quick save to load." : "Couldn't load that game.");
    return;
  }
  a.services.game.emplace(std::move(*loaded));
  a.frame.death_state = DeathState::Start;
  a.frame.death_waiting_since.reset();
  if (a.screens.menu) a.screens.menu->cannot_close = false;
  a.services.painter = painter::make();
  a.input.held_keys.clear();
  ui::reset_view(a);
  if (slot == kNewGameSlot && unnamed(*a.services.game)) return start_new_game(a);
  say(a, "Game loaded.");
}

bool save(App& a, std::uint32_t slot, std::string_view description) {
  if (!a.services.game) return false;
  // Refused before anything is written, while the Avatar is in stasis or a text holds him.
  if (in_stasis(a) || screens::text_holds_avatar(a)) {
    say(a, "Not now.");
    return false;
  }
  const auto saved =
      game::save_to_slot(*a.services.game, a.services.data_folder, slot, description);
  if (!saved) {
    std::cerr << saved.error().to_string() << '\n';
    say(a, "Couldn't save the game.");
    return false;
  }
  say(a, "Game saved.");
  return true;
}

bool close_texts(App& a) {
  UsecodeVm* vm = machine(a);
  // Putting texts away needs the script machine, so without one the texts stay and the answer is
  // false.
  if (!a.services.text || !vm) return false;
  const bool changed = ui::put_away(*a.services.text, *vm);
  if (changed && a.services.audio) audio::stop_speech(*a.services.audio);
  if (changed) a.frame.dirty = true;
  return changed;
}

bool close_gumps(App& a) {
  // The list is emptied first, so the loop walks its own copy while the items are marked closed.
  const auto windows = std::exchange(a.screens.gumps.windows, {});
  if (windows.empty()) return false;
  if (a.services.game) {
    for (const GumpRecord& r : windows) items::mark_closed(*a.services.game, r.item);
  }
  a.frame.dirty = true;
  return true;
}

void input_reset(App& a) {
  held_input::forget(a);
  // Left set, this would swallow the first left release after the reset.
  a.pointer.swallow_release = false;
  a.pointer.hold_deadline.reset();
  a.input.held_dpad.clear();
  a.input.block_request = false;
}

bool in_stasis(const App& a) {
  const auto& g = a.services.game;
  return g && g->scripts && g->scripts->machine.avatar_in_stasis;
}

}  // namespace keys
