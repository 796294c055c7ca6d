#include "engine/render/gizmo_lines.h"

#include <cassert>

namespace cs {

GizmoLines::GizmoLines(size_t capacity) : capacity_(capacity) {
  assert(capacity > 0 && "a gizmo buffer of capacity 0 drops every line — did you mean a size?");
  lines_.reserve(capacity_);
}

GizmoLines& GizmoLines::Shared() {
  static GizmoLines shared;
  return shared;
}

void GizmoLines::Add(const Vec3& from, const Vec3& to, const Color& color) {
  // NOTE: the size check, not vector growth, is what keeps Add allocation-free.
  if (lines_.size() >= capacity_) {
    ++dropped_;
    return;
  }
  lines_.push_back({from, to, color});
}

void GizmoLines::Clear() {
  lines_.clear();
  dropped_ = 0;
}

}  // namespace cs
