#pragma once
// The SDL implementation of the shell's windowing interfaces: the event
// loop, its windows (OpenGL windows of gl_window) and the GPU presenter over
// them. The loop runs on the main thread until a handler asks it to exit.

#include <memory>

#include "tqdata/src/error.hpp"
#include "tqview/src/platform/shell.hpp"
#include "tqview/src/platform/window_events.hpp"

namespace sdl_loop {

// The calls the loop makes, on the main thread.
class Handler {
 public:
  virtual ~Handler() = default;
  virtual void resumed(shell::EventLoop& loop) = 0;
  virtual void window_event(shell::EventLoop& loop, const shell::WindowEvent& event) = 0;
  virtual void about_to_wait(shell::EventLoop& loop) = 0;
};

// The loop and its windows. Made by create(); dropping it closes every window
// it made and SDL's video.
class Loop final : public shell::EventLoop {
 public:
  struct Parts;
  explicit Loop(std::unique_ptr<Parts> parts);
  ~Loop() override;
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  ErrorResult<std::shared_ptr<shell::Window>> create_window(
      const shell::WindowAttributes& attributes) override;
  ErrorResult<std::unique_ptr<shell::Presenter>> create_presenter(shell::Window& window) override;
  void exit() override;
  void set_wake_up(shell::WakeUp wake) override;

  // Runs until a handler calls exit(); SDL's own failures are the error.
  ErrorResult<Unit> run(Handler& handler);

 private:
  std::unique_ptr<Parts> parts_;
};

// Starts SDL's video; SDL's message is the error.
ErrorResult<std::unique_ptr<Loop>> create();

}  // namespace sdl_loop
