/*
 * Gathers keys, pointer, touch and controller into one AvatarInput. A keyboard walk wins over the
 * controller's, and that over the pointer's. After the walk is settled, the pending requests for
 * jumps, blows and combat are taken, and these may still turn the Avatar or replace the walk. When
 * the camera is free or the Avatar is not under control, held keys pan the view.
 */
#include "tqview/src/app/avatar_input.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "tqengine/src/avatar/state.hpp"
#include "tqengine/src/world/collision.hpp"
#include "tqrender/src/point_query.hpp"
#include "tqview/src/ui/input/controls.hpp"
#include "tqview/src/ui/input/pad_walk.hpp"
#include "tqview/src/ui/screens/modal.hpp"

namespace draw {

namespace {

using app::KeyCode;

constexpr float kPanSpeed = 500.0f;  // screen pixels a second
constexpr float kFastPan = 3.0f;
// The aim source when the controller's jump button placed the aim.
constexpr std::uint8_t kAimController = 2;

struct Walk {
  std::uint64_t direction = 0;
  bool run = false;
  bool step = false;
};

bool shift_held(const App& a) {
  return a.input.held_keys.contains(KeyCode::ShiftLeft) ||
         a.input.held_keys.contains(KeyCode::ShiftRight);
}

// The pointer's screen direction is one eighth ahead of the game's.
Walk pointer_walk(const mouse::PointerWalk& p) {
  // Adding 7 modulo 8 steps back by one without going below zero: 3 becomes 2 and 0 becomes 7.
  // Speed 2 runs, speed 0 is a careful step.
  return {static_cast<std::uint64_t>((p.direction + 7) % 8), p.speed == 2, p.speed == 0};
}

// The right button walks while held, or until its hold deadline; in combat
// not before its tap deadline. A reached hold deadline is forgotten.
bool right_button_walks(App& a, shell::Instant now) {
  // A reference, so the reset below clears the stored deadline itself.
  auto& hold_deadline = a.pointer.hold_deadline;
  const bool in_hold = hold_deadline && now < *hold_deadline;
  if (hold_deadline && !in_hold) hold_deadline.reset();
  const bool hold = in_hold || a.pointer.right_held;
  const bool tap_over = !a.pointer.tap_deadline || now >= *a.pointer.tap_deadline;
  return tap_over && hold;
}

// The walk of the pointer or the controller, the controller's winning.
std::optional<Walk> held_walk(App& a, const std::optional<mouse::PointerWalk>& pointer,
                              shell::Instant now) {
  std::optional<Walk> walk;
  // The button is asked first so that a passed hold deadline is forgotten even during a touch
  // walk.
  if (pointer && (right_button_walks(a, now) || a.touch.walking)) walk = pointer_walk(*pointer);
  const auto pad = pad::walk_input(a);
  // Written on every call, so the flag falls back to false once the controller stops steering.
  if (a.services.pads) a.services.pads->walking = pad.has_value();
  if (pad) walk = Walk{pad->direction, pad->run, pad->careful};
  return walk;
}

void pan_free_camera(App& a, const controls::KeyWalk& keys, float dt) {
  // Scaled by the frame time: 0.016 seconds move 8 pixels, or 24 with shift.
  const float speed = kPanSpeed * dt * (shift_held(a) ? kFastPan : 1.0f);
  a.view.camera[0] += static_cast<float>(keys.kx) * speed;
  a.view.camera[1] += static_cast<float>(keys.ky) * speed;
  a.frame.dirty = true;
}

void set_walk(AvatarInput& in, const Walk& w) {
  in.walk = 1;
  in.direction = w.direction;
  in.run = w.run ? 1 : 0;
  in.careful = w.step ? 1 : 0;
}

// A knocked-down or hanging Avatar keeps the way it faces.
bool turn_locked(const AvatarState& s) { return s.down != 0 || s.hanging != 0; }

// Before a blow without a walk, the idle Avatar turns to the pointer; a
// kick or block toward elsewhere is dropped, a swing kept only when it
// turned.
void face_before_blow(App& a, Game& g, AvatarInput& in,
                      const std::optional<mouse::PointerWalk>& pointer) {
  // Reads in.walk, so the walk must be settled before this runs.
  if (in.walk != 0 || (in.swing == 0 && in.kick == 0 && in.block == 0)) return;
  if (a.pointer.aim_source == kAimController || !pointer || pointer->speed == 0) return;
  if (!g.avatar) return;
  AvatarState& s = *g.avatar;
  const std::uint64_t d = pointer_walk(*pointer).direction;
  if (s.facing == d || turn_locked(s)) return;
  bool turned = false;
  if (acts::is_idle(s)) {
    s.facing = d;
    turned = true;
  }
  in.kick = 0;
  if (!turned) in.swing = 0;
  if (in.block != 0) {
    in.block = 0;
    // Dropped at the source too, or a button still held would raise the block again on the next
    // call.
    a.input.block_request = false;
  }
}

// The point of the world under the pointer and the item it lies on.
void aim_at_pointer(App& a, Game& g, const FrameView& f, AvatarInput& in) {
  const auto [ox, oy] = view_origin(a, f);
  // Undoes the zoom, then adds the view's origin: pointer 100 at zoom 2 with origin 30 gives 80.
  // Floor keeps negative points on the right pixel, -0.5 becoming -1.
  const std::int32_t gx = to_i32(std::floor(a.pointer.pointer.x / f.zoom + ox));
  const std::int32_t gy = to_i32(std::floor(a.pointer.pointer.y / f.zoom + oy));
  const auto hit = painter::item_at(a.services.painter, *g.world_data, g.data->shapes, g.world, gx,
                                    gy, a.view.paint_options);
  // With no item under the pointer the target stays unset, and the jump goes ahead without one.
  if (!hit) return;
  const auto point = collision::point_on_top(g.world, *hit, gx, gy);
  if (!point) return;
  in.target_valid = 1;
  in.target_x = point->x;
  in.target_y = point->y;
  in.target_z = point->z;
  in.target_item = *hit;
}

void jump_at_pointer(App& a, Game& g, const FrameView& f, AvatarInput& in,
                     const std::optional<mouse::PointerWalk>& pointer) {
  // A controller jump goes the way the Avatar faces and takes no target from the pointer.
  if (a.pointer.aim_source == kAimController) {
    in.walk = g.avatar ? 1 : 0;
    in.direction = g.avatar ? g.avatar->facing : 0;
    in.run = 0;
    in.careful = 0;
    return;
  }
  if (!pointer) return;
  set_walk(in, pointer_walk(*pointer));
  aim_at_pointer(a, g, f, in);
}

void take_requests(App& a, Game& g, const FrameView& f, AvatarInput& in, bool allowed,
                   const std::optional<mouse::PointerWalk>& pointer) {
  InputState& s = a.input;
  // The exchange comes before the test, so a request made while not allowed is used up and cannot
  // fire later.
  const bool jump = std::exchange(s.jump_request, false) && allowed;
  in.jump = jump ? 1 : 0;
  in.combat_toggle = std::exchange(s.toggle_combat_request, false) && allowed ? 1 : 0;
  in.swing = std::exchange(s.swing_request, false) && allowed ? 1 : 0;
  in.kick = std::exchange(s.kick_request, false) && allowed ? 1 : 0;
  // Only read, not taken: a block lasts as long as the left button is held.
  in.block = s.block_request && allowed && a.pointer.left_held ? 1 : 0;
  face_before_blow(a, g, in, pointer);
  if (jump && std::exchange(s.jump_at_pointer, false)) jump_at_pointer(a, g, f, in, pointer);
}

}  // namespace

// Directions run clockwise on the screen from 0 at up and right, so right and down (1, 1) is 2. No
// direction gives -1, which a caller must rule out before casting to unsigned.
int key_direction(int kx, int ky) {
  static constexpr std::array<std::array<int, 3>, 3> kTable{{
      {6, 5, 4},   // kx -1: ky -1, 0, 1
      {7, -1, 3},  // kx 0
      {0, 1, 2},   // kx 1
  }};
  if (kx < -1 || kx > 1 || ky < -1 || ky > 1) return -1;
  return kTable[static_cast<std::size_t>(kx + 1)][static_cast<std::size_t>(ky + 1)];
}

bool walking_allowed(const App& a) {
  return a.view.camera_follows && screens::avatar_controlled(a) && !screens::text_holds_avatar(a);
}

AvatarInput avatar_input(App& a, Game& g, const FrameView& f, float dt, shell::Instant now) {
  const controls::KeyWalk keys = controls::keyboard_walk(a.input.held_keys);
  // Kept apart from allowed: while a text holds the Avatar, the keys do not pan the camera either.
  const bool steered = a.view.camera_follows && screens::avatar_controlled(a);
  const bool allowed = steered && !screens::text_holds_avatar(a);
  const bool key_held = keys != controls::KeyWalk{};
  if (!steered && key_held) pan_free_camera(a, keys, dt);
  const auto pointer = controls::walk_direction(a);
  const std::optional<Walk> held = held_walk(a, pointer, now);
  AvatarInput in;
  if (key_held) {
    set_walk(in,
             {static_cast<std::uint64_t>(key_direction(keys.kx, keys.ky)), shift_held(a), false});
  } else if (held && allowed) {
    set_walk(in, *held);
  } else {
    in.run = shift_held(a) ? 1 : 0;
  }
  // Comes last because a jump at the pointer overwrites the walk set above.
  take_requests(a, g, f, in, allowed, pointer);
  return in;
}

}  // namespace draw
