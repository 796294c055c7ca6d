#include "engine/ui/ui_painter.h"

namespace cs {

void UiPainter::SetImage(const Image* image) {
  std::vector<UiBatch>& batches = list_.batches;
  if (!batches.empty()) {
    UiBatch& last = batches.back();
    if (last.image == image) return;
    if (last.indexCount == 0) {  // nothing drawn with it yet: reuse the slot
      last.image = image;
      return;
    }
  }
  UiBatch batch;
  batch.image = image;
  batch.firstIndex = static_cast<uint32_t>(list_.indices.size());
  batches.push_back(batch);
}

uint32_t UiPainter::AddVertex(Vec2 position, Vec2 uv, const Color& color) {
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
