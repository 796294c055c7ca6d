#pragma once
// A linked GL shader program, built from the sources of shader_sources.h.
//
// - Build prepends the version line of the context (desktop 3.3 core or ES 3.0) and the
//   variant's #defines. A failure logs one error line naming the shader and the compiler's
//   first message, and the program then falls back to the magenta shader.
// - With a cache folder set (SetProgramCacheDir) and a driver that hands out program binaries
//   (GL_ARB_get_program_binary, GL 4.1, ES 3.0), a built program is kept there as the driver's
//   binary, keyed by the driver's vendor, renderer and version and by the full sources, and
//   the next start links it without compiling. A missing, stale, damaged or refused binary is
//   ignored and rewritten after a build from source; nothing is logged either way.
// - Needs a current context with gl::Load done. Destroy before the context goes.

#include <cstdint>
#include <string>
#include <string_view>

namespace cs {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  /// True when the program built as asked; false when it stands in as the fallback (or
  /// nothing at all built, then `id()` is 0).
  bool Build(std::string_view name, const char* vertex, const char* fragment,
             std::string_view defines, bool es);
  void Destroy();

  uint32_t id() const { return id_; }
  bool valid() const { return id_ != 0; }
  /// Location of a uniform, -1 when the program has none of that name (GL ignores -1).
  int Uniform(const char* name) const;

 private:
  uint32_t id_ = 0;
};

/// Folder for the programs' binaries ("" = none, the default); created when first written. The
/// program sets it under its data directory before the renderer builds its shaders.
void SetProgramCacheDir(std::string dir);

/// "#version 330 core" or the ES 3.0 header with the precisions ES needs.
const char* GlslHeader(bool es);

}  // namespace cs
