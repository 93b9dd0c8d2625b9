/*
 * Carries out a controller press once no screen has taken it. `press_in_game` notes the button as
 * held, then tries the command table, then the buttons that act on the pointer or the world, and
 * last the D-pad. `held_action` is the other half: it tells the release what the press had
 * started. Both take D-pad directions from `dpad_direction`, so a release names the same pair that
 * the press added.
 */
#include "tqview/src/app/pad_game.hpp"

#include <algorithm>
#include <optional>

#include "tqengine/src/world/world.hpp"
#include "tqview/src/ui/input/clicks.hpp"
#include "tqview/src/ui/input/controls.hpp"
#include "tqview/src/ui/input/keys.hpp"
#include "tqview/src/ui/input/pad_walk.hpp"
#include "tqview/src/ui/panel/book.hpp"
#include "tqview/src/ui/screens/events.hpp"
#include "tqview/src/ui/screens/modal.hpp"
#include "tqview/src/ui/text/answers.hpp"
#include "tqview/src/ui/text/readable.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace app {

namespace {

constexpr ItemNumber kAvatar = 1;
// The Avatar's point sits this far above its feet on the screen.
constexpr std::int64_t kAvatarLift = 6;

// This table is asked first, so a button listed here never reaches the switch in `press_in_game`.
// 1, 8 and 9 are `kPadB`, `kPadStart` and `kPadBack`.
std::optional<KeyCommand> command_of(std::uint8_t b) {
  switch (b) {
    case 1: return KeyCommand::PutAway;
    case 3: return KeyCommand::Backpack;
    case 4: return KeyCommand::Paperdoll;
    case 5: return KeyCommand::Weapon;
    case 8: return KeyCommand::Esc;
    case 9: return KeyCommand::Diary;
    case 10: return KeyCommand::BackToAvatar;
    default: return std::nullopt;
  }
}

// The mouse controls aim from where the pointer is, unless the controller
// walks (0), or the mouse rather than the stick placed it last (2).
void set_aim(App& a, bool walking) {
  a.pointer.aim_source = walking ? 0 : (a.pointer.stick_placed ? 1 : 2);
}

// Refused unless the camera follows, the Avatar is under control and no text holds it. While
// walking, the jump is not aimed at the pointer.
void jump(App& a, bool walking) {
  if (!a.view.camera_follows || !screens::avatar_controlled(a) || screens::text_holds_avatar(a))
    return;
  a.input.jump_request = true;
  a.input.jump_at_pointer = !walking;
  // If the left button is down, its press is forgotten and its coming release swallowed, so the
  // jump does not also end in a click.
  a.pointer.swallow_release = a.pointer.left_held;
  a.pointer.left_press.reset();
}

void use_under_pointer(App& a) {
  if (screens::text_holds_avatar(a)) return;
  const std::optional<std::uint16_t> item = controls::item_under_pointer(a);
  // A pending target pick takes the press even over empty ground, where the answer is 0. Without a
  // pick, a press over nothing does nothing.
  if (a.screens.target_pick) return ui::answer_target(a, item.value_or(0));
  if (item) controls::use_or_wait(a, *item);
}

void pointer_to_avatar(App& a) {
  if (!a.services.game) return;
  const auto avatar = world::stored_record(a.services.game->world, kAvatar);
  if (!avatar) return;
  const std::int64_t x = avatar->x;
  const std::int64_t y = avatar->y;
  // World position to screen position, each division truncating on its own. For x 1000, y 600, z
  // 16: sx = 250 - 150 = 100 and sy = 125 + 75 - 16 - 6 = 178. With the view's origin at (20, 78)
  // and zoom 2, the pointer goes to (160, 200).
  const std::int64_t sx = x / 4 - y / 4;
  const std::int64_t sy = x / 8 + y / 8 - avatar->z - kAvatarLift;
  const controls::ViewOrigin o = controls::view_origin(a);
  const double zoom = controls::view_zoom(a);
  controls::pointer_moved(a, (static_cast<double>(sx) - o.x) * zoom,
                          (static_cast<double>(sy) - o.y) * zoom);
  a.pointer.pointer_mode = kPointerController;
  a.frame.dirty = true;
}

// The D-pad turns an open readable's pages, steps through an open
// question's replies with the pointer on the chosen one, or walks.
void direction(App& a, std::uint8_t b) {
  const auto [dx, dy] = dpad_direction(b);
  auto& text = a.services.text;
  if (text && ui::readable_count(*text) > 0) {
    // Up and down do nothing here, but the return below still keeps them from walking the Avatar
    // behind the text.
    if (dx != 0) readable::turn_page(a, dx < 0 ? KeyCode::ArrowLeft : KeyCode::ArrowRight);
    return;
  }
  if (text && ui::question_count(*text) > 0) {
    // One of dx and dy is always 0, so the sum is a single step: -1 for up or left, 1 for down or
    // right.
    const auto reply = ui::step_reply(*text, dx + dy);
    if (!reply) return;
    const double scale = std::max<std::uint32_t>(a.view.interface_scale, 1);
    // The middle of the reply, from interface pixels to window pixels: x 40 and width 30 at scale
    // 2 give (40 + 15) * 2 = 110.
    controls::pointer_moved(a, (reply->x + reply->w / 2.0) * scale,
                            (reply->y + reply->h / 2.0) * scale);
    a.pointer.pointer_mode = kPointerController;
    a.frame.dirty = true;
    return;
  }
  // The direction stays in the list while the button is down, so two held buttons can add up to a
  // diagonal.
  a.input.held_dpad.emplace_back(dx, dy);
}

}  // namespace

// Any other number comes out as right, so callers test `is_dpad` first.
std::pair<std::int8_t, std::int8_t> dpad_direction(std::uint8_t b) {
  switch (b) {
    case kDpadUp: return {0, -1};
    case kDpadDown: return {0, 1};
    case kDpadLeft: return {-1, 0};
    default: return {1, 0};
  }
}

controls::HeldAction held_action(std::uint8_t b) {
  using Kind = controls::HeldAction::Kind;
  if (b == kPadA) return {Kind::LeftButton};
  if (b == kPadRt) return {Kind::RightButton};
  if (is_dpad(b)) {
    const auto [dx, dy] = dpad_direction(b);
    return {Kind::Nudge, dx, dy};
  }
  return {Kind::Other};
}

void press_in_game(App& a, std::uint8_t b) {
  // Noted before anything else, for command buttons too, because a release is only acted on for a
  // button in this list.
  a.input.held_buttons.push_back(b);
  if (const auto command = command_of(b)) {
    keys::command(a, KeyAction{*command, 0});
    book::save_if_changed(a);
    return;
  }
  // Taken once before the switch. The aim must be set before the button or jump call, so that it
  // is current when that call runs.
  const bool walking = pad::walk_input(a).has_value();
  switch (b) {
    case kPadA: set_aim(a, walking); return controls::left_button(a, true);
    case kPadRt: set_aim(a, walking); return controls::right_button(a, true);
    case kPadLt: set_aim(a, walking); return jump(a, walking);
    case kPadX: return use_under_pointer(a);
    case kPadR3: return pointer_to_avatar(a);
    default:
      if (is_dpad(b)) direction(a, b);
  }
}

}  // namespace app
