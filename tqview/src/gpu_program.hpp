#pragma once
// Building the presenter's shader program on the current OpenGL context.

#include <epoxy/gl.h>

#include "tqdata/src/error.hpp"

namespace gpu {

// Compiles and links the presenter's two stages; binds its uniform block to
// buffer binding 0 and its layer sampler to texture unit 0. The driver's log
// is the cause of a failure.
ErrorResult<GLuint> build_program();

}  // namespace gpu
