/*
 * Turns the shader sources into a linked program for one look. build_program compiles the vertex
 * stage unchanged and the fragment stage with LOOK defined, links them and fixes the bindings that
 * draw relies on. Each failure path deletes the objects made so far, so the caller owns something
 * only on success. A context must be current throughout.
 */
#include "tqview/src/platform/gpu_program.hpp"

#include <fmt/format.h>

#include <array>
#include <string>
#include <string_view>

#include "tqview/src/platform/shader_source.hpp"

namespace gpu {

namespace {

// The driver's log of a shader or a program, without its trailing newline.
std::string info_log(GLuint object, PFNGLGETSHADERIVPROC get_iv,
                     PFNGLGETSHADERINFOLOGPROC get_log) {
  // The reported length counts the closing null, which the loop below strips with the newlines.
  GLint length = 0;
  get_iv(object, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) get_log(object, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

// Compiles `source` with `defines` put right after its first line (the
// version line, which must come first).
ErrorResult<GLuint> compile(GLenum stage, std::string_view source, const std::string& defines,
                            const char* name) {
  // With no newline, find gives npos and adding 1 wraps to 0, so the defines would come before the
  // whole source.
  const std::size_t first_line = source.find('\n') + 1;
  const std::array<const GLchar*, 3> parts{source.data(), defines.data(),
                                           source.data() + first_line};
  // Explicit lengths are needed because a string_view need not end in a null; an empty `defines`
  // adds nothing.
  const std::array<GLint, 3> lengths{static_cast<GLint>(first_line),
                                     static_cast<GLint>(defines.size()),
                                     static_cast<GLint>(source.size() - first_line)};
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 3, parts.data(), lengths.data());
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    Error error(info_log(shader, glGetShaderiv, glGetShaderInfoLog));
    glDeleteShader(shader);
    return fail(std::move(error).context(fmt::format("compiling the {} shader", name)));
  }
  return shader;
}

}  // namespace

ErrorResult<GLuint> build_program(int look) {
  auto vertex = compile(GL_VERTEX_SHADER, kVertexSource, "", "vertex");
  if (!vertex) return fail(std::move(vertex).error());
  auto fragment = compile(GL_FRAGMENT_SHADER, kFragmentSource,
                          fmt::format("#define LOOK {}\n", look), "fragment");
  if (!fragment) {
    glDeleteShader(*vertex);
    return fail(std::move(fragment).error());
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, *vertex);
  glAttachShader(program, *fragment);
  glLinkProgram(program);
  // The shaders are still attached, so OpenGL only marks them and frees them when the program is
  // deleted.
  glDeleteShader(*vertex);
  glDeleteShader(*fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    Error error(info_log(program, glGetProgramiv, glGetProgramInfoLog));
    glDeleteProgram(program);
    return fail(std::move(error).context("linking the presenter shader"));
  }
  const GLuint block = glGetUniformBlockIndex(program, "U");
  if (block == GL_INVALID_INDEX) {
    glDeleteProgram(program);
    return fail(Error("the presenter shader has no uniform block U"));
  }
  // Binding 0 is where draw attaches each slot's uniform buffer.
  glUniformBlockBinding(program, block, 0);
  // glUniform1i writes to the program in use, so it is made current for the call and released
  // afterwards.
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "layer"), 0);
  glUseProgram(0);
  return program;
}

}  // namespace gpu
