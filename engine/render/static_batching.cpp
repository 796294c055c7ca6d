/*
 * Merges meshes into world-space batches, grouped by material name and shadow casting. The
 * hierarchy overload collects renderers and passes them to the span overload, which keeps one open
 * batch per group, fills it through Append and attaches the renderers once the batch is finished.
 * A renderer's position in the batch's member list is the index given to SetStaticBatch, so the
 * two member lists have to grow together.
 */
#include "engine/render/static_batching.h"

#include <algorithm>
#include <atomic>

#include "engine/core/scene_object.h"

namespace cs {
namespace {

uint32_t PackColor(const Color& c) {
  // Adding 0.5 rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128. The clamp keeps a
  // channel from spilling into its neighbour's bits.
  auto byte = [](float v) {
    return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

uint64_t NextBatchId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

void Append(StaticBatch& batch, MeshRenderer& r, const Mesh& mesh) {
  const Mat4& m = r.transform().localToWorld();
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
  // Mesh indices start at 0, so they are shifted by the vertices already present: after 100
  // vertices, index 2 becomes 102. This has to be read before the loop adds more.
  const uint32_t base = static_cast<uint32_t>(batch.positions.size());
  const uint32_t color = PackColor(r.color);
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    batch.positions.push_back(Vec3(m * Vec4(mesh.positions[i], 1)));
    // Missing normals and uvs get defaults, which keeps every vertex array as long as positions.
    const Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0);
    batch.normals.push_back(glm::normalize(normalMatrix * n));
    batch.uvs.push_back(i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0));
    batch.colors.push_back(color);
  }
  StaticBatch::Member member;
  member.renderer = &r;
  member.firstIndex = static_cast<uint32_t>(batch.indices.size());
  // A mirrored placement turns the winding inside out; flip it back so culling still works.
  const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    batch.indices.push_back(base + mesh.indices[i]);
    batch.indices.push_back(base + mesh.indices[i + (mirrored ? 2 : 1)]);
    batch.indices.push_back(base + mesh.indices[i + (mirrored ? 1 : 2)]);
  }
  member.indexCount = static_cast<uint32_t>(batch.indices.size()) - member.firstIndex;
  const Bounds wb = mesh.bounds.Transformed(m);
  // The first member sets the bounds outright, so the default value is not merged in.
  if (batch.members.empty()) {
    batch.bounds = wb;
  } else {
    batch.bounds.Encapsulate(wb);
  }
  batch.members.push_back(member);
}

}  // namespace

bool StaticBatch::MemberVisible(size_t i) const {
  const MeshRenderer* r = members[i].renderer.get();
  return r && r->isActiveAndEnabled();
}

int CombineStaticBatches(std::span<MeshRenderer* const> renderers) {
  struct Open {
    std::shared_ptr<StaticBatch> batch;
    std::vector<MeshRenderer*> members;
  };
  std::vector<Open> open;
  int made = 0;
  // Renderers learn of their batch only here, when no more geometry will be added to it.
  auto finish = [&](Open& o) {
    for (uint32_t i = 0; i < o.members.size(); ++i)
      o.members[i]->SetStaticBatch(o.batch, i);
    ++made;
  };
  for (MeshRenderer* r : renderers) {
    if (!r || r->staticBatch()) continue;
    const Mesh* mesh = r->resolvedMesh();
    if (!mesh || mesh->positions.empty()) continue;
    auto it = std::find_if(open.begin(), open.end(), [&](const Open& o) {
      return o.batch->materialName == r->material.name && o.batch->castShadows == r->castShadows;
    });
    // With 60000 vertices in the batch, a mesh of 6000 would exceed 65536, so the batch is closed
    // and a new one opened for the same group.
    if (it != open.end() &&
        it->batch->positions.size() + mesh->positions.size() > StaticBatch::kMaxVertices) {
      finish(*it);
      open.erase(it);
      it = open.end();
    }
    if (it == open.end()) {
      Open o;
      o.batch = std::make_shared<StaticBatch>();
      o.batch->id = NextBatchId();
      o.batch->materialName = r->material.name;
      o.batch->castShadows = r->castShadows;
      open.push_back(std::move(o));
      it = open.end() - 1;
    }
    Append(*it->batch, *r, *mesh);
    it->members.push_back(r);
  }
  for (Open& o : open)
    finish(o);
  return made;
}

int CombineStaticBatches(SceneObject& root, bool onlyMarkedStatic) {
  std::vector<MeshRenderer*> all;
  root.GetComponentsInChildren(all, /*includeInactive=*/true);
  if (onlyMarkedStatic)
    all.erase(std::remove_if(all.begin(), all.end(), [](MeshRenderer* r) { return !r->isStatic; }),
              all.end());
  return CombineStaticBatches(all);
}

}  // namespace cs
