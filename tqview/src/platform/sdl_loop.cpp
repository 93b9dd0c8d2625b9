/*
 * Runs the application on SDL's event queue and implements the shell's window, presenter and loop
 * over it. create() starts the video, and run() then hands translated events to the handler,
 * followed by at most one redraw and about_to_wait() per turn. Windows ask for a redraw through a
 * flag they share with the loop, so many requests within a turn make one frame. Cursor, GPU and
 * window-opening work is passed on to their own modules.
 */
#include "tqview/src/platform/sdl_loop.hpp"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>

#include "tqview/src/platform/gl_window.hpp"
#include "tqview/src/platform/gpu.hpp"
#include "tqview/src/platform/sdl_cursor.hpp"

namespace sdl_loop {

namespace {

class SdlWindow final : public shell::Window {
 public:
  SdlWindow(window::SharedWindow handle, std::shared_ptr<bool> redraw)
      : handle_(std::move(handle)), redraw_(std::move(redraw)) {}

  shell::PixelSize inner_size() const override {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(handle_.get(), &w, &h);
    // Clamped before the cast, since a negative number would turn into a huge unsigned one.
    return {static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
  }

  // SDL tells the ratio of drawable pixels to window units, which is what a
  // high-density display scales by.
  double scale_factor() const override {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(handle_.get(), &w, &h);
    // Without a width there is nothing to divide by, so the scale falls back to 1. Otherwise 2560
    // drawable pixels over 1280 window units give 2.0.
    if (w <= 0) return 1.0;
    return static_cast<double>(inner_size().width) / w;
  }

  std::optional<shell::PixelSize> monitor_size() const override {
    const int display = SDL_GetWindowDisplayIndex(handle_.get());
    SDL_DisplayMode mode{};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return std::nullopt;
    // The display mode is scaled by the window's own factor to match inner_size(): 1440 by 900 at
    // 2.0 becomes 2880 by 1800.
    const double f = scale_factor();
    return shell::PixelSize{static_cast<std::uint32_t>(std::max(mode.w, 0) * f),
                            static_cast<std::uint32_t>(std::max(mode.h, 0) * f)};
  }

  void request_redraw() override { *redraw_ = true; }

  void set_fullscreen(bool on) override {
    // The desktop kind of full screen keeps the display's current mode instead of switching it.
    SDL_SetWindowFullscreen(handle_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }

  void set_title(const std::string& title) override {
    SDL_SetWindowTitle(handle_.get(), title.c_str());
  }

  std::shared_ptr<shell::Cursor> make_cursor(const RgbaImage& picture, std::int32_t hot_x,
                                             std::int32_t hot_y) override {
    return sdl_cursor::make(picture, hot_x, hot_y);
  }
  void set_cursor(const shell::Cursor* cursor) override { sdl_cursor::set(cursor); }
  void show_cursor(bool shown) override { sdl_cursor::show(shown); }

  const window::SharedWindow& handle() const { return handle_; }

 private:
  window::SharedWindow handle_;
  std::shared_ptr<bool> redraw_;  // shared with the loop, which may go first
};

class GpuPresenter final : public shell::Presenter {
 public:
  explicit GpuPresenter(std::unique_ptr<::Presenter> gpu) : gpu_(std::move(gpu)) {}

  void resize(shell::PixelSize size) override { gpu::resize(*gpu_, size.width, size.height); }
  void upload_layer(int layer, std::span<const std::uint8_t> pixels,
                    shell::PixelSize size) override {
    gpu::upload_layer(*gpu_, layer, pixels, size.width, size.height);
  }
  void present(const std::array<LayerView, 2>& views, const gpu::Grade& grade) override {
    gpu::present(*gpu_, views, grade);
  }

 private:
  std::unique_ptr<::Presenter> gpu_;
};

void set_icon(SDL_Window* window, const shell::WindowIcon& icon) {
  // The length must match exactly, 1024 bytes for 16 by 16; any other icon is skipped and the
  // window keeps the one it has.
  if (icon.width == 0 || icon.height == 0 ||
      icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) {
    return;
  }
  // SDL only reads the pixels while it copies them into the window's icon.
  void* pixels = const_cast<std::uint8_t*>(icon.rgba.data());
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      pixels, static_cast<int>(icon.width), static_cast<int>(icon.height), 32,
      static_cast<int>(icon.width * 4), SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace

struct Loop::Parts {
  bool exit = false;
  std::shared_ptr<bool> redraw = std::make_shared<bool>(false);
  shell::WakeUp wake;
  // Weak, so the loop doesn't keep a window open that its owner has dropped.
  std::weak_ptr<SdlWindow> window;  // the window events belong to
};

Loop::Loop(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

Loop::~Loop() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

ErrorResult<std::shared_ptr<shell::Window>> Loop::create_window(
    const shell::WindowAttributes& attributes) {
  auto handle =
      window::open(attributes.title.c_str(), static_cast<int>(attributes.logical_size.width),
                   static_cast<int>(attributes.logical_size.height));
  if (!handle) return fail(std::move(handle).error());
  if (attributes.icon) set_icon(handle->get(), *attributes.icon);
  auto made = std::make_shared<SdlWindow>(std::move(*handle), parts_->redraw);
  // A later window takes the place of an earlier one here, and events are then measured against
  // the later one.
  parts_->window = made;
  return std::shared_ptr<shell::Window>(made);
}

ErrorResult<std::unique_ptr<shell::Presenter>> Loop::create_presenter(shell::Window& window) {
  // The GPU needs the SDL handle, which only this class of window offers, so any other window is
  // refused.
  auto* sdl = dynamic_cast<SdlWindow*>(&window);
  if (sdl == nullptr) return fail(Error("the window was not made by this loop"));
  auto gpu = gpu::create(sdl->handle(), std::cerr);
  if (!gpu) return fail(std::move(gpu).error());
  return std::unique_ptr<shell::Presenter>(std::make_unique<GpuPresenter>(std::move(*gpu)));
}

void Loop::exit() { parts_->exit = true; }

void Loop::set_wake_up(shell::WakeUp wake) { parts_->wake = wake; }

namespace {

// Waits for the next event until the wake-up; false when none came.
bool wait_event(SDL_Event& e, const shell::WakeUp& wake) {
  // With no wake-up time the wait has no limit, and only an event ends it.
  if (!wake.at) return SDL_WaitEvent(&e) == 1;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*wake.at - std::chrono::steady_clock::now());
  // Rounding up matters: 0.4 ms left becomes 1 ms, where rounding down would give 0 and keep the
  // loop polling until the time came. A time already past only polls.
  if (left.count() <= 0) return SDL_PollEvent(&e) == 1;
  // One wait lasts a second at most, which also keeps the cast to int in range. With 5000 ms left
  // it can return false after 1000, and the loop goes round and waits again.
  return SDL_WaitEventTimeout(&e, static_cast<int>(std::min<std::int64_t>(left.count(), 1000))) ==
         1;
}

window_events::Frame frame_of(const std::weak_ptr<SdlWindow>& held) {
  const auto window = held.lock();
  // Events can still arrive after the window is gone; they get an empty frame.
  if (!window) return {};
  return {window->inner_size(), window->scale_factor()};
}

// The text SDL sends right after the key press that typed it. Only the
// event right behind the press: on a slow frame the queue also holds the
// next keys, and a Shift's press would take the text its letter typed.
std::string typed_after_key(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN) return {};
  SDL_Event next;
  if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 ||
      next.type != SDL_TEXTINPUT) {
    return {};
  }
  // Takes out the text event just peeked at, which is the first in the queue, so it isn't
  // translated a second time as an event of its own.
  SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
  return next.text.text;
}

}  // namespace

ErrorResult<Unit> Loop::run(Handler& handler) {
  // Comes once, before any event is read, so the handler can make its window here.
  handler.resumed(*this);
  while (!parts_->exit) {
    SDL_Event e;
    // A pending redraw must not sleep in the wait, so the queue is only polled then.
    bool got = *parts_->redraw ? SDL_PollEvent(&e) == 1 : wait_event(e, parts_->wake);
    while (got && !parts_->exit) {
      const std::string typed = typed_after_key(e);
      // The frame is looked up anew for each event, as a handler may have changed or dropped the
      // window during the one before.
      for (const auto& event : window_events::translate(e, frame_of(parts_->window), typed)) {
        handler.window_event(*this, event);
      }
      got = SDL_PollEvent(&e) == 1;
    }
    // After exit() the handler gets neither a redraw nor about_to_wait().
    if (parts_->exit) break;
    // The flag is cleared before the handler draws, so a request made while drawing stands for the
    // next turn. That is how an animation keeps going.
    if (*parts_->redraw) {
      *parts_->redraw = false;
      handler.window_event(*this, shell::event::RedrawRequested{});
    }
    handler.about_to_wait(*this);
  }
  return Unit{};
}

ErrorResult<std::unique_ptr<Loop>> create() {
  auto started = window::start_video();
  if (!started) return fail(std::move(started).error());
  return std::make_unique<Loop>(std::make_unique<Loop::Parts>());
}

}  // namespace sdl_loop
