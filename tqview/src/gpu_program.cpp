/*
 * Compiles the vertex and fragment shaders, links them into one program and fixes its bindings
 * once, so later drawing needn't look them up. Each failing step copies the driver's log into an
 * error and deletes the objects made so far. On success the caller owns the returned program.
 */
#include "tqview/src/gpu_program.hpp"

#include <fmt/format.h>

#include <string>

#include "tqview/src/shader_source.hpp"

namespace gpu {

namespace {

// The driver's log of a shader or a program, without its trailing newline.
std::string info_log(GLuint object, PFNGLGETSHADERIVPROC get_iv,
                     PFNGLGETSHADERINFOLOGPROC get_log) {
  // OpenGL counts the terminating null in this length, so the trimming below removes it along with
  // newlines. The length stays 0 when there is no log.
  GLint length = 0;
  get_iv(object, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) get_log(object, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

ErrorResult<GLuint> compile(GLenum stage, const char* source, const char* name) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    // The log belongs to the shader, so it must be read before the shader is deleted.
    Error error(info_log(shader, glGetShaderiv, glGetShaderInfoLog));
    glDeleteShader(shader);
    return fail(std::move(error).context(fmt::format("compiling the {} shader", name)));
  }
  return shader;
}

}  // namespace

ErrorResult<GLuint> build_program() {
  auto vertex = compile(GL_VERTEX_SHADER, kVertexSource, "vertex");
  if (!vertex) return fail(std::move(vertex).error());
  auto fragment = compile(GL_FRAGMENT_SHADER, kFragmentSource, "fragment");
  if (!fragment) {
    // The vertex shader is already compiled by now and would leak.
    glDeleteShader(*vertex);
    return fail(std::move(fragment).error());
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, *vertex);
  glAttachShader(program, *fragment);
  glLinkProgram(program);
  // An attached shader is only marked for deletion and goes away with the program, so this is
  // right whether or not the link succeeded.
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
  glUniformBlockBinding(program, block, 0);
  glUseProgram(program);
  // `glUniform1i` sets the value on the program in use, hence the switch before it and the reset
  // after. If the linker dropped `layer`, its location is -1 and the call does nothing.
  glUniform1i(glGetUniformLocation(program, "layer"), 0);
  glUseProgram(0);
  return program;
}

}  // namespace gpu
