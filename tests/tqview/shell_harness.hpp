#pragma once
// Stand-ins for the windowing layer, the clock and the GPU presenter, so
// that the shell's handlers run in-process without a display: each records
// what the shell asked of it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tqview/src/app/handlers.hpp"
#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"

namespace support {

class FakeClock final : public shell::Clock {
 public:
  shell::Instant now() const override { return t; }
  void advance_ms(int ms) { t += std::chrono::milliseconds(ms); }
  shell::Instant t = shell::Instant{} + std::chrono::hours(1);
};

// A cursor the fake window made: its picture and hot spot.
struct MadeCursor final : shell::Cursor {
  RgbaImage picture;
  std::int32_t hot_x = 0;
  std::int32_t hot_y = 0;
};

class FakeWindow final : public shell::Window {
 public:
  shell::PixelSize inner_size() const override { return size; }
  double scale_factor() const override { return factor; }
  std::optional<shell::PixelSize> monitor_size() const override { return monitor; }
  void request_redraw() override { ++redraws; }
  void set_fullscreen(bool on) override { fullscreen_calls.push_back(on); }
  void set_title(const std::string& text) override { title = text; }
  std::shared_ptr<shell::Cursor> make_cursor(const RgbaImage& picture, std::int32_t hot_x,
                                             std::int32_t hot_y) override {
    auto made = std::make_shared<MadeCursor>();
    made->picture = picture;
    made->hot_x = hot_x;
    made->hot_y = hot_y;
    cursors_made.push_back(made);
    return made;
  }
  void set_cursor(const shell::Cursor* cursor) override {
    cursor_sets.push_back(dynamic_cast<const MadeCursor*>(cursor));
  }
  void show_cursor(bool shown) override { pointer_shows.push_back(shown); }

  shell::PixelSize size{1280, 800};
  double factor = 1.0;
  std::optional<shell::PixelSize> monitor = shell::PixelSize{1920, 1080};
  int redraws = 0;
  std::vector<bool> fullscreen_calls;
  std::string title;
  std::vector<std::shared_ptr<MadeCursor>> cursors_made;
  std::vector<const MadeCursor*> cursor_sets;  // null: the system arrow
  std::vector<bool> pointer_shows;
};

// One layer as it was last uploaded.
struct LayerPixels {
  std::vector<std::uint8_t> pixels;
  shell::PixelSize size;
};

// What the presenter was given, in order.
struct PresenterLog {
  std::vector<shell::PixelSize> resizes;
  std::vector<int> uploads;         // layer numbers
  std::array<LayerPixels, 2> last;  // the world and the overlay
  int presents = 0;
};

class RecordingPresenter final : public shell::Presenter {
 public:
  explicit RecordingPresenter(std::shared_ptr<PresenterLog> log) : log_(std::move(log)) {}
  void resize(shell::PixelSize size) override { log_->resizes.push_back(size); }
  void upload_layer(int layer, std::span<const std::uint8_t> pixels,
                    shell::PixelSize size) override {
    log_->uploads.push_back(layer);
    if (layer == 0 || layer == 1) {
      log_->last[static_cast<std::size_t>(layer)] = {{pixels.begin(), pixels.end()}, size};
    }
  }
  void present(const std::array<LayerView, 2>&, const gpu::Grade&) override { ++log_->presents; }

 private:
  std::shared_ptr<PresenterLog> log_;
};

class FakeLoop final : public shell::EventLoop {
 public:
  ErrorResult<std::shared_ptr<shell::Window>> create_window(
      const shell::WindowAttributes& attributes) override;
  ErrorResult<std::unique_ptr<shell::Presenter>> create_presenter(shell::Window& window) override;
  void exit() override { exited = true; }
  void set_wake_up(shell::WakeUp next) override { wake = next; }

  std::optional<std::string> window_failure;     // create_window fails with it
  std::optional<std::string> presenter_failure;  // create_presenter fails with it
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
  std::shared_ptr<PresenterLog> presenter_log = std::make_shared<PresenterLog>();
  std::vector<shell::WindowAttributes> windows_made;
  int presenters_made = 0;
  bool exited = false;
  std::optional<shell::WakeUp> wake;
};

// An App without a game over the fake clock, resumed on the fake loop.
struct ShellRig {
  ShellRig();
  void send(const shell::WindowEvent& event) { app::window_event(a, loop, event); }
  // A key press or release with no text.
  void key(app::KeyCode key, bool pressed = true, bool repeat = false);

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  FakeLoop loop;
  App a;
};

}  // namespace support
