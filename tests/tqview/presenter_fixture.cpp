/*
 * Gives the presenter's tests a hidden OpenGL window and checks drawn frames against a C++ version
 * of the shader. An uploaded picture goes to the presenter and is also kept here, so the reference
 * computes from the same pixels. A frame is drawn, read back as bytes and compared channel by
 * channel. Upload before comparing, since the reference reads what was kept.
 */
#include "tests/tqview/presenter_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Calls paint once per pixel, left to right and from the top row down. patchwork depends on that
// order, as its generator advances with each call.
reference::Picture make_picture(std::uint32_t width, std::uint32_t height,
                                const std::function<Rgba(std::uint32_t, std::uint32_t)>& paint) {
  reference::Picture picture{width, height, {}};
  picture.rgba.reserve(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const Rgba c = paint(x, y);
      picture.rgba.insert(picture.rgba.end(), c.begin(), c.end());
    }
  }
  return picture;
}

reference::Picture patchwork(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  static constexpr std::array<Rgba, 6> kColours{{{20, 20, 30, 255},
                                                 {230, 200, 40, 255},
                                                 {40, 120, 220, 255},
                                                 {200, 40, 40, 255},
                                                 {250, 250, 250, 255},
                                                 {60, 170, 80, 255}}};
  std::uint32_t state = seed;
  return make_picture(width, height, [&](std::uint32_t, std::uint32_t) {
    // Unsigned arithmetic wraps at 32 bits, so a seed gives the same picture everywhere. Seed 1
    // leads to 1015568748, whose top byte is 60; 60 % 6 picks colour 0.
    state = state * 1664525u + 1013904223u;
    return kColours[(state >> 24) % kColours.size()];
  });
}

void PresenterTest::SetUp() {
  const char* display = std::getenv("DISPLAY");
  auto opened = GlHarness::open(64, 64, log_);
  // A failure here keeps GoogleTest from running the test body, so tests may use harness_
  // unchecked.
  ASSERT_TRUE(opened) << "no OpenGL 3.3 core context on DISPLAY="
                      << (display != nullptr ? display : "(unset)") << ": "
                      << opened.error().to_string();
  harness_ = std::move(*opened);
  // Drops the messages from opening, so a test can compare the whole log with its own.
  log_.str("");
}

void PresenterTest::upload(int layer, const reference::Picture& picture) {
  const auto slot = static_cast<std::size_t>(layer);
  // Copied because callers pass temporaries, while uploaded_ keeps a pointer. The copy is kept
  // even if the presenter refuses the upload.
  pictures_[slot] = picture;
  uploaded_[slot] = &pictures_[slot];
  gpu::upload_layer(harness_->presenter(), layer, picture.rgba, picture.width, picture.height);
}

std::vector<std::uint8_t> PresenterTest::render(std::uint32_t width, std::uint32_t height,
                                                const std::array<LayerView, 2>& views,
                                                const gpu::Grade& grade) {
  harness_->draw(width, height, views, grade);
  return harness_->read_pixels();
}

Rgba PresenterTest::pixel_at(const std::vector<std::uint8_t>& frame, std::uint32_t width,
                             std::uint32_t x, std::uint32_t y) const {
  // The width must be the frame's own: in a frame 4 wide, pixel (1, 2) starts at byte 36.
  const std::size_t at = (std::size_t{y} * width + x) * 4;
  return {frame[at], frame[at + 1], frame[at + 2], frame[at + 3]};
}

void PresenterTest::expect_reference(std::uint32_t width, std::uint32_t height,
                                     const std::array<LayerView, 2>& views, const gpu::Grade& grade,
                                     int tolerance, const std::vector<Pixel>& pixels) {
  const auto frame = render(width, height, views, grade);
  std::vector<Pixel> chosen = pixels;
  if (chosen.empty()) {
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) chosen.push_back({x, y});
    }
  }
  int failures = 0;
  for (const Pixel& p : chosen) {
    const Rgba got = pixel_at(frame, width, p.x, p.y);
    const auto want = reference::compose(uploaded_, views, grade, height, p.x, p.y);
    for (std::size_t ch = 0; ch < 4; ++ch) {
      const int expected = static_cast<int>(std::lround(want[ch] * 255));
      // Counts every channel that is off but reports only the first eight.
      if (std::abs(got[ch] - expected) > tolerance && ++failures <= 8) {
        ADD_FAILURE() << "pixel (" << p.x << ", " << p.y << ") channel " << ch << ": got "
                      << int{got[ch]} << ", reference " << want[ch] * 255;
      }
    }
  }
  EXPECT_EQ(failures, 0) << "channels off by more than " << tolerance << "/255";
}
