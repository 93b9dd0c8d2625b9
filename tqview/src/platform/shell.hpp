#pragma once
// What the player's shell needs of the windowing layer, as interfaces of its
// own: the clock, one window, the event loop's few controls and the GPU
// presenter. The SDL implementation lives in sdl_shell; tests stand fakes in
// for each, so the shell's rules run without a display.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tqdata/src/error.hpp"
#include "tqdata/src/image.hpp"
#include "tqview/src/platform/gpu_frame.hpp"

namespace shell {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() const = 0;
};

// The monotonic clock of the machine.
class SteadyClock final : public Clock {
 public:
  Instant now() const override { return std::chrono::steady_clock::now(); }
};

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const PixelSize&) const = default;
};

// An RGBA8 picture for the window's icon, rows from the top.
struct WindowIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

struct WindowAttributes {
  std::string title;
  PixelSize logical_size;  // before the scale factor
  std::optional<WindowIcon> icon;
};

// A pointer picture the windowing layer made; dropping it frees it.
class Cursor {
 public:
  virtual ~Cursor() = default;
};

class Window {
 public:
  virtual ~Window() = default;
  // The drawable inside of the window in physical pixels.
  virtual PixelSize inner_size() const = 0;
  virtual double scale_factor() const = 0;
  // The size of the monitor that holds the window; none when the layer
  // cannot tell.
  virtual std::optional<PixelSize> monitor_size() const = 0;
  virtual void request_redraw() = 0;
  // Borderless full screen on the window's current monitor, or a normal window.
  virtual void set_fullscreen(bool on) = 0;
  virtual void set_title(const std::string& title) = 0;
  // A pointer of the picture with its hot spot; none when the layer cannot
  // make one (a window without a pointer of its own makes none).
  virtual std::shared_ptr<Cursor> make_cursor(const RgbaImage& picture, std::int32_t hot_x,
                                              std::int32_t hot_y) {
    (void)picture;
    (void)hot_x;
    (void)hot_y;
    return nullptr;
  }
  // The pointer over the window: a cursor this window made, or the system
  // arrow for none.
  virtual void set_cursor(const Cursor* cursor) { (void)cursor; }
  virtual void show_cursor(bool shown) { (void)shown; }
};

// The GPU presenter as the shell uses it: resize, the two layers, a frame.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual void resize(PixelSize size) = 0;
  virtual void upload_layer(int layer, std::span<const std::uint8_t> pixels, PixelSize size) = 0;
  virtual void present(const std::array<LayerView, 2>& views, const gpu::Grade& grade) = 0;
};

// When the loop wakes next without an event.
struct WakeUp {
  std::optional<Instant> at;  // none: only an event or a redraw wakes it
  bool operator==(const WakeUp&) const = default;
};

// The event loop's controls, lent to every handler call.
class EventLoop {
 public:
  virtual ~EventLoop() = default;
  virtual ErrorResult<std::shared_ptr<Window>> create_window(
      const WindowAttributes& attributes) = 0;
  virtual ErrorResult<std::unique_ptr<Presenter>> create_presenter(Window& window) = 0;
  virtual void exit() = 0;
  virtual void set_wake_up(WakeUp wake) = 0;
};

}  // namespace shell
