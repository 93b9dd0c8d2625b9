// The SDL event loop over SDL's own queue, with no window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/scoped_env.hpp"
#include "tqview/src/platform/sdl_loop.hpp"

namespace {

namespace ev = shell::event;

struct KeyRecorder : sdl_loop::Handler {
  std::vector<ev::Key> keys;
  void resumed(shell::EventLoop&) override {}
  void window_event(shell::EventLoop&, const shell::WindowEvent& event) override {
    if (const auto* key = std::get_if<ev::Key>(&event)) keys.push_back(*key);
  }
  void about_to_wait(shell::EventLoop& loop) override { loop.exit(); }
};

void push_key(std::uint32_t type, SDL_Scancode code, std::uint16_t mod) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

void push_text(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, text, sizeof e.text.text - 1);
  SDL_PushEvent(&e);
}

// A busy player reads a capital's Shift, its letter and the letter's text
// in one go: the text goes with the letter's press, not the Shift's.
TEST(SdlLoop, ATypedCapitalGoesWithItsLetterNotWithTheShiftBeforeIt) {
  support::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  auto loop = sdl_loop::create();
  ASSERT_TRUE(loop) << loop.error().to_string();
  push_key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_C, KMOD_LSHIFT);
  push_text("C");
  push_key(SDL_KEYDOWN, SDL_SCANCODE_H, KMOD_NONE);
  push_text("h");
  KeyRecorder recorder;
  ASSERT_TRUE((*loop)->run(recorder));
  ASSERT_EQ(recorder.keys.size(), 3u);
  EXPECT_EQ(recorder.keys[0].text, "");
  EXPECT_EQ(recorder.keys[1].text, "C");
  EXPECT_EQ(recorder.keys[2].text, "h");
}

}  // namespace
