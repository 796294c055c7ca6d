#include "engine/render/gl_program.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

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

std::string gCacheDir;  // "" = no program cache

// Clears what a probe of the driver flagged, so that no later check mistakes it for its own
// (bounded: a lost context reports its error for ever).
void ClearGlErrors() {
  for (int i = 0; i < 8 && gl::GetError() != GL_NO_ERROR; ++i) {
  }
}

// GL_ARB_get_program_binary (or GL 4.1, or ES 3.0) with at least one binary format.
bool BinariesOffered() {
  if (!gl::GetProgramBinary || !gl::ProgramBinary || !gl::ProgramParameteri) return false;
  GLint formats = 0;
  gl::GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  ClearGlErrors();  // a context without the extension flags the query
  return formats > 0;
}

uint64_t Fnv1a(uint64_t hash, std::string_view text) {
  for (const char c : text) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001b3ull;
  }
  return hash * 0x100000001b3ull;  // the terminator: "ab"+"c" and "a"+"bc" differ
}

std::string_view GlText(GLenum name) {
  const GLubyte* text = gl::GetString(name);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// A binary is only good for the driver that made it and the sources it was built from.
uint64_t CacheKey(const std::string& vs, const std::string& fs) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION})
    h = Fnv1a(h, GlText(name));
  return Fnv1a(Fnv1a(h, vs), fs);
}

// File layout: this header, then `length` bytes of the driver's binary.
struct CacheHeader {
  char magic[8] = {'C', 'S', 'P', 'R', 'O', 'G', '1', '\0'};
  uint64_t key = 0;
  uint64_t checksum = 0;  // of the binary, so that a torn or damaged file is not handed to GL
  uint32_t format = 0;
  uint32_t length = 0;
};

std::filesystem::path CachePath(std::string_view name) {
  std::string file(name);
  for (char& c : file)
    if (c == '/' || c == '\\') c = '_';
  return std::filesystem::path(gCacheDir) / (file + ".bin");
}

// The program linked from the cached binary, or 0 when there is none that fits (missing, stale,
// damaged, or refused by the driver).
GLuint LoadCached(const std::filesystem::path& path, uint64_t key) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  CacheHeader header;
  const CacheHeader expected;
  std::vector<char> binary;
  bool ok = std::fread(&header, sizeof header, 1, f) == 1 &&
            std::memcmp(header.magic, expected.magic, sizeof header.magic) == 0 &&
            header.key == key && header.length > 0 && header.length < (64u << 20);
  if (ok) {
    binary.resize(header.length);
    ok = std::fread(binary.data(), 1, binary.size(), f) == binary.size() && std::fgetc(f) == EOF &&
         Fnv1a(0xcbf29ce484222325ull, {binary.data(), binary.size()}) == header.checksum;
  }
  std::fclose(f);
  if (!ok) return 0;
  const GLuint program = gl::CreateProgram();
  gl::ProgramBinary(program, header.format, binary.data(), static_cast<GLsizei>(binary.size()));
  GLint linked = 0;
  gl::GetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked) return program;
  // A driver update can refuse old binaries (and flag the format): built again by the caller.
  gl::DeleteProgram(program);
  ClearGlErrors();
  return 0;
}

// Best effort: a cache that cannot be written only costs the next start its compile. Written
// to a temporary file and renamed, so that a crash midway never leaves a torn binary in place.
void StoreCached(const std::filesystem::path& path, uint64_t key, GLuint program) {
  GLint length = 0;
  gl::GetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::vector<char> binary(static_cast<size_t>(length));
  CacheHeader header;
  GLenum format = 0;
  gl::GetProgramBinary(program, length, nullptr, &format, binary.data());
  header.key = key;
  header.format = format;
  header.length = static_cast<uint32_t>(length);
  header.checksum = Fnv1a(0xcbf29ce484222325ull, {binary.data(), binary.size()});
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  const std::filesystem::path temp = path.string() + ".tmp" + std::to_string(::getpid());
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return;
  const bool written = std::fwrite(&header, sizeof header, 1, f) == 1 &&
                       std::fwrite(binary.data(), 1, binary.size(), f) == binary.size();
  if (std::fclose(f) == 0 && written) {
    std::filesystem::rename(temp, path, ec);
    if (!ec) return;
  }
  std::filesystem::remove(temp, ec);
}

GLuint Link(const std::string& vs, const std::string& fs, std::string& error,
            bool retrievable = false) {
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
  if (retrievable) gl::ProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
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

void SetProgramCacheDir(std::string dir) {
  gCacheDir = std::move(dir);
}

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
  const std::string vs = head + vertex, fs = head + fragment;
  const bool cached = !gCacheDir.empty() && BinariesOffered();
  const uint64_t key = cached ? CacheKey(vs, fs) : 0;
  if (cached && (id_ = LoadCached(CachePath(name), key))) return true;
  std::string error;
  id_ = Link(vs, fs, error, cached);
  if (id_ && cached) StoreCached(CachePath(name), key, id_);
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
