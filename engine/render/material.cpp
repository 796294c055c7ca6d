/*
 * Loads materials and textures by name on first use and keeps them for the life of the library.
 * Get looks in the cache and otherwise runs Load, which reads and checks the JSON, fetches the
 * texture and passes the result to Add. A failed load goes through Fallback, which ends in Add as
 * well, so a bad name is cached like a good one and its file is not read again. Materials and
 * textures sit behind unique_ptrs that are not erased, so references stay valid while the maps
 * grow.
 */
#include "engine/render/material.h"

#include <atomic>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/asset/image_file.h"
#include "engine/core/field_json.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"

namespace cs {
namespace {

using nlohmann::json;

// With three numbers alpha keeps its starting 1. `out` is written only once every element has
// converted, so a failed read leaves it alone.
bool ReadColor(const json& j, Color& out) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!JsonToFloat(j[i], c[i])) return false;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

// Fills `m` from a material file's JSON. Returns "" or the first problem, as "/key: reason".
std::string ParseMaterial(const json& j, Material& m, std::string& texture) {
  if (!j.is_object()) return "a material file holds one JSON object";
  // The contains test has to come first: on a const json, operator[] with an absent key is
  // undefined behaviour.
  if (!j.contains("version") || j["version"] != 1) return "/version: must be 1";
  bool transparent = false;
  std::string blend = "alpha";
  for (const auto& [key, value] : j.items()) {
    if (key == "version") continue;
    if (key == "color") {
      if (!ReadColor(value, m.color)) return "/color: expected [r, g, b] or [r, g, b, a]";
    } else if (key == "texture") {
      if (!value.is_string()) return "/texture: expected a file name under textures/";
      texture = value.get<std::string>();
    } else if (key == "shading") {
      // A value that isn't a string simply compares unequal, so the last branch reports wrong
      // types too.
      if (value == "lit") {
        m.shading = Shading::kLit;
      } else if (value == "unlit") {
        m.shading = Shading::kUnlit;
      } else {
        return "/shading: expected \"lit\" or \"unlit\"";
      }
    } else if (key == "transparent") {
      if (!value.is_boolean()) return "/transparent: expected true or false";
      transparent = value.get<bool>();
    } else if (key == "blend") {
      if (value != "alpha" && value != "additive")
        return "/blend: expected \"alpha\" or \"additive\"";
      blend = value.get<std::string>();
    } else if (key == "doubleSided") {
      if (!value.is_boolean()) return "/doubleSided: expected true or false";
      m.doubleSided = value.get<bool>();
    } else if (key == "castShadows") {
      if (!value.is_boolean()) return "/castShadows: expected true or false";
      m.castShadows = value.get<bool>();
    } else {
      // Unknown keys are refused rather than skipped, so a misspelt one shows up as an error
      // instead of silently leaving the default.
      return "/" + key + ": unknown key";
    }
  }
  // Decided after the loop because "transparent" and "blend" may come in either order. "blend"
  // alone is checked but leaves the material opaque.
  if (transparent) m.blend = blend == "additive" ? BlendMode::kAdditive : BlendMode::kAlpha;
  return "";
}

}  // namespace

MaterialLibrary::MaterialLibrary(std::string contentDir)
    : contentDir_(std::move(contentDir)), missingTexture_(MissingTextureImage()) {
  static std::atomic<uint64_t> serials{0};
  // Counts from 1, so the 0 a fresh ResolvedMaterial holds matches no library.
  serial_ = ++serials;
  default_ = std::make_unique<Material>();
  default_->name = "";
  // The default material takes id 1, leaving 0 for a Material that no library has registered.
  default_->id = nextId_++;
}

MaterialLibrary::~MaterialLibrary() = default;

const Material& ResolvedMaterial::Rebind(MaterialLibrary& library, const std::string& name) {
  // Get comes first and may load the file; the serial and name stored afterwards are the key that
  // Resolve compares on later calls.
  material_ = &library.Get(name);
  serial_ = library.serial();
  name_ = name;
  return *material_;
}

const Material& MaterialLibrary::Get(std::string_view name) {
  if (name.empty()) return *default_;
  auto it = materials_.find(name);
  if (it != materials_.end()) return *it->second;
  return Load(name);
}

const Material& MaterialLibrary::Add(Material material) {
  auto it = materials_.find(material.name);
  if (it != materials_.end()) {
    // Replaced in place, so that pointers handed out before stay valid.
    material.id = it->second->id;
    *it->second = std::move(material);
    return *it->second;
  }
  material.id = nextId_++;
  auto m = std::make_unique<Material>(std::move(material));
  // Copied from the stored material because `material` has already been moved from.
  const std::string key = m->name;
  auto& slot = materials_[key];
  slot = std::move(m);
  return *slot;
}

const Material& MaterialLibrary::Load(std::string_view name) {
  const std::string file = "materials/" + std::string(name) + ".json";
  std::string text, reason;
  if (!ReadTextFile((std::filesystem::path(contentDir_) / file).string(), text, reason))
    return Fallback(name, file + ": cannot read the file: " + reason);
  const json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a syntax error comes back as a discarded value.
  if (j.is_discarded()) return Fallback(name, file + ": not valid JSON");

  Material m;
  m.name = std::string(name);
  std::string texture;
  const std::string problem = ParseMaterial(j, m, texture);
  if (!problem.empty()) return Fallback(name, file + ": " + problem);
  // Fetched only once the whole file has passed. An unreadable texture doesn't fail the material:
  // it keeps its colour and shading and shows the checker.
  if (!texture.empty()) m.texture = &GetTexture(texture);
  return Add(std::move(m));
}

const Material& MaterialLibrary::Fallback(std::string_view name, const std::string& problem) {
  log::Error("MATERIAL: [{}] {}; drawn as the magenta checker", name, problem);
  Material m;
  m.name = std::string(name);
  m.shading = Shading::kUnlit;
  m.texture = &missingTexture_;
  return Add(std::move(m));
}

const Image& MaterialLibrary::GetTexture(std::string_view name) {
  auto it = textures_.find(name);
  if (it != textures_.end()) return *it->second;
  const std::string path = (std::filesystem::path(contentDir_) / "textures" / name).string();
  ImageLoadResult loaded = LoadImageFile(path);
  auto image = std::make_unique<Image>();
  if (loaded.ok()) {
    *image = std::move(loaded.image);
  } else {
    log::Error("TEXTURE: [{}] {}; drawn as the magenta checker", name, loaded.error);
    *image = MissingTextureImage();
  }
  auto& slot = textures_[std::string(name)];
  slot = std::move(image);
  return *slot;
}

}  // namespace cs
