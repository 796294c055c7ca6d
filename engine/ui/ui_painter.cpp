/*
 * Turns image choices and quads into batches of an indexed triangle list. SetImage decides whether
 * the last batch can go on or a new one must start; AddQuad then appends to whichever batch is
 * last. The batch flags describe only that last batch, so they change together with it.
 */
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
  // Stays in a textured batch only if it has a white texel; otherwise plain quads would sample the
  // image.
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
      // Starts at this batch's first vertex, leaving earlier batches alone. A panel's vertices
      // 0..3 followed by a label thus end up in one batch.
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

void UiPainter::AddQuad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const Color& color) {
  if (list_.batches.empty()) SetImage(nullptr);
  const bool white = plain_ && batchHasWhite_;
  const auto first = static_cast<uint32_t>(list_.vertices.size());
  for (int i = 0; i < 4; ++i)
    list_.vertices.push_back({corners[i], white ? batchWhiteUv_ : uvs[i], color});
  // Two triangles sharing a diagonal: with first = 4, the indices are 4, 5, 6 and 4, 6, 7.
  list_.indices.insert(list_.indices.end(),
                       {first, first + 1, first + 2, first, first + 2, first + 3});
  list_.batches.back().indexCount += 6;
}

}  // namespace cs
