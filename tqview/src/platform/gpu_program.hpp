#pragma once
// Building the presenter's shader program on the current OpenGL context.

#include <epoxy/gl.h>

#include "tqdata/src/error.hpp"

namespace gpu {

// Compiles and links the presenter's two stages for one look (0 to 3; the
// fragment stage is built with LOOK defined as it); binds the uniform block
// to buffer binding 0 and the layer sampler to texture unit 0. The driver's
// log is the cause of a failure.
ErrorResult<GLuint> build_program(int look);

}  // namespace gpu
