#pragma once
// Materials: how a surface is shaded. Each is a JSON file under the content folder's
// materials/ directory, named by its file name without ".json":
//
//   {"version": 1, "color": [1, 0.4, 0.2, 1], "texture": "crate.png", "shading": "lit",
//    "transparent": false, "blend": "alpha", "doubleSided": false, "castShadows": true}
//
// - Every key but "version" may be left out: white, no texture, lit, opaque, back faces culled.
// - "shading": "lit" is a soft two-tone look under the scene's light with shadows; "unlit" is the
//   colour as it is.
// - "transparent": true draws after the opaque scene, sorted back to front, blended by "blend"
//   ("alpha" or "additive"); transparent surfaces cast no shadow.
// - Textures are files under textures/ ("crate.png"), read once, shared by every material.
// - A missing or broken material or texture logs one error line naming it and the file, then
//   stands in as the magenta checker, so the mistake shows on screen; it is reported once.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/asset/image.h"
#include "engine/core/math.h"
#include "engine/core/same_text.h"

namespace cs {

enum class Shading : uint8_t { kLit, kUnlit };
enum class BlendMode : uint8_t { kOpaque, kAlpha, kAdditive };

struct Material {
  std::string name;
  Color color;
  const Image* texture = nullptr;  ///< owned by the library; nullptr = plain colour
  Shading shading = Shading::kLit;
  BlendMode blend = BlendMode::kOpaque;
  bool doubleSided = false;
  bool castShadows = true;
  uint32_t id = 0;  ///< distinct per material of one library; sorts draws to share state

  bool transparent() const { return blend != BlendMode::kOpaque; }
};

class MaterialLibrary {
 public:
  /// Materials are read from `contentDir`/materials, textures from `contentDir`/textures.
  explicit MaterialLibrary(std::string contentDir);
  ~MaterialLibrary();
  MaterialLibrary(const MaterialLibrary&) = delete;
  MaterialLibrary& operator=(const MaterialLibrary&) = delete;

  /// The material of that name, loaded on first use; "" is the default lit white material.
  /// Never null: a missing one is the magenta fallback (reported once).
  const Material& Get(std::string_view name);
  /// The texture of that file name under textures/, loaded on first use; the magenta checker
  /// when it cannot be read (reported once).
  const Image& GetTexture(std::string_view name);

  /// A material made in code (tests, tools, effects built at run time). One of the same name is
  /// overwritten in place (references to it stay valid). Its texture must outlive the library.
  const Material& Add(Material material);

  const Material& defaultMaterial() const { return *default_; }

  /// Distinct for every library the process makes (a new one may reuse a gone one's address).
  uint64_t serial() const { return serial_; }

 private:
  const Material& Load(std::string_view name);
  const Material& Fallback(std::string_view name, const std::string& problem);

  std::string contentDir_;
  std::map<std::string, std::unique_ptr<Material>, std::less<>> materials_;
  std::map<std::string, std::unique_ptr<Image>, std::less<>> textures_;
  std::unique_ptr<Material> default_;
  Image missingTexture_;
  uint32_t nextId_ = 1;
  uint64_t serial_ = 0;
};

/// A material name resolved once: Resolve looks the name up again only when it or the library
/// changes, so a renderer that draws every frame pays one short comparison for it. What it
/// hands out stays valid while its library lives: a library never drops a material, and Add
/// overwrites one in place (a changed colour or texture shows at once).
class ResolvedMaterial {
 public:
  const Material& Resolve(MaterialLibrary& library, const std::string& name) {
    if (material_ && serial_ == library.serial() && SameText(name, name_)) return *material_;
    return Rebind(library, name);
  }

 private:
  const Material& Rebind(MaterialLibrary& library, const std::string& name);

  const Material* material_ = nullptr;
  uint64_t serial_ = 0;
  std::string name_;
};

}  // namespace cs
