#include "engine/render/render_queue.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/material.h"

namespace cs {

// ---- Frustum ------------------------------------------------------------------------------

Frustum Frustum::FromMatrix(const Mat4& m) {
  // Gribb & Hartmann: each plane is a sum or difference of the matrix's rows.
  const Vec4 row0{m[0][0], m[1][0], m[2][0], m[3][0]};
  const Vec4 row1{m[0][1], m[1][1], m[2][1], m[3][1]};
  const Vec4 row2{m[0][2], m[1][2], m[2][2], m[3][2]};
  const Vec4 row3{m[0][3], m[1][3], m[2][3], m[3][3]};
  Frustum f;
  f.planes[0] = row3 + row0;
  f.planes[1] = row3 - row0;
  f.planes[2] = row3 + row1;
  f.planes[3] = row3 - row1;
  f.planes[4] = row3 + row2;
  f.planes[5] = row3 - row2;
  for (Vec4& p : f.planes) {
    const float len = glm::length(Vec3(p));
    if (len > 0) p /= len;
  }
  for (int i = 0; i < 8; ++i) {
    const Vec4& p = f.planes[i < 6 ? i : 0];
    f.lanes_.nx[i] = p.x;
    f.lanes_.ny[i] = p.y;
    f.lanes_.nz[i] = p.z;
    f.lanes_.d[i] = p.w;
    f.lanes_.ax[i] = std::abs(p.x);
    f.lanes_.ay[i] = std::abs(p.y);
    f.lanes_.az[i] = std::abs(p.z);
  }
  return f;
}

bool Frustum::Intersects(const Bounds& box) const {
  // Per plane: the centre's signed distance plus the box's reach towards the plane, summed in
  // the order dot(n, c) + d + dot(|n|, e) so the answer is the same to the last bit as
  // plane-by-plane vector code.
  const Lanes& l = lanes_;
  const float cx = box.center.x, cy = box.center.y, cz = box.center.z;
  const float ex = box.extents.x, ey = box.extents.y, ez = box.extents.z;
  int outside = 0;
  for (int i = 0; i < 8; ++i) {
    const float dist = l.nx[i] * cx + l.ny[i] * cy + l.nz[i] * cz;
    const float reach = l.ax[i] * ex + l.ay[i] * ey + l.az[i] * ez;
    outside |= (dist + l.d[i] + reach < 0) ? 1 : 0;
  }
  return outside == 0;
}

// ---- Queue --------------------------------------------------------------------------------

void RenderQueue::Reserve(size_t items) {
  opaqueItems_.reserve(items);
  transparentItems_.reserve(items);
  shadowItems_.reserve(items);
  keys_.reserve(items);
  scratchKeys_.reserve(items);
  lastOpaqueOrder_.reserve(items);
  lastTransparentOrder_.reserve(items);
  lastShadowOrder_.reserve(items);
  opaque_.reserve(items);
  transparent_.reserve(items);
  shadows_.reserve(items);
  instances_.reserve(items * 3);
}

void RenderQueue::Clear() {
  opaqueItems_.clear();
  transparentItems_.clear();
  shadowItems_.clear();
  opaque_.clear();
  transparent_.clear();
  shadows_.clear();
  instances_.clear();
}

void RenderQueue::AddMesh(const Mesh& mesh, const Material& material, const Mat4& model,
                          const Color& color, float depth) {
  AddMesh(mesh, material, model, color, depth, glm::determinant(glm::mat3(model)) < 0);
}

void RenderQueue::AddMesh(const Mesh& mesh, const Material& material, const Mat4& model,
                          const Color& color, float depth, bool mirrored) {
  Item item;
  item.command.kind = DrawCommand::Kind::kMesh;
  item.command.mesh = &mesh;
  item.command.material = &material;
  item.command.depth = depth;
  item.command.mirrored = mirrored;
  item.instance.model = model;
  item.instance.color = {color.r * material.color.r, color.g * material.color.g,
                         color.b * material.color.b, color.a * material.color.a};
  (material.transparent() ? transparentItems_ : opaqueItems_).push_back(item);
}

// A run carries no object transform or per-object colour: the instance keeps its default model and
// takes only the material's colour.
void RenderQueue::AddBatchRun(const StaticBatch& batch, const Material& material,
                              uint32_t firstIndex, uint32_t indexCount, float depth) {
  Item item;
  item.command.kind = DrawCommand::Kind::kBatch;
  item.command.batch = &batch;
  item.command.material = &material;
  item.command.firstIndex = firstIndex;
  item.command.indexCount = indexCount;
  item.command.depth = depth;
  item.instance.color = {material.color.r, material.color.g, material.color.b, material.color.a};
  (material.transparent() ? transparentItems_ : opaqueItems_).push_back(item);
}

// Trails go to the transparent list whatever their material says, so they are ordered by depth
// with the other blended items.
void RenderQueue::AddTrail(const TrailRenderer& trail, const Material& material, float depth) {
  Item item;
  item.command.kind = DrawCommand::Kind::kTrail;
  item.command.trail = &trail;
  item.command.material = &material;
  item.command.depth = depth;
  transparentItems_.push_back(item);
}

void RenderQueue::AddParticles(const ParticleSystem& particles, const Material& material,
                               float depth) {
  Item item;
  item.command.kind = DrawCommand::Kind::kParticles;
  item.command.particles = &particles;
  item.command.material = &material;
  item.command.depth = depth;
  transparentItems_.push_back(item);
}

void RenderQueue::AddShadowCaster(const Mesh& mesh, const Mat4& model) {
  shadowItems_.push_back({DrawCommand::Kind::kMesh, 0, 0, &mesh, nullptr, model});
}

void RenderQueue::AddShadowBatchRun(const StaticBatch& batch, uint32_t firstIndex,
                                    uint32_t indexCount) {
  shadowItems_.push_back(
      {DrawCommand::Kind::kBatch, firstIndex, indexCount, nullptr, &batch, Mat4(1)});
}

void RenderQueue::Build() {
  instances_.clear();
  BuildOpaque();
  BuildTransparent();
  BuildShadows();
}

namespace {

// Batch runs, trails and particles never match, even with themselves, so each keeps a draw of its
// own. Mirrored meshes stay apart from unmirrored ones because the flag belongs to the whole
// command.
bool SameDraw(const DrawCommand& a, const DrawCommand& b) {
  return a.kind == DrawCommand::Kind::kMesh && b.kind == DrawCommand::Kind::kMesh &&
         a.mesh == b.mesh && a.material == b.material && a.mirrored == b.mirrored;
}

uint32_t MaterialId(const DrawCommand& c) {
  return c.material ? c.material->id : 0;
}

}  // namespace

template <class Less>
void RenderQueue::SortKeys(std::vector<uint32_t>& lastOrder, Less less) {
  // Frame to frame the same items mostly come out in the same order: starting from last frame's
  // order, an insertion sort has little to move. `less` is a total order (every key names its
  // item), so the result is the one sorting from scratch gives; when too much moves, the full
  // sort takes over.
  const size_t n = keys_.size();
  bool sorted = false;
  if (n > 1 && lastOrder.size() == n) {
    scratchKeys_.resize(n);
    for (size_t i = 0; i < n; ++i)
      scratchKeys_[i] = keys_[lastOrder[i]];
    size_t budget = 4 * n + 16;  // nearly sorted, or not worth it
    sorted = true;
    for (size_t i = 1; i < n && sorted; ++i) {
      const SortKey k = scratchKeys_[i];
      size_t j = i;
      for (; j > 0 && less(k, scratchKeys_[j - 1]); --j) {
        if (budget-- == 0) {
          sorted = false;
          break;
        }
        scratchKeys_[j] = scratchKeys_[j - 1];
      }
      scratchKeys_[j] = k;
    }
    if (sorted) keys_.swap(scratchKeys_);
  }
  if (!sorted) std::sort(keys_.begin(), keys_.end(), less);
  lastOrder.resize(n);
  for (size_t i = 0; i < n; ++i)
    lastOrder[i] = keys_[i].item;
}

void RenderQueue::BuildOpaque() {
  // Group: same material and mesh next to each other, nearest first inside a group. Keys compare
  // kind, material, mesh, batch, mirrored, depth in that order (a mesh draw has no batch and a
  // batch run no mesh, so one pointer stands for both), then the order the items were added in:
  // with no two keys equal, every frame's order is the one and only sorted one.
  keys_.resize(opaqueItems_.size());
  for (uint32_t i = 0; i < keys_.size(); ++i) {
    const DrawCommand& c = opaqueItems_[i].command;
    SortKey& k = keys_[i];
    k.group = static_cast<uint64_t>(c.kind) << 32 | MaterialId(c);
    k.shape = c.kind == DrawCommand::Kind::kMesh
                  ? reinterpret_cast<uintptr_t>(c.mesh) | (c.mirrored ? 1u : 0u)
                  : reinterpret_cast<uintptr_t>(c.batch);
    k.depth = c.depth;
    k.item = i;
  }
  SortKeys(lastOpaqueOrder_, [](const SortKey& x, const SortKey& y) {
    if (x.group != y.group) return x.group < y.group;
    if (x.shape != y.shape) return x.shape < y.shape;
    if (x.depth != y.depth) return x.depth < y.depth;
    return x.item < y.item;
  });
  for (const SortKey& k : keys_) {
    const Item& item = opaqueItems_[k.item];
    if (item.command.kind == DrawCommand::Kind::kMesh && !opaque_.empty() &&
        SameDraw(opaque_.back(), item.command)) {
      ++opaque_.back().instanceCount;
    } else {
      DrawCommand c = item.command;
      c.firstInstance = static_cast<uint32_t>(instances_.size());
      c.instanceCount = 1;
      opaque_.push_back(c);
    }
    instances_.push_back(item.instance);
  }
  // Groups front to back by their nearest member (the first, as sorted above).
  // (std::stable_sort would allocate; the first instance breaks ties just as well.)
  std::sort(opaque_.begin(), opaque_.end(), [](const DrawCommand& a, const DrawCommand& b) {
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.firstInstance < b.firstInstance;
  });
}

void RenderQueue::BuildTransparent() {
  keys_.resize(transparentItems_.size());
  for (uint32_t i = 0; i < keys_.size(); ++i)
    keys_[i] = {0, 0, transparentItems_[i].command.depth, i};
  SortKeys(lastTransparentOrder_, [](const SortKey& x, const SortKey& y) {
    if (x.depth != y.depth) return x.depth > y.depth;
    return x.item < y.item;
  });
  for (const SortKey& k : keys_) {
    const Item& item = transparentItems_[k.item];
    if (!transparent_.empty() && SameDraw(transparent_.back(), item.command)) {
      ++transparent_.back().instanceCount;
    } else {
      DrawCommand c = item.command;
      c.firstInstance = static_cast<uint32_t>(instances_.size());
      c.instanceCount = 1;
      transparent_.push_back(c);
    }
    instances_.push_back(item.instance);
  }
}

void RenderQueue::BuildShadows() {
  keys_.resize(shadowItems_.size());
  for (uint32_t i = 0; i < keys_.size(); ++i) {
    const ShadowItem& c = shadowItems_[i];
    keys_[i] = {static_cast<uint64_t>(c.kind), reinterpret_cast<uintptr_t>(c.mesh), 0, i};
  }
  SortKeys(lastShadowOrder_, [](const SortKey& x, const SortKey& y) {
    if (x.group != y.group) return x.group < y.group;
    if (x.shape != y.shape) return x.shape < y.shape;
    return x.item < y.item;
  });
  for (const SortKey& k : keys_) {
    const ShadowItem& item = shadowItems_[k.item];
    if (item.kind == DrawCommand::Kind::kMesh && !shadows_.empty() &&
        shadows_.back().kind == DrawCommand::Kind::kMesh && shadows_.back().mesh == item.mesh) {
      ++shadows_.back().instanceCount;
    } else {
      DrawCommand& c = shadows_.emplace_back();
      c.kind = item.kind;
      c.mesh = item.mesh;
      c.batch = item.batch;
      c.firstIndex = item.firstIndex;
      c.indexCount = item.indexCount;
      c.firstInstance = static_cast<uint32_t>(instances_.size());
      c.instanceCount = 1;
    }
    instances_.push_back({item.model, Vec4(1)});
  }
}

}  // namespace cs
