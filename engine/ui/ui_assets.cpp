/*
 * Turns the names written in UI data into images, sub-rectangles and fonts, and remembers each
 * answer, failures included, so that a name is read from disk and logged once. A sprite request
 * goes from Sprite to Resolve, which gets the image from Texture and, when the name has a '#', the
 * rectangle from SheetOf. The helpers hand their reason back as an error string; Sprite does the
 * logging and substitutes the checker. Fonts take a shorter path through GetFont and DefaultFont.
 * Callers receive bare pointers and references into the caches, so entries must not be erased or
 * replaced while this object lives.
 */
#include "engine/ui/ui_assets.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/asset/image_file.h"
#include "engine/core/field_json.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"

namespace cs {
namespace {

// Where fonts-dejavu-core installs the default font; used when a content folder lacks its copy.
constexpr const char* kSystemDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// An extension already present is kept: "disc" with ".png" gives "disc.png", while "disc.jpg"
// stays as it is. A dot in the last path component counts as an extension, so "disc.v2" gets
// nothing appended.
std::string WithExtension(std::string_view name, std::string_view ext) {
  std::string file(name);
  if (std::filesystem::path(file).extension().empty()) file += ext;
  return file;
}

// Checks only what can be judged without the image: four numbers and a positive size. Whether the
// rectangle lies inside the texture is checked in Resolve, which knows the image's size.
bool ReadRect(const nlohmann::json& j, Vec4& out) {
  if (!j.is_array() || j.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    if (!JsonToFloat(j[i], out[static_cast<int>(i)])) return false;
  }
  return out.z > 0 && out.w > 0;
}

}  // namespace

UiAssets::UiAssets(std::string contentDir)
    : contentDir_(std::move(contentDir)), missing_(MissingTextureImage()) {}

UiAssets::~UiAssets() = default;

const Image* UiAssets::Texture(const std::string& file, std::string& error) {
  // A null entry means an earlier load failed. Its stored reason is returned again, because
  // another sprite name on the same file still needs it for its own log line.
  if (auto it = textures_.find(file); it != textures_.end()) {
    if (!it->second) error = textureErrors_[file];
    return it->second.get();
  }
  ImageLoadResult loaded = LoadImageFile(contentDir_ + "/textures/" + file);
  std::unique_ptr<Image> image;
  if (loaded.ok()) {
    image = std::make_unique<Image>(std::move(loaded.image));
  } else {
    error = loaded.error;
    textureErrors_[file] = error;
  }
  return (textures_[file] = std::move(image)).get();
}

const UiAssets::Sheet& UiAssets::SheetOf(const std::string& file) {
  if (auto it = sheets_.find(file); it != sheets_.end()) return it->second;
  // The entry is made before the file is read, so every early return below leaves a remembered
  // failure (ok still false, error set) and the file is not read again.
  Sheet& sheet = sheets_[file];
  // Only the last extension is swapped: "icons/hud.png" leads to "icons/hud.atlas.json".
  const std::string path =
      contentDir_ + "/textures/" +
      std::filesystem::path(file).replace_extension(".atlas.json").generic_string();
  std::string text, reason;
  if (!ReadTextFile(path, text, reason)) {
    sheet.error = path + ": cannot open the sprite sheet: " + reason;
    return sheet;
  }
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    sheet.error = path + ": not valid JSON";
    return sheet;
  }
  const auto version = doc.find("version");
  // The type test must come before get<int>(), which throws on a value that is not a number.
  if (version == doc.end() || !version->is_number_integer() || version->get<int>() != 1) {
    sheet.error = path + ": /version: expected 1";
    return sheet;
  }
  auto sprites = doc.find("sprites");
  if (sprites == doc.end() || !sprites->is_object()) {
    sheet.error = path + ": /sprites: expected an object of [x, y, width, height] rectangles";
    return sheet;
  }
  // One bad rectangle rejects the whole sheet. Those read before it stay in rects, but ok remains
  // false and Resolve looks at ok first.
  for (const auto& [name, value] : sprites->items()) {
    Vec4 r;
    if (!ReadRect(value, r)) {
      sheet.error = path + ": /sprites/" + name + ": expected [x, y, width, height], size > 0";
      return sheet;
    }
    sheet.rects.emplace(name, r);
  }
  sheet.ok = true;
  return sheet;
}

