#pragma once
// UiAssets: the sprites and fonts of the UI, loaded once from the content folder and kept for
// the life of the UI system (images and fonts never move, so the renderer may key its GPU
// textures on their addresses).
//
// Names, as templates write them:
// - sprite "icons/disc": the whole texture content/textures/icons/disc.png (another extension
//   may be given: "icons/disc.jpg"). Read through stb_image (engine/asset/image_file.h).
// - sprite "hud#sound_on": the rectangle "sound_on" of the texture content/textures/hud.png, as
//   listed in the sheet beside it, content/textures/hud.atlas.json:
//     {"version": 1, "sprites": {"sound_on": [x, y, width, height], ...}}
//   in texels from the texture's top-left corner.
// - font "DejaVuSans-Bold" or "DejaVuSans-Bold.ttf": content/fonts/DejaVuSans-Bold.ttf; ""
//   is the default font, the DejaVu Sans Bold shipped in content/fonts/ (a content folder that
//   lacks it falls back to the system's copy from fonts-dejavu-core).
//
// Failures are data errors: one error line per name (naming the object that asked first and
// the file), then a fallback that is impossible to overlook: the magenta checker for sprites,
// the default font for fonts.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/image.h"
#include "engine/core/math.h"
#include "engine/ui/font.h"

namespace cs {

/// A sprite: an image and the part of it to show.
struct UiSprite {
  const Image* image = nullptr;  ///< nullptr: plain colour (no sprite named)
  Vec4 uv{0, 0, 1, 1};           ///< left, top, right, bottom as fractions of the image
  Vec2 size{0, 0};               ///< [Units: texels] native size
  bool missing = false;          ///< the name could not be resolved (the checker is shown)
};

class UiAssets {
 public:
  static constexpr std::string_view kDefaultFont = "DejaVuSans-Bold.ttf";

  explicit UiAssets(std::string contentDir);
  ~UiAssets();
  UiAssets(const UiAssets&) = delete;
  UiAssets& operator=(const UiAssets&) = delete;

  const std::string& contentDir() const { return contentDir_; }

  /// The sprite called `name` ("" is no sprite). `user` names the asking object for the log.
  const UiSprite& Sprite(std::string_view name, std::string_view user);
  /// The font in `name` ("" is the default font); an unreadable one logs once and yields the
  /// default font. nullptr only when the default font cannot be read either.
  Font* GetFont(std::string_view name, std::string_view user);
  Font* DefaultFont();
  /// Sum of the fonts' atlas growths: a change during a frame means texture coordinates made
  /// earlier in that frame are stale.
  uint32_t AtlasGrowths() const;

 private:
  struct Sheet {
    bool ok = false;
    std::string error;
    std::map<std::string, Vec4, std::less<>> rects;
  };
  const Image* Texture(const std::string& file, std::string& error);
  const Sheet& SheetOf(const std::string& file);
  UiSprite Resolve(std::string_view name, std::string& error);

  std::string contentDir_;
  Image missing_;
  std::map<std::string, std::unique_ptr<Image>, std::less<>> textures_;  // nullptr: unreadable
  std::map<std::string, std::string, std::less<>> textureErrors_;
  std::map<std::string, Sheet, std::less<>> sheets_;
  std::map<std::string, UiSprite, std::less<>> sprites_;
  std::map<std::string, Font*, std::less<>> fontsByName_;
  std::vector<std::unique_ptr<Font>> fonts_;
  Font* defaultFont_ = nullptr;
  bool defaultFontTried_ = false;
};

}  // namespace cs
