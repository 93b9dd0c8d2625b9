/*
 * Runs one frame of the game, or a standstill step while something modal is up. The game step
 * builds the Avatar's input, updates the game once and hands the returned flags to after_update,
 * which carries the results over into the App. Several helpers there compare a fresh value with
 * the one the App keeps and set a.frame.dirty when they differ, so the layers are painted again
 * only when something changed.
 */
#include "tqview/src/app/game_frame.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "tqengine/src/game/camera.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/items/reach.hpp"
#include "tqengine/src/items/use.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqview/src/app/avatar_input.hpp"
#include "tqview/src/app/death.hpp"
#include "tqview/src/audio/music.hpp"
#include "tqview/src/audio/voices.hpp"
#include "tqview/src/ui/input/controls.hpp"
#include "tqview/src/ui/screens/events.hpp"
#include "tqview/src/ui/screens/modal.hpp"
#include "tqview/src/ui/screens/presence.hpp"
#include "tqview/src/ui/view/camera.hpp"
#include "tqview/src/ui/view/view.hpp"
#include "tqview/src/ui/view/view_reset.hpp"

namespace draw {

namespace {

// Bits tested in the word that game::update returns.
constexpr std::uint32_t kAvatarActing = 1u << 8;
constexpr std::uint32_t kScriptsRunning = 1u << 16;
constexpr std::uint32_t kRestartedOrLoaded = 1u << 24;
constexpr ItemNumber kAvatar = 1;
// Item windows further than this from the Avatar close.
constexpr std::int32_t kWindowReach = 1024;
constexpr std::int32_t kWindowHeight = 256;

// A single click's look, once no second click made it a use.
void deferred_look(App& a, Game& g, shell::Instant now) {
  auto& look = a.pointer.pending_look;
  if (!look || now < look->at) return;
  // Copied out first, since reset() destroys the request that look refers to. The item may have
  // gone since the click, so its record is checked before the look.
  const ItemNumber item = look->item;
  look.reset();
  if (world::stored_record(g.world, item)) game::look_at(g, item);
}

void take_shake(App& a, const Game& g) {
  const std::array<std::int32_t, 2> shake{-g.quake.offset_x, g.quake.offset_y};
  if (shake != a.view.shake) a.frame.dirty = true;
  a.view.shake = shake;
}

// Closes on both sides: the window records in the App and the game's own mark for the item. The
// two must stay in step.
void close_windows_of(App& a, Game& g, ItemNumber item) {
  std::erase_if(a.screens.gumps.windows, [&](const GumpRecord& r) { return r.item == item; });
  items::mark_closed(g, item);
  a.frame.dirty = true;
}

// Drawing a weapon closes the Avatar's paperdoll.
void close_paperdoll_in_combat(App& a, Game& g) {
  const bool c = game::avatar_in_combat(g);
  const auto& windows = a.screens.gumps.windows;
  const bool paperdoll = std::any_of(windows.begin(), windows.end(),
                                     [](const GumpRecord& r) { return r.item == kAvatar; });
  // Acts only on the change into combat, so a paperdoll opened while the fight is already on stays
  // open.
  if (c && !a.frame.in_combat && paperdoll) close_windows_of(a, g, kAvatar);
  a.frame.in_combat = c;
}

void close_out_of_reach(App& a, Game& g) {
  // The item numbers are collected first because close_windows_of erases from the list of windows,
  // which would break a loop running over it.
  std::vector<ItemNumber> open;
  for (const GumpRecord& r : a.screens.gumps.windows) open.push_back(r.item);
  for (const ItemNumber item : open) {
    if (!items::within_reach(g, item, kWindowReach, kWindowHeight)) close_windows_of(a, g, item);
  }
}

void cut_away(App& a, const Game& g) {
  // With the option off this is nullopt, which also clears a cut-away left from an earlier frame.
  const auto cut = a.options.see_inside ? game::avatar_roof(g) : std::nullopt;
  if (cut != a.view.paint_options.cut_away) a.frame.dirty = true;
  a.view.paint_options.cut_away = cut;
}

void avatar_stats(App& a, const Game& g) {
  std::optional<AvatarStats> stats;
  // The Avatar's entry has index 1, so the list needs at least two entries; with fewer the
  // statistics are empty.
  if (g.npc_stats.size() >= 2) {
    const NpcStats& s = g.npc_stats[kAvatar];
    stats = AvatarStats{s.hit_points, s.mana, s.strength, s.dexterity, s.intelligence};
  }
  if (stats != a.frame.avatar_stats) a.frame.dirty = true;
  a.frame.avatar_stats = stats;
}

std::size_t text_elements(const App& a) {
  const auto& text = a.services.text;
  return text ? text->elements.size() : 0;
}

// The order matters. The shake is taken first, and a restart or load resets the view in place of
// the camera's step. Reach is tested after the events, so a window they open is checked in the
// same frame.
void after_update(App& a, Game& g, std::uint32_t flags, float dt, shell::Instant now) {
  take_shake(a, g);
  const bool dead = g.flags.avatar_dead != 0;
  if (a.services.audio && !dead) audio::follow_combat(*a.services.audio, game::avatar_in_combat(g));
  close_paperdoll_in_combat(a, g);
  if (dead) death_step(a, g, now, screens::modal_up(a.screens));
  if ((flags & kRestartedOrLoaded) != 0)
    ui::reset_view(a);
  else if (a.view.camera_follows)
    view::camera_step(a, dt);
  ui::handle_events(a, game::take_events(g));
  close_out_of_reach(a, g);
  ui::expire_texts(a, dt, now);
  cut_away(a, g);
  avatar_stats(a, g);
}

}  // namespace

// Old texts are still pruned here, though the game stands still. Both motion flags are cleared,
// since nothing in the world moves.
void modal_frame(App& a, shell::Instant now) {
  a.frame.last_update = now;
  a.frame.moving = false;
  a.frame.quick_idle = false;
  ui::prune_texts(a, now);
  ui::presence_snapshot(a);
}

void game_frame(App& a, Game& g, const FrameView& f, float dt, shell::Instant now) {
  a.frame.last_update = now;
  const AvatarInput input = avatar_input(a, g, f, dt, now);
  deferred_look(a, g, now);
  // Set before the update so that the game works with this frame's view: a window 1280 pixels wide
  // at zoom 2 gives 640.
  g.camera.view = ViewSize{static_cast<float>(f.w / f.zoom), static_cast<float>(f.h / f.zoom)};
  // The climbing option may have changed since the World was made.
  g.world.classic_climbing = a.options.climbing_classic ? 1 : 0;
  const std::uint32_t flags = game::update(g, dt, input);
  after_update(a, g, flags, dt, now);
  // Asked after the update, when the camera and shake that view_rect reads are those of this
  // frame.
  if (painter::update_rects(a.services.painter, *g.world_data, g.world, view_rect(a, f))) {
    a.frame.dirty = true;
  }
  if (a.services.audio) {
    audio::update_positions(*a.services.audio, [&a, &g](std::uint16_t item) {
      return view::stereo_pan(g.world, a.view.camera, item);
    });
  }
  ui::presence_snapshot(a);
  const bool walking_key = controls::keyboard_walk(a.input.held_keys) != controls::KeyWalk{};
  // A held walking key or right button counts as moving even when the update reports no action by
  // the Avatar.
  a.frame.moving = (flags & kAvatarActing) != 0 || walking_key || a.pointer.right_held;
  a.frame.quick_idle = (flags & kScriptsRunning) != 0 || text_elements(a) > 0;
}

void step_game(App& a, Game& g, const FrameView& f, float dt, shell::Instant now) {
  if (screens::modal_up(a.screens))
    modal_frame(a, now);
  else
    game_frame(a, g, f, dt, now);
}

}  // namespace draw