// Returns a sprite without an image on failure, with the reason in error. The texture is loaded
// even for a sheet's sprite, since its size is needed to check the rectangle and to turn texels
// into fractions.
UiSprite UiAssets::Resolve(std::string_view name, std::string& error) {
  const size_t hash = name.find('#');
  const std::string file = WithExtension(name.substr(0, hash), ".png");
  const Image* image = Texture(file, error);
  if (!image) return {};
  const Vec2 texels(static_cast<float>(image->width), static_cast<float>(image->height));
  if (hash == std::string_view::npos) return {image, {0, 0, 1, 1}, texels, false};
  const Sheet& sheet = SheetOf(file);
  if (!sheet.ok) {
    error = sheet.error;
    return {};
  }
  const std::string_view part = name.substr(hash + 1);
  auto it = sheet.rects.find(part);
  if (it == sheet.rects.end()) {
    error = "the sheet of " + file + " has no sprite '" + std::string(part) + "'";
    return {};
  }
  const Vec4 r = it->second;  // texels: x, y, width, height
  if (r.x < 0 || r.y < 0 || r.x + r.z > texels.x || r.y + r.w > texels.y) {
    error = "sprite '" + std::string(part) + "' lies outside " + file;
    return {};
  }
  // For a 128×64 image, the rectangle [32, 16, 64, 32] gives uv (0.25, 0.25, 0.75, 0.75) and a
  // native size of 64×32.
  return {image,
          {r.x / texels.x, r.y / texels.y, (r.x + r.z) / texels.x, (r.y + r.w) / texels.y},
          {r.z, r.w},
          false};
}

// The returned reference stays valid as other names are added, because map nodes do not move;
// UiImage keeps a pointer to it between frames.
const UiSprite& UiAssets::Sprite(std::string_view name, std::string_view user) {
  static const UiSprite kPlain;
  if (name.empty()) return kPlain;
  if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
  std::string error;
  UiSprite sprite = Resolve(name, error);
  if (!sprite.image) {
    log::Error("UI: [{}] sprite '{}' cannot be shown ({}); drawing the missing-texture checker",
               user, name, error);
    // The checker is cached under the failed name like any other sprite, which is what keeps the
    // error from being logged every frame.
    sprite = {&missing_, {0, 0, 1, 1}, {64, 64}, true};
  }
  return sprites_.emplace(std::string(name), sprite).first->second;
}

Font* UiAssets::DefaultFont() {
  if (defaultFontTried_) return defaultFont_;
  // Set before loading, so that a failure is final too: later calls return nullptr without
  // touching the disk or logging again.
  defaultFontTried_ = true;
  std::string error, fallbackError;
  auto font = Font::Load(contentDir_ + "/fonts/" + std::string(kDefaultFont), error);
  if (!font) font = Font::Load(kSystemDefaultFont, fallbackError);
  if (!font) {
    log::Error("UI: the default font cannot be read ({}; {}); texts are not drawn", error,
               fallbackError);
    return nullptr;
  }
  defaultFont_ = font.get();
  fonts_.push_back(std::move(font));
  return defaultFont_;
}

// Sums over fonts_, which owns each loaded font once; fontsByName_ can map several failed names to
// the same default font.
uint32_t UiAssets::AtlasGrowths() const {
  uint32_t n = 0;
  for (const auto& f : fonts_)
    n += f->growthCount();
  return n;
}

Font* UiAssets::GetFont(std::string_view name, std::string_view user) {
  // Both spellings of the default font are caught here, so it is not loaded a second time under
  // its own name.
  if (name.empty() || WithExtension(name, ".ttf") == kDefaultFont) return DefaultFont();
  if (auto it = fontsByName_.find(name); it != fontsByName_.end()) return it->second;
  std::string error;
  auto font = Font::Load(contentDir_ + "/fonts/" + WithExtension(name, ".ttf"), error);
  Font* found = font.get();
  if (font) {
    fonts_.push_back(std::move(font));
  } else {
    log::Error("UI: [{}] font '{}' cannot be read ({}); using {}", user, name, error, kDefaultFont);
    found = DefaultFont();
  }
  // Stored for failures as well, where found is the default font, or nullptr if that could not be
  // read either.
  fontsByName_.emplace(std::string(name), found);
  return found;
}

}  // namespace cs
