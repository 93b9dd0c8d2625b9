#pragma once
// A presenter on a hidden window per test, with helpers that upload
// synthetic layers, draw a frame and compare its pixels with the C++
// reference of the shader. Without an OpenGL 3.3 context every test fails
// and says why.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "tests/support/gl_harness.hpp"
#include "tests/tqview/shade_reference.hpp"

using Rgba = std::array<std::uint8_t, 4>;

// A picture of width × height whose pixel (x, y) is paint(x, y).
reference::Picture make_picture(std::uint32_t width, std::uint32_t height,
                                const std::function<Rgba(std::uint32_t, std::uint32_t)>& paint);
// Opaque pixels of a few well-separated colours, from a fixed seed.
reference::Picture patchwork(std::uint32_t width, std::uint32_t height, std::uint32_t seed);

struct Pixel {
  std::uint32_t x;
  std::uint32_t y;
};

class PresenterTest : public testing::Test {
 protected:
  void SetUp() override;

  void upload(int layer, const reference::Picture& picture);
  // Draws a frame of width × height; the pixels, rows top first.
  std::vector<std::uint8_t> render(std::uint32_t width, std::uint32_t height,
                                   const std::array<LayerView, 2>& views,
                                   const gpu::Grade& grade = {});
  // Draws the frame, then checks each pixel (all of them when `pixels` is
  // empty) against the reference within `tolerance` / 255 per channel.
  void expect_reference(std::uint32_t width, std::uint32_t height,
                        const std::array<LayerView, 2>& views, const gpu::Grade& grade,
                        int tolerance, const std::vector<Pixel>& pixels = {});

  Rgba pixel_at(const std::vector<std::uint8_t>& frame, std::uint32_t width, std::uint32_t x,
                std::uint32_t y) const;

  std::ostringstream log_;
  std::unique_ptr<GlHarness> harness_;
  std::array<const reference::Picture*, 2> uploaded_{nullptr, nullptr};
  std::array<reference::Picture, 2> pictures_;
};
