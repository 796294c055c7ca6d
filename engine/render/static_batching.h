#pragma once
// Static batching: meshes that never move, merged per material into one world-space mesh, so a
// stage's floors, walls and props cost a draw call per material instead of one per object.
//
// - A batch keeps each member's index range: members that are hidden (inactive, disabled or
//   destroyed) are left out of the drawing, which then takes one draw per run of visible ones.
// - Colours of the members are baked into the batch's vertices; moving, recolouring or
//   swapping the mesh of a member afterwards does not change its drawing.
// - The batch is CPU data; the renderer uploads it once. Members share its ownership, so it
//   is freed with the last of them.
// - A batch holds at most kMaxVertices vertices; bigger groups are split.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace cs {

class SceneObject;

// Held by shared_ptr (its members share it); the renderer's GPU cache keeps a weak one to free
// the GPU copy as soon as the batch is gone.
struct StaticBatch : std::enable_shared_from_this<StaticBatch> {
  static constexpr size_t kMaxVertices = 1 << 16;

  struct Member {
    Ref<MeshRenderer> renderer;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
  };

  uint64_t id = 0;           ///< unique in the process, for the renderer's GPU cache
  std::string materialName;  ///< as the members name it
  bool castShadows = true;
  std::vector<Vec3> positions;  ///< world space
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<uint32_t> colors;  ///< RGBA8, one per vertex (R in the low byte)
  std::vector<uint32_t> indices;
  std::vector<Member> members;
  Bounds bounds;                      ///< world space
  int64_t queuedFrame = -1;           ///< the renderer's mark: already queued in this frame
  ResolvedMaterial resolvedMaterial;  ///< the renderer's cache of materialName

  /// Whether member i should be drawn now.
  bool MemberVisible(size_t i) const;
};

/// Batches every MeshRenderer in `renderers` that is not batched yet and has a mesh, one batch
/// per (material, castShadows). Returns the number of batches made.
int CombineStaticBatches(std::span<MeshRenderer* const> renderers);

/// Batches the MeshRenderers of `root`'s subtree (inactive objects included), as a level's
/// "combine this hierarchy" step does. With `onlyMarkedStatic`, only those marked static.
int CombineStaticBatches(SceneObject& root, bool onlyMarkedStatic = false);

}  // namespace cs
