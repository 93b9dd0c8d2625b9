#include "tests/support/gl_harness.hpp"

#include <cstring>

ErrorResult<std::unique_ptr<GlHarness>> GlHarness::open(std::uint32_t width, std::uint32_t height,
                                                        std::ostream& log) {
  if (auto started = window::start_video(); !started) return fail(std::move(started).error());
  std::unique_ptr<GlHarness> harness(new GlHarness());
  auto made = window::open(window::kTitle, static_cast<int>(width), static_cast<int>(height),
                           SDL_WINDOW_HIDDEN);
  if (!made) return fail(std::move(made).error());
  auto presenter = gpu::create(std::move(*made), log);
  if (!presenter) return fail(std::move(presenter).error());
  harness->presenter_ = std::move(*presenter);
  return harness;
}

GlHarness::~GlHarness() {
  if (presenter_ != nullptr) {
    if (colour_ != 0) glDeleteRenderbuffers(1, &colour_);
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    presenter_.reset();
  }
  // SDL video stays up: closing the display unloads the OpenGL driver,
  // whose leftovers could then not be told apart from the program's own.
}

void GlHarness::make_target(std::uint32_t width, std::uint32_t height) {
  if (framebuffer_ != 0 && width == width_ && height == height_) return;
  // A fresh framebuffer for every size: re-sizing an attached renderbuffer
  // is not reliable on every driver.
  if (framebuffer_ != 0) {
    glDeleteRenderbuffers(1, &colour_);
    glDeleteFramebuffers(1, &framebuffer_);
  }
  glGenFramebuffers(1, &framebuffer_);
  glGenRenderbuffers(1, &colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height));
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  width_ = width;
  height_ = height;
}

void GlHarness::draw(std::uint32_t width, std::uint32_t height,
                     const std::array<LayerView, 2>& views, const gpu::Grade& grade) {
  make_target(width, height);
  gpu::resize(*presenter_, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  gpu::draw(*presenter_, views, grade);
  glFinish();
}

std::vector<std::uint8_t> GlHarness::read_pixels() const {
  const std::size_t row = std::size_t{width_} * 4;
  std::vector<std::uint8_t> bottom_up(row * height_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_RGBA,
               GL_UNSIGNED_BYTE, bottom_up.data());
  // OpenGL counts rows from the bottom; the layers count them from the top.
  std::vector<std::uint8_t> top_down(bottom_up.size());
  for (std::size_t y = 0; y < height_; ++y) {
    std::memcpy(&top_down[y * row], &bottom_up[(height_ - 1 - y) * row], row);
  }
  return top_down;
}
