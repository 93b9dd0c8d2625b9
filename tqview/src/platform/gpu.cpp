/*
 * Owns the OpenGL side of the picture, from context to buffer swap. The create function builds a
 * Presenter in steps: context, surface size, one program per look, then sampler and buffers. After
 * that upload_layer fills a slot's texture whenever a picture changes, and present draws the slots
 * that have one, lower index first, so slot 1 lies over slot 0. All of these work on the context
 * that create made current, and share the texture, buffer and size fields of the Presenter.
 */
#include "tqview/src/platform/gpu.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "tqview/src/platform/gpu_program.hpp"

// Copes with a half-built presenter, since create drops one on each failure: no context means
// nothing was made, and names still 0 are skipped. The context must be current for the deletions
// and go last; the window member outlives this body.
Presenter::~Presenter() {
  if (context == nullptr) return;
  SDL_GL_MakeCurrent(window.get(), context);
  for (LayerSlot& slot : slots) {
    if (slot.texture != 0) glDeleteTextures(1, &slot.texture);
    if (slot.uniforms != 0) glDeleteBuffers(1, &slot.uniforms);
  }
  if (sampler != 0) glDeleteSamplers(1, &sampler);
  if (vertex_array != 0) glDeleteVertexArrays(1, &vertex_array);
  for (GLuint program : programs) {
    if (program != 0) glDeleteProgram(program);
  }
  SDL_GL_DeleteContext(context);
}

namespace gpu {

namespace {

std::string gl_string(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text != nullptr ? text : "unknown";
}

// The window's framebuffer is always written without sRGB encoding (the
// first format the presenter looks for); an sRGB-capable one is offered too.
std::string offered_formats() {
  GLint encoding = GL_LINEAR;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                        GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
  return encoding == GL_SRGB ? "Rgba8Unorm, Rgba8UnormSrgb" : "Rgba8Unorm";
}

ErrorResult<Unit> make_context(Presenter& presenter) {
  presenter.context = SDL_GL_CreateContext(presenter.window.get());
  if (presenter.context == nullptr) {
    return fail(Error(SDL_GetError()).context("creating the OpenGL context"));
  }
  if (SDL_GL_MakeCurrent(presenter.window.get(), presenter.context) != 0) {
    return fail(Error(SDL_GetError()).context("making the OpenGL context current"));
  }
  // Checked before any other OpenGL call that needs 3.3; epoxy gives the version as major times
  // ten plus minor, so 3.3 is 33.
  if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
    return fail(Error(
        fmt::format("OpenGL 3.3 core is needed, the context offers {}", gl_string(GL_VERSION))));
  }
  SDL_GL_SetSwapInterval(1);  // the display's pace; ignored where unsupported
  return Unit{};
}

void make_objects(Presenter& presenter) {
  glGenVertexArrays(1, &presenter.vertex_array);
  glGenSamplers(1, &presenter.sampler);
  const GLuint sampler = presenter.sampler;
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // This filter reads mipmap levels, so it works only because upload_layer limits each texture to
  // level 0.
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  for (LayerSlot& slot : presenter.slots) {
    glGenBuffers(1, &slot.uniforms);
    glBindBuffer(GL_UNIFORM_BUFFER, slot.uniforms);
    // Only reserves the storage; draw fills it before each use.
    glBufferData(GL_UNIFORM_BUFFER, kUniformBytes, nullptr, GL_DYNAMIC_DRAW);
  }
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  GLint max_side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_side);
  // A limit of 0 makes upload_refusal turn down every picture.
  presenter.max_texture_size = static_cast<std::uint32_t>(max_side > 0 ? max_side : 0);
}

bool drawn(const LayerSlot& slot, const LayerView& view) {
  return slot.texture != 0 && view.look != kLookHidden;
}

}  // namespace

