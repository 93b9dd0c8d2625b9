/*
 * Turns presses and releases of the two world buttons into looks, uses, drags, jumps and fighting
 * moves. A left press goes to the first taker that wants it and is recorded in `left_press` if
 * none does; the release then drops a drag or clicks at the recorded place. `swallow_release`
 * marks a press already spent, so that its release does nothing more. Moves of the Avatar leave as
 * request flags in `a.input`, and delayed effects as deadlines in `a.pointer`.
 */
#include "tqview/src/ui/input/clicks.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "tqengine/src/avatar/state.hpp"
#include "tqengine/src/items/use.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqrender/src/point_query.hpp"
#include "tqview/src/audio/speech.hpp"
#include "tqview/src/ui/input/screen_fit.hpp"
#include "tqview/src/ui/pointer/drag.hpp"
#include "tqview/src/ui/pointer/drop.hpp"
#include "tqview/src/ui/screens/events.hpp"
#include "tqview/src/ui/screens/game_slots.hpp"
#include "tqview/src/ui/screens/gump_screen.hpp"
#include "tqview/src/ui/screens/modal.hpp"
#include "tqview/src/ui/text/text_input.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace controls {

namespace {

using std::chrono::milliseconds;

// One double-click time serves every double action.
constexpr auto kDoubleClick = milliseconds(450);
constexpr auto kBusy = milliseconds(500);
constexpr auto kRightHold = milliseconds(200);
constexpr ItemNumber kAvatar = 1;

// The limit itself is too late: 449 ms after the first press still counts, 450 does not. With no
// earlier press the answer is false.
bool within(const std::optional<shell::Instant>& then, shell::Instant now) {
  return then && now - *then < kDoubleClick;
}

// NaN becomes 0 and larger values stop at the integer's limits, since the bare cast would be
// undefined for them.
std::int32_t to_i32(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

shell::Instant now(const App& a) { return a.services.clock->now(); }

bool steering(const App& a) { return a.view.camera_follows && screens::avatar_controlled(a); }

UsecodeVm* machine(App& a) {
  auto& g = a.services.game;
  return g && g->scripts ? &g->scripts->machine : nullptr;
}

// A press on an item window, the bars window or an item in a window.
bool on_item_window(const App& a) {
  const UiPosition p = interface_position(a);
  return !std::holds_alternative<gump_hit::Nothing>(gumps::hit_at(a, p.x, p.y));
}

std::optional<std::uint16_t> world_item_at(App& a, WorldPosition p) {
  if (!a.services.game) return std::nullopt;
  Game& g = *a.services.game;
  if (!g.world_data || !g.data) return std::nullopt;
  const auto hit = painter::item_at(a.services.painter, *g.world_data, g.data->shapes, g.world, p.x,
                                    p.y, a.view.paint_options);
  if (!hit) return std::nullopt;
  return static_cast<std::uint16_t>(*hit);
}

// Item 0 stands for a pick that hit nothing. The release is swallowed so that the press which
// picked does not also click.
void finish_pick(App& a, std::uint16_t item) {
  ui::answer_target(a, item);
  a.pointer.swallow_release = true;
}

// Either button can complete the pair. If the right one does, the left is still down with its
// press recorded, so that press is forgotten and its release swallowed.
void jump_at_pointer(App& a) {
  a.input.jump_request = true;
  a.input.jump_at_pointer = true;
  a.pointer.swallow_release = true;
  a.pointer.left_press.reset();
}

// A left press in combat: a second one within the double-click time
// swings, else the button blocks while held.
void combat_press(App& a) {
  auto& last = a.pointer.clicks.last_combat_click;
  if (within(last, now(a))) {
    a.input.swing_request = true;
    a.input.block_request = false;
    // Forgetting the time makes the next press start a new pair: presses at 0, 300 and 500 ms
    // block, swing and block.
    last.reset();
  } else {
    a.input.block_request = true;
    last = now(a);
  }
  a.pointer.swallow_release = true;
}

bool in_combat(const App& a) { return a.services.game && game::avatar_in_combat(*a.services.game); }

// The order decides who gets the press: a target pick, the item windows, a jump with the right
// button held, combat, and last a plain press that may become a click or a drag.
void left_press(App& a) {
  if (a.screens.target_pick) return finish_pick(a, item_under_pointer(a).value_or(0));
  const UiPosition at = interface_position(a);
  if (gumps::press(a, at.x, at.y, now(a))) return;
  if (steering(a) && a.pointer.right_held) return jump_at_pointer(a);
  if (steering(a) && in_combat(a) && !on_item_window(a)) return combat_press(a);
  a.pointer.left_press = MousePress{now(a), a.pointer.pointer};
  a.pointer.clicks.moved = false;
  look_for_drag(a);
}

void advance_barks(App& a, UsecodeVm& vm) {
  if (!ui::advance_barks(*a.services.text, vm)) return;
  a.frame.dirty = true;
  if (a.services.audio) audio::stop_speech(*a.services.audio);
}

// The first click on an item only schedules a look, 450 ms ahead. A second click on the same item
// within that time cancels the look and uses the item; a click on another item starts a new pair.
void click_item(App& a, UsecodeVm& vm, std::uint16_t item) {
  const shell::Instant t = now(a);
  auto& last = a.pointer.clicks.last_world_click;
  if (last && last->item == item && t - last->at < kDoubleClick) {
    a.pointer.pending_look.reset();
    if (!keys::in_stasis(a)) use_or_wait(a, item);
    // The pair is spent even when stasis prevented the use, so a third click counts as a first.
    last.reset();
    return;
  }
  // A click that moves the barks on is used up by that: it schedules no look and does not count as
  // the first of a pair.
  if (ui::advance_barks(*a.services.text, vm)) {
    a.frame.dirty = true;
    if (a.services.audio) audio::stop_speech(*a.services.audio);
    return;
  }
  a.pointer.pending_look = PendingLook{item, t + kDoubleClick};
  last = ItemClick{item, t};
}

// A press that neither moved nor was used up is a click where it was made.
void click(App& a, PointerPoint at) {
  UsecodeVm* vm = machine(a);
  if (!vm || !a.services.text) return;
  // A scale of 0 is raised to 1, as the pointer is divided by it below.
  const auto scale = static_cast<double>(std::max<std::uint32_t>(a.view.interface_scale, 1));
  const UiPosition on_text = fit::text_click_position(a, at);
  if (ui::click_text(a, on_text.x, on_text.y, now(a))) return;
  // A window takes the click; an item in one is clicked like a world item.
  const GumpHit hit = gumps::hit_at(a, to_i32(at.x / scale), to_i32(at.y / scale));
  const auto* in_window = std::get_if<gump_hit::Item>(&hit);
  // A window hit anywhere but on an item ends the click, so nothing behind the window is reached.
  if (!in_window && !std::holds_alternative<gump_hit::Nothing>(hit)) return;
  std::optional<std::uint16_t> item;
  if (!keys::in_stasis(a) && in_window) {
    item = in_window->item;
  } else if (!keys::in_stasis(a)) {
    // `pointer_world` takes no point and reads the App's pointer, so the place of the press stands
    // in for it during the lookup and the present place is put back afterwards.
    const PointerPoint kept = std::exchange(a.pointer.pointer, at);
    item = world_item_at(a, pointer_world(a));
    a.pointer.pointer = kept;
  }
  // During stasis no item is looked up, so a click can then only move the barks on.
  if (!item) return advance_barks(a, *vm);
  click_item(a, *vm, *item);
}

void left_release(App& a) {
  auto& p = a.pointer;
  p.clicks.window_press.reset();
  p.clicks.paperdoll_button_down = false;
  a.input.block_request = false;
  // A drag is dropped even if the release was marked as swallowed; that mark only holds back the
  // click.
  if (a.screens.drag) {
    drop(a);
  } else if (!p.swallow_release && p.left_press && !p.clicks.moved) {
    click(a, p.left_press->point);
  }
  // These are cleared last because the choice above reads them; left set, they would carry over
  // into the next press.
  p.swallow_release = false;
  p.left_press.reset();
  a.screens.drag_candidate.reset();
  p.clicks.moved = false;
  p.panning = false;
}

bool on_avatar(App& a, const std::optional<mouse::PointerWalk>& walk) {
  const WorldPosition w = pointer_world(a);
  const auto rect = a.services.game
                        ? painter::item_rect(a.services.painter, a.services.game->world, kAvatar)
                        : std::nullopt;
  // The far edges are outside: x 100 with width 20 covers 100 to 119. A pointer so near that the
  // walk's speed is 0 counts as on the Avatar too.
  const bool inside = rect && w.x >= rect->x && w.x < rect->x + rect->w && w.y >= rect->y &&
                      w.y < rect->y + rect->h;
  return inside || (walk && walk->speed == 0);
}

void turn_to_pointer(App& a, const std::optional<mouse::PointerWalk>& walk) {
  auto& g = a.services.game;
  // Only an idle Avatar turns, so an act under way keeps its facing.
  if (!walk || walk->speed == 0 || !g || !g->avatar || !acts::is_idle(*g->avatar)) return;
  // Facing lies one step behind the walk's direction, modulo 8: direction 3 gives 2 and direction
  // 0 gives 7. Adding 7 avoids going below zero.
  g->avatar->facing = static_cast<std::uint64_t>((walk->direction + 7) % 8);
}

void right_press(App& a) {
  if (a.screens.target_pick) return ui::answer_target(a, 0);
  if (!steering(a) || screens::text_holds_avatar(a)) return;
  const auto walk = walk_direction(a);
  const bool avatar = on_avatar(a, walk);
  auto& p = a.pointer;
  if (p.left_held) return jump_at_pointer(a);
  const shell::Instant t = now(a);
  // A second press in time toggles combat on the Avatar and kicks elsewhere. Both deadlines go, so
  // the first press has no later effect of its own.
  if (within(p.clicks.last_right_press, t)) {
    (avatar ? a.input.toggle_combat_request : a.input.kick_request) = true;
    p.clicks.last_right_press.reset();
    p.hold_deadline.reset();
    p.tap_deadline.reset();
    return;
  }
  const bool combat = in_combat(a);
  p.tap_deadline = combat ? std::optional(t + kDoubleClick) : std::nullopt;
  if (combat) turn_to_pointer(a, walk);
  // In combat the hold waits until a double press is ruled out. For a press at 1000 ms the tap
  // falls due at 1450 and the hold at 1650; out of combat there is no tap and the hold is due at
  // 1200.
  p.hold_deadline = t + kRightHold + (combat ? kDoubleClick : milliseconds(0));
  // Out of combat a press away from the Avatar is not remembered, so two quick presses on the
  // ground do not kick.
  p.clicks.last_right_press = combat || avatar ? std::optional(t) : std::optional<shell::Instant>();
}

}  // namespace

// Unlike a click, this looks on to the world when the pointer is on a part of a window that holds
// no item.
std::optional<std::uint16_t> item_under_pointer(App& a) {
  const UiPosition p = interface_position(a);
  const GumpHit hit = gumps::hit_at(a, p.x, p.y);
  if (const auto* m = std::get_if<gump_hit::Item>(&hit)) return m->item;
  return world_item_at(a, pointer_world(a));
}

void left_button(App& a, bool pressed) {
  // The flag is set before the press is handled, since each button's press checks whether the
  // other is held to detect a jump.
  a.pointer.left_held = pressed;
  a.frame.dirty = true;
  if (pressed) return left_press(a);
  left_release(a);
}

void right_button(App& a, bool pressed) {
  a.pointer.right_held = pressed;
  a.frame.dirty = true;
  // A right release has no action of its own; it leaves requests and deadlines as they are.
  if (pressed) right_press(a);
}

void use_or_wait(App& a, std::uint16_t item) {
  // The look is dropped even if the use is then refused, so it cannot follow the use.
  a.pointer.pending_look.reset();
  a.frame.dirty = true;
  if (keys::in_stasis(a) || !a.services.game) return;
  if (items::can_use(*a.services.game, item)) {
    items::use_item(*a.services.game, item);
  } else {
    a.pointer.busy_until = now(a) + kBusy;
  }
}

}  // namespace controls
