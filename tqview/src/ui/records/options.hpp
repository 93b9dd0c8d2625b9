#pragma once
// The App's live option values: what the settings file holds while the
// player runs (applied at start-up, changed by the key commands and the
// options panel), and the switches the file does not keep.

#include <cstdint>

// Values of the options' `upscaler` number.
namespace upscaler {
constexpr std::uint8_t kNearest = 0;
constexpr std::uint8_t kXbrzSprites = 2;
}  // namespace upscaler

struct LiveOptions {
  float gamma = 1.0f;
  bool see_inside = true;
  bool roofs_hidden = false;
  bool smooth_camera = true;
  bool colour_fix = false;  // on when TQ_COLOUR_FIX is set
  bool frame_time_in_title = false;
  std::uint8_t upscaler = 0;  // 0 nearest, 1 smooth, 2 xBRZ sprites, 3 xBR, 4 CRT
  bool auto_scale = false;
  bool auto_zoom = false;
  bool left_handed = false;
  bool cheats = false;
  bool restored = false;
  bool climbing_classic = true;
  bool rich_presence = true;
  bool fullscreen = false;
  bool touch_buttons = true;
  bool pad = true;
  bool swap_sticks = false;
  float pad_speed = 0.5f;
  float pad_deadzone = 0.2f;
};