ErrorResult<std::unique_ptr<Presenter>> create(window::SharedWindow window, std::ostream& log) {
  auto presenter = std::make_unique<Presenter>();
  presenter->window = std::move(window);
  presenter->log = &log;
  // Must come first, as everything below calls OpenGL. Returning early destroys the presenter,
  // which frees whatever was made so far.
  if (auto made = make_context(*presenter); !made) return fail(std::move(made).error());
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(presenter->window.get(), &width, &height);
  // Raised to at least 1, because resize ignores a side of 0.
  resize(*presenter, static_cast<std::uint32_t>(width > 1 ? width : 1),
         static_cast<std::uint32_t>(height > 1 ? height : 1));
  log << fmt::format("gpu: {} ({}), surface {} (offered {})\n", gl_string(GL_RENDERER),
                     "OpenGL " + gl_string(GL_VERSION), "Rgba8Unorm", offered_formats());
  for (std::size_t look = 0; look < presenter->programs.size(); ++look) {
    auto program = build_program(static_cast<int>(look));
    if (!program) return fail(std::move(program).error());
    presenter->programs[look] = *program;
  }
  make_objects(*presenter);
  return presenter;
}

void upload_layer(Presenter& presenter, int layer, std::span<const std::uint8_t> pixels,
                  std::uint32_t width, std::uint32_t height) {
  if (layer != 0 && layer != 1) {
    *presenter.log << fmt::format("skipping upload: no layer {}\n", layer);
    return;
  }
  if (auto refusal = upload_refusal(width, height, pixels.size(), presenter.max_texture_size)) {
    *presenter.log << *refusal << '\n';
    return;
  }
  LayerSlot& slot = presenter.slots[static_cast<std::size_t>(layer)];
  const auto w = static_cast<GLsizei>(width);
  const auto h = static_cast<GLsizei>(height);
  // Storage is made anew only on the first upload or a change of size; a picture of the same size
  // overwrites the old texels in place.
  if (slot.texture == 0 || slot.width != width || slot.height != height) {
    if (slot.texture != 0) glDeleteTextures(1, &slot.texture);
    glGenTextures(1, &slot.texture);
    glBindTexture(GL_TEXTURE_2D, slot.texture);
    // Without this the default limit expects a full mipmap chain, and the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    slot.width = width;
    slot.height = height;
  }
  glBindTexture(GL_TEXTURE_2D, slot.texture);
  // Rows are tightly packed, so unpack settings left by other code must not add padding or a
  // stride.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

void draw(Presenter& presenter, const std::array<LayerView, 2>& views, const Grade& grade) {
  glViewport(0, 0, static_cast<GLsizei>(presenter.width), static_cast<GLsizei>(presenter.height));
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_FRAMEBUFFER_SRGB);
  // Clearing obeys the colour mask and the scissor test, so both are set before glClear.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Each slot has its own buffer, so both blocks can be written before the first triangle is
  // drawn.
  for (std::size_t i = 0; i < presenter.slots.size(); ++i) {
    const LayerSlot& slot = presenter.slots[i];
    if (!drawn(slot, views[i])) continue;
    const UniformBlock block =
        uniform_block(views[i], slot.width, slot.height, grade, presenter.height);
    glBindBuffer(GL_UNIFORM_BUFFER, slot.uniforms);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, kUniformBytes, block.data());
  }
  // Premultiplied alpha over what is below, for colour and alpha alike.
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // The source colour already carries its alpha: 0.25 at alpha 0.5 over 0.6 gives 0.25 + 0.6 × 0.5
  // = 0.55.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The core profile refuses to draw without a bound vertex array, even one with no attributes.
  glBindVertexArray(presenter.vertex_array);
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, presenter.sampler);
  for (std::size_t i = 0; i < presenter.slots.size(); ++i) {
    const LayerSlot& slot = presenter.slots[i];
    if (!drawn(slot, views[i])) continue;
    // Looks above 3 draw as CRT, as the shader's own comparison would.
    glUseProgram(presenter.programs[std::min<std::size_t>(views[i].look, 3)]);
    glBindTexture(GL_TEXTURE_2D, slot.texture);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, slot.uniforms);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
}

void present(Presenter& presenter, const std::array<LayerView, 2>& views, const Grade& grade) {
  // draw writes to whichever framebuffer is bound, so the window's own is bound here.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  draw(presenter, views, grade);
  SDL_GL_SwapWindow(presenter.window.get());
}

// Makes no OpenGL call; the next draw takes the new size for its viewport and uniform blocks.
void resize(Presenter& presenter, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return;
  presenter.width = width;
  presenter.height = height;
}

}  // namespace gpu
