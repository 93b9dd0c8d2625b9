#pragma once
// The player's window: an SDL window that the GPU presenter draws into
// through OpenGL 3.3 core.

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "tqdata/src/error.hpp"

namespace window {

inline constexpr const char* kTitle = "Veltmoorgate";
inline constexpr int kWidth = 1280;  // logical pixels
inline constexpr int kHeight = 800;

// Shared by the application record and the presenter; the last holder
// destroys the window.
using SharedWindow = std::shared_ptr<SDL_Window>;

// Starts SDL's video subsystem; the SDL message is the error.
ErrorResult<Unit> start_video();

// Asks for an OpenGL 3.3 core, double-buffered context with an 8-bit RGB
// back buffer (every frame ends opaque), then makes the window (resizable, high-DPI aware, plus
// `extra_flags` such as SDL_WINDOW_HIDDEN). The SDL message is the error.
ErrorResult<SharedWindow> open(const char* title, int width, int height,
                               std::uint32_t extra_flags = 0);

}  // namespace window
