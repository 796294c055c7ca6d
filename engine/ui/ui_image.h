#pragma once
// UiImage (registered as "Image"): a rectangle of colour, or of a sprite tinted by the colour.
//
// - Simple: the sprite stretched over the object's rectangle. Filled: only the share
//   `fillAmount` of it, by `fillMethod` from `fillOrigin` (see image_fill.h): progress bars,
//   radial timers. The texture is cut, not squeezed.
// - Sliced (nine-slice): the sprite's borders (`sliceBorder`, texels) keep their size, drawn at
//   `sliceScale` reference px per texel; the edges stretch along and the centre both ways, so a
//   small rounded-corner sprite makes panels and cards of any size with round corners. A
//   rectangle smaller than the two borders shrinks them evenly.
// - `sprite` names a texture or a sheet's sprite (see ui_assets.h); "" draws plain colour. A
//   name that cannot be resolved logs one error line and shows the magenta checker.
// - Fields may be changed at any time; the next frame draws them. Changing `sprite` costs one
//   lookup the first frame it is seen; everything else is free.
// - The C++ name avoids cs::Image, the CPU pixel buffer the sprites are made of.

#include <string>
#include <string_view>

#include "engine/ui/graphic.h"
#include "engine/ui/image_fill.h"

namespace cs {

struct UiSprite;

enum class ImageType : int32_t { kSimple, kFilled, kSliced };

template <>
struct EnumTraits<ImageType> {
  static constexpr EnumEntry kEntries[] = {{"Simple", 0}, {"Filled", 1}, {"Sliced", 2}};
};

class UiImage final : public Graphic {
 public:
  static constexpr std::string_view kTypeName = "Image";
  std::string_view typeName() const override { return kTypeName; }
  std::unique_ptr<Component> NewOfSameType() const override { return std::make_unique<UiImage>(); }

  Asset<AssetKind::kSprite> sprite;  ///< "" = plain colour
  ImageType type = ImageType::kSimple;
  FillMethod fillMethod = FillMethod::kHorizontal;
  int32_t fillOrigin = 0;  ///< see image_fill.h
  float fillAmount = 1;    ///< [Limit: 0..1]
  bool fillClockwise = true;
  Vec4 sliceBorder{0};   ///< [Units: sprite texels] left, right, top, bottom (Sliced)
  float sliceScale = 1;  ///< [Units: reference px per texel] [Limit: 0.01..100] border size

  void DescribeFields(FieldVisitor& v) override;

  void SetSprite(std::string_view name) { sprite.name = name; }
  /// Anchors the rectangle at one point and sizes it to the sprite's texels (1 texel = 1
  /// reference px). No sprite, or no UI system in the world: unchanged.
  void SetNativeSize();

  void Paint(UiPaintContext& context) override;
  void RecordLayoutInputs(UiLayoutInputs& inputs) const override;

 private:
  const UiSprite& ResolvedSprite(UiAssets& assets);
  void PaintSliced(UiPaintContext& context, const UiSprite& sprite, const Color& color);

  const UiSprite* resolved_ = nullptr;
  std::string resolvedName_;
};

}  // namespace cs
