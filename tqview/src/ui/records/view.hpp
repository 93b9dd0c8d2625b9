#pragma once
// The App's view: zoom, camera and what the painter is asked to show. The
// frame loop and the camera's module change it; the window's handlers set
// the zoom and interface scale automatically.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

#include "tqrender/src/painter.hpp"

// One frame of the camera's walking history.
struct CameraSample {
  float dt = 0;
  float rx = 0;
  float ry = 0;
};

// The smoothing of the camera that follows the Avatar.
struct CameraSmoother {
  std::optional<std::deque<CameraSample>> history;  // none while not following smoothly
  std::array<float, 2> base{0, 0};
  std::array<float, 2> velocity{0, 0};
};

struct ViewState {
  std::uint32_t interface_scale = 2;  // screen pixels per interface pixel, at least 1
  float shown_zoom = 2.0f;
  float target_zoom = 2.0f;
  bool zoom_moving = false;  // the two differed at the start of the frame
  float wheel_rest = 0.0f;   // the part of a wheel step not yet used
  bool camera_follows = true;
  std::array<float, 2> camera{0, 0};  // the view's centre in unscaled screen pixels
  std::optional<float> camera_height;
  CameraSmoother camera_history;
  std::array<std::int32_t, 2> shake{0, 0};
  PaintOptions paint_options;
};
