#pragma once
// The presenter on a hidden window, drawing into an offscreen framebuffer
// whose pixels can be read back: for tests, benchmarks and screenshots.

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "tqdata/src/error.hpp"
#include "tqview/src/platform/gpu.hpp"

class GlHarness {
 public:
  // Starts SDL video, opens a hidden window of width × height and builds the
  // presenter on it; the presenter's lines go to `log`.
  static ErrorResult<std::unique_ptr<GlHarness>> open(std::uint32_t width, std::uint32_t height,
                                                      std::ostream& log);
  ~GlHarness();

  Presenter& presenter() { return *presenter_; }

  // Sets the surface to width × height and draws one frame into the
  // offscreen framebuffer; waits until the GPU is done.
  void draw(std::uint32_t width, std::uint32_t height, const std::array<LayerView, 2>& views,
            const gpu::Grade& grade);
  // The last frame drawn: RGBA8 rows, top row first.
  std::vector<std::uint8_t> read_pixels() const;

 private:
  GlHarness() = default;
  void make_target(std::uint32_t width, std::uint32_t height);

  std::unique_ptr<Presenter> presenter_;
  GLuint framebuffer_ = 0;
  GLuint colour_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};
