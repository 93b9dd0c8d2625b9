/*
 * Starts SDL's video and makes the window that the OpenGL context is later created on. The caller
 * runs start_video first, then open, whose result goes to gpu::create. Both turn SDL's message
 * into an error instead of throwing.
 */
#include "tqview/src/platform/gl_window.hpp"

#include <string>

namespace window {

ErrorResult<Unit> start_video() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return fail(Error(SDL_GetError()).context("starting SDL video"));
  }
  return Unit{};
}

ErrorResult<SharedWindow> open(const char* title, int width, int height,
                               std::uint32_t extra_flags) {
  // SDL keeps these attributes globally and reads them when the window and its context are made,
  // so they must be set before SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  const std::uint32_t flags =
      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | extra_flags;
  SDL_Window* made =
      SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (made == nullptr) return fail(Error(SDL_GetError()).context("creating the window"));
  return SharedWindow(made, SDL_DestroyWindow);
}

}  // namespace window
