#include "engine/render/gl_program.h"

#include "engine/core/log.h"
#include "engine/platform/gl_api.h"
#include "engine/render/shader_sources.h"

namespace cs {
namespace {

// Compiles one stage; 0 and `error` set on failure.
GLuint CompileStage(GLenum stage, const std::string& source, std::string& error) {
  const GLuint shader = gl::CreateShader(stage);
  const char* text = source.c_str();
  gl::ShaderSource(shader, 1, &text, nullptr);
  gl::CompileShader(shader);
  GLint ok = 0;
  gl::GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  char buffer[1024] = {};
  gl::GetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
  error = std::string(stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + buffer;
  gl::DeleteShader(shader);
  return 0;
}

GLuint Link(const std::string& vs, const std::string& fs, std::string& error) {
  const GLuint v = CompileStage(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  const GLuint f = CompileStage(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    gl::DeleteShader(v);
    return 0;
  }
  const GLuint program = gl::CreateProgram();
  gl::AttachShader(program, v);
  gl::AttachShader(program, f);
  gl::LinkProgram(program);
  gl::DeleteShader(v);
  gl::DeleteShader(f);
  GLint ok = 0;
  gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return program;
  char buffer[1024] = {};
  gl::GetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
  error = std::string("link: ") + buffer;
  gl::DeleteProgram(program);
  return 0;
}

std::string FirstLine(const std::string& text) {
  const size_t end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

const char* GlslHeader(bool es) {
  return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
              "precision highp sampler2D;\nprecision highp sampler2DShadow;\n"
            : "#version 330 core\n";
}

GlProgram::~GlProgram() {
  Destroy();
}

void GlProgram::Destroy() {
  if (id_ && gl::Loaded()) gl::DeleteProgram(id_);
  id_ = 0;
}

bool GlProgram::Build(std::string_view name, const char* vertex, const char* fragment,
                      std::string_view defines, bool es) {
  Destroy();
  const std::string head = std::string(GlslHeader(es)) + std::string(defines) + "\n";
  std::string error;
  id_ = Link(head + vertex, head + fragment, error);
  if (id_) return true;
  log::Error("SHADER: [{}] does not build ({}); drawn with the magenta fallback", name,
             FirstLine(error));
  std::string fallbackError;
  id_ = Link(head + shaders::kFallbackVertex, head + shaders::kFallbackFragment, fallbackError);
  if (!id_) log::Error("SHADER: [fallback] does not build either ({})", FirstLine(fallbackError));
  return false;
}

int GlProgram::Uniform(const char* name) const {
  return id_ ? gl::GetUniformLocation(id_, name) : -1;
}

}  // namespace cs
