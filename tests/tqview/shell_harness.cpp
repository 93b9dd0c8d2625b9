/*
 * Gives the fake loop its answers and starts the rig, whose constructor resumes the app at once,
 * so tests begin with that call already made.
 */
#include "tests/tqview/shell_harness.hpp"

namespace support {

ErrorResult<std::shared_ptr<shell::Window>> FakeLoop::create_window(
    const shell::WindowAttributes& attributes) {
  // Recorded before the failure check, so a refused attempt is counted too.
  windows_made.push_back(attributes);
  if (window_failure) return fail(Error(*window_failure));
  return std::shared_ptr<shell::Window>(window);
}

ErrorResult<std::unique_ptr<shell::Presenter>> FakeLoop::create_presenter(shell::Window&) {
  ++presenters_made;
  if (presenter_failure) return fail(Error(*presenter_failure));
  return std::unique_ptr<shell::Presenter>(std::make_unique<RecordingPresenter>(presenter_log));
}

ShellRig::ShellRig() {
  a.services.clock = clock;
  a.frame.next_redraw = clock->now();
  app::resumed(a, loop);
}

void ShellRig::key(app::KeyCode key, bool pressed, bool repeat) {
  send(shell::event::Key{key, pressed, repeat, {}});
}

}  // namespace support
