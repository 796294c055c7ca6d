/*
 * Defines the table's pointers as null and later fills them by expanding the same two lists, so a
 * new list entry needs no change here.
 */
#include "engine/platform/gl_api.h"

namespace cs::gl {

#define CS_GL_DEFINE(type, name) type name = nullptr;
CS_GL_FUNCTIONS(CS_GL_DEFINE)
CS_GL_OPTIONAL_FUNCTIONS(CS_GL_DEFINE)
#undef CS_GL_DEFINE

namespace {
bool gLoaded = false;
}

bool Load(void* (*getProc)(const char* name), std::string& missing) {
  // Cleared first, so a failed reload leaves Loaded() false although some pointers were already
  // replaced.
  gLoaded = false;
// The return leaves Load itself: if glGetError is missing, GetError is null and later entries keep
// their old values.
#define CS_GL_LOAD(type, name)                        \
  name = reinterpret_cast<type>(getProc("gl" #name)); \
  if (!name) {                                        \
    missing = "gl" #name;                             \
    return false;                                     \
  }
  CS_GL_FUNCTIONS(CS_GL_LOAD)
#undef CS_GL_LOAD
#define CS_GL_LOAD_OPTIONAL(type, name) name = reinterpret_cast<type>(getProc("gl" #name));
  CS_GL_OPTIONAL_FUNCTIONS(CS_GL_LOAD_OPTIONAL)
#undef CS_GL_LOAD_OPTIONAL
  gLoaded = true;
  return true;
}

bool Loaded() {
  return gLoaded;
}

}  // namespace cs::gl
