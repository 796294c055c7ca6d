#pragma once
// The plan of one frame's drawing, made on the CPU before any GL call (and testable headless):
// what is drawn, in which order, and which draws share one instanced call.
//
// - Opaque meshes of one (material, mesh) pair become one instanced draw; draws go front to
//   back by their nearest instance, so the depth test rejects hidden pixels early.
// - Transparent draws (meshes, trails, particles) go back to front; neighbours in that order
//   with the same mesh and material still share an instanced draw.
// - Shadow casters are grouped by mesh alone (depth needs no material).
// - No allocation once the vectors have grown to the scene's size.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace cs {

struct Material;
struct StaticBatch;
class TrailRenderer;
class ParticleSystem;

/// Per-instance data of a mesh draw (matches the vertex layout of the surface shaders).
struct InstanceData {
  Mat4 model{1};
  Vec4 color{1};
};

struct DrawCommand {
  enum class Kind : uint8_t { kMesh, kBatch, kTrail, kParticles };
  Kind kind = Kind::kMesh;
  const Mesh* mesh = nullptr;          ///< kMesh
  const StaticBatch* batch = nullptr;  ///< kBatch
  const TrailRenderer* trail = nullptr;
  const ParticleSystem* particles = nullptr;
  const Material* material = nullptr;  ///< null for shadow casters
  uint32_t firstInstance = 0;          ///< kMesh: into instances()
  uint32_t instanceCount = 0;
  uint32_t firstIndex = 0;  ///< kBatch: the run of the batch's indices
  uint32_t indexCount = 0;
  float depth = 0;        ///< [Units: m] view depth used for ordering
  bool mirrored = false;  ///< kMesh: placed with a negative scale, so its triangles wind the
                          ///< other way round
};

/// The six planes of a view volume; a box outside any of them is not drawn.
struct Frustum {
  Vec4 planes[6];  ///< (normal, d), inside when dot(normal, p) + d >= 0
  static Frustum FromMatrix(const Mat4& viewProjection);
  bool Intersects(const Bounds& box) const;

 private:
  // The planes again, one array per component and the normals' absolute values beside, padded
  // to 8 with copies of the first: the test of a box runs over all planes at once.
  struct Lanes {
    alignas(32) float nx[8], ny[8], nz[8], d[8], ax[8], ay[8], az[8];
  };
  Lanes lanes_{};
};

class RenderQueue {
 public:
  void Reserve(size_t items);
  void Clear();

  void AddMesh(const Mesh& mesh, const Material& material, const Mat4& model, const Color& color,
               float depth);
  /// The same, for a caller that knows whether `model` mirrors (a negative determinant).
  void AddMesh(const Mesh& mesh, const Material& material, const Mat4& model, const Color& color,
               float depth, bool mirrored);
  void AddBatchRun(const StaticBatch& batch, const Material& material, uint32_t firstIndex,
                   uint32_t indexCount, float depth);
  void AddTrail(const TrailRenderer& trail, const Material& material, float depth);
  void AddParticles(const ParticleSystem& particles, const Material& material, float depth);
  void AddShadowCaster(const Mesh& mesh, const Mat4& model);
  void AddShadowBatchRun(const StaticBatch& batch, uint32_t firstIndex, uint32_t indexCount);

  /// Orders and groups everything added since Clear.
  void Build();

  std::span<const DrawCommand> opaque() const { return opaque_; }
  std::span<const DrawCommand> transparent() const { return transparent_; }
  std::span<const DrawCommand> shadowCasters() const { return shadows_; }
  std::span<const InstanceData> instances() const { return instances_; }

 private:
  struct Item {
    DrawCommand command;
    InstanceData instance;
  };
  // A shadow caster needs no material, colour or depth: a smaller item to add and to copy.
  struct ShadowItem {
    DrawCommand::Kind kind = DrawCommand::Kind::kMesh;
    uint32_t firstIndex = 0, indexCount = 0;
    const Mesh* mesh = nullptr;
    const StaticBatch* batch = nullptr;
    Mat4 model{1};
  };
  void BuildOpaque();
  void BuildTransparent();
  void BuildShadows();

  // What the ordering compares, next to the item it stands for: sorting these small keys gives
  // the same order as comparing the items' commands, for less memory traffic.
  struct SortKey {
    uint64_t group = 0;   // kind, then material id
    uintptr_t shape = 0;  // mesh or batch, the mirrored flag in its low bit
    float depth = 0;
    uint32_t item = 0;
  };

  std::vector<Item> opaqueItems_, transparentItems_;
  std::vector<ShadowItem> shadowItems_;
  // Sorts keys_ by `less`, trying first the order the last build gave (see the definition).
  template <class Less>
  void SortKeys(std::vector<uint32_t>& lastOrder, Less less);

  std::vector<SortKey> keys_, scratchKeys_;
  // Each list's items in the order the last build sorted them.
  std::vector<uint32_t> lastOpaqueOrder_, lastTransparentOrder_, lastShadowOrder_;
  std::vector<DrawCommand> opaque_, transparent_, shadows_;
  std::vector<InstanceData> instances_;
};

}  // namespace cs
