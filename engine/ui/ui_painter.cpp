#include "engine/ui/ui_painter.h"

namespace cs {

void UiPainter::Reset() {
  list_.Clear();
  batchFirstVertex_ = 0;
  batchHasWhite_ = batchAllPlain_ = plain_ = false;
}

void UiPainter::StartBatch(const Image* image) {
  std::vector<UiBatch>& batches = list_.batches;
  if (batches.empty() || batches.back().indexCount > 0) {
    UiBatch batch;
    batch.firstIndex = static_cast<uint32_t>(list_.indices.size());
    batches.push_back(batch);
  }
  batches.back().image = image;  // an empty batch is reused rather than left behind
  batchFirstVertex_ = static_cast<uint32_t>(list_.vertices.size());
  batchHasWhite_ = false;
  batchAllPlain_ = image == nullptr;
}

void UiPainter::SetImage(const Image* image) {
  if (image) {
    if (list_.batches.empty() || list_.batches.back().image != image) StartBatch(image);
    plain_ = false;
    return;
  }
  plain_ = true;
  if (!list_.batches.empty() && (list_.batches.back().image == nullptr || batchHasWhite_)) return;
  StartBatch(nullptr);
}

void UiPainter::SetImage(const Image* image, Vec2 whiteUv) {
  plain_ = false;
  if (!list_.batches.empty()) {
    UiBatch& last = list_.batches.back();
    if (last.image == image) return;
    if (last.image == nullptr && batchAllPlain_) {
      // Plain draws so far: they can take their colour from this image's white texel.
      last.image = image;
      for (size_t i = batchFirstVertex_; i < list_.vertices.size(); ++i)
        list_.vertices[i].uv = whiteUv;
      batchHasWhite_ = true;
      batchWhiteUv_ = whiteUv;
      batchAllPlain_ = false;
      return;
    }
  }
  StartBatch(image);
  batchHasWhite_ = true;
  batchWhiteUv_ = whiteUv;
}

uint32_t UiPainter::AddVertex(Vec2 position, Vec2 uv, const Color& color) {
  if (plain_ && batchHasWhite_) uv = batchWhiteUv_;
  list_.vertices.push_back({position, uv, color});
  return static_cast<uint32_t>(list_.vertices.size() - 1);
}

void UiPainter::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  if (list_.batches.empty()) SetImage(nullptr);
  list_.indices.push_back(a);
  list_.indices.push_back(b);
  list_.indices.push_back(c);
  list_.batches.back().indexCount += 3;
}

void UiPainter::AddQuad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const Color& color) {
  const uint32_t first = AddVertex(corners[0], uvs[0], color);
  for (int i = 1; i < 4; ++i)
    AddVertex(corners[i], uvs[i], color);
  AddTriangle(first, first + 1, first + 2);
  AddTriangle(first, first + 2, first + 3);
}

}  // namespace cs
