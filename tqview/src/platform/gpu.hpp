#pragma once
// The GPU presenter: keeps one texture per software layer (0 the world, 1
// the overlay) and, every frame, draws both over the window with one
// full-screen triangle each through the presenter shader, blending
// premultiplied alpha over black. Scaling, the sub-pixel scroll and every
// colour effect happen here, so the layers stay at their own resolution.
//
// OpenGL 3.3 core through SDL and libepoxy. The window's framebuffer is used
// without sRGB encoding, so it stores what the shader writes (an 8-bit unorm
// surface) and the layer textures are plain RGBA8.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>

#include "tqdata/src/error.hpp"
#include "tqview/src/platform/gl_window.hpp"
#include "tqview/src/platform/gpu_frame.hpp"

struct LayerSlot {
  GLuint texture = 0;  // 0 until the first upload
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  GLuint uniforms = 0;  // the slot's 96-byte uniform buffer, made at set-up
};

struct Presenter {
  window::SharedWindow window;
  SDL_GLContext context = nullptr;
  std::uint32_t width = 1;  // the surface (drawable) size in pixels
  std::uint32_t height = 1;
  std::array<GLuint, 4> programs{};  // one per look, 0 to 3
  GLuint vertex_array = 0;           // empty: the triangle comes from the vertex number
  GLuint sampler = 0;
  std::array<LayerSlot, 2> slots;
  std::uint32_t max_texture_size = 0;
  std::ostream* log = nullptr;  // where refused uploads are reported

  Presenter() = default;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;
  ~Presenter();
};

namespace gpu {

// Makes the OpenGL context on the window (made by window::open), the shader
// program, the sampler and both slots' uniform buffers, and prints one line
// naming the renderer to `log`. A context below OpenGL 3.3 core, or any
// other failure, is the error.
ErrorResult<std::unique_ptr<Presenter>> create(window::SharedWindow window, std::ostream& log);

// Replaces layer n's picture with tightly packed RGBA8 rows, top row first
// (premultiplied alpha). An empty, oversized or wrongly sized picture is
// reported to the log and ignored: the slot keeps its old picture.
void upload_layer(Presenter& presenter, int layer, std::span<const std::uint8_t> pixels,
                  std::uint32_t width, std::uint32_t height);

// Draws the frame into the framebuffer bound now, of the surface's size:
// cleared to opaque black, then each slot that has a picture and whose
// view's look is not 255.
void draw(Presenter& presenter, const std::array<LayerView, 2>& views, const Grade& grade);

// Draws the frame into the window and shows it.
void present(Presenter& presenter, const std::array<LayerView, 2>& views, const Grade& grade);

// The window's drawable changed size; sides of 0 are ignored.
void resize(Presenter& presenter, std::uint32_t width, std::uint32_t height);

}  // namespace gpu
