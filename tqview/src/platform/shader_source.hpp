#pragma once
// The presenter's GLSL sources, carried inside the program.

namespace gpu {

extern const char* const kVertexSource;
extern const char* const kFragmentSource;

}  // namespace gpu
