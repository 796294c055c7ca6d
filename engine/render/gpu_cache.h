#pragma once
// GPU copies of CPU data: meshes, static batches and images, uploaded on first use.
//
// - Meshes are keyed by their (immutable, never freed) library entry; a mesh replaced in place
//   with other sizes is uploaded again.
// - Images are re-uploaded when their `version` (or size, or pixel buffer) changes; images and
//   batches not drawn for a while are released, so freed CPU data does not pin GPU memory.
// - A batch whose CPU data is gone (the level that owned it was destroyed) can never be drawn
//   again: the next Evict frees it at once, so a level change does not keep the last level's
//   geometry on the GPU beside the new one's.
// - Every mesh vertex array also points its instance attributes (locations 4..8) at the
//   renderer's instance buffer; `BindInstances` re-points them for each draw.
// - Needs the GL context for its whole life; Release before the context goes.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/asset/image.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace cs {

struct StaticBatch;

struct GpuGeometry {
  uint32_t vao = 0;
  uint32_t vertexBuffer = 0;
  uint32_t indexBuffer = 0;
  uint32_t indexCount = 0;
  uint32_t vertexCount = 0;
};

class GpuCache {
 public:
  GpuCache() = default;
  ~GpuCache();
  GpuCache(const GpuCache&) = delete;
  GpuCache& operator=(const GpuCache&) = delete;

  /// Creates the shared instance buffer and the white texture.
  void Init();
  void Release();

  const GpuGeometry& Mesh(const cs::Mesh& mesh);
  const GpuGeometry& Batch(const StaticBatch& batch, int64_t frame);
  /// The GL texture of an image; the white texel for nullptr.
  uint32_t Texture(const Image* image, int64_t frame);
  uint32_t whiteTexture() const { return white_; }

  /// Uploads this frame's instances (replacing the last frame's).
  void UploadInstances(const void* data, size_t bytes);
  /// Points the bound vertex array's instance attributes at instance `first` of the buffer.
  void BindInstances(uint32_t first);
  uint32_t instanceBuffer() const { return instanceBuffer_; }

  /// Frees images and batches not used for `frames` frames, and batches whose CPU data is gone.
  void Evict(int64_t frame, int64_t frames = 120);

  /// What the cache holds on the GPU now (each a vertex array with its buffers, or a texture;
  /// the white texel and the instance buffer not counted).
  size_t meshCount() const { return meshes_.size(); }
  size_t batchCount() const { return batches_.size(); }
  size_t textureCount() const { return textures_.size(); }

 private:
  struct Texture_ {
    uint32_t id = 0;
    uint32_t version = 0;
    int width = 0, height = 0;
    const void* pixels = nullptr;
    int64_t lastUsed = 0;
  };
  struct Batch_ {
    GpuGeometry geometry;
    int64_t lastUsed = 0;
    std::weak_ptr<const StaticBatch> cpu;  // empty for a batch not held by a shared_ptr
  };
  void AttachInstanceAttributes();

  std::unordered_map<const cs::Mesh*, GpuGeometry> meshes_;
  std::unordered_map<uint64_t, Batch_> batches_;
  std::unordered_map<const Image*, Texture_> textures_;
  std::vector<uint8_t> mipScratch_;  // kept: re-uploads of a changing image reuse it
  uint32_t instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;
  uint32_t white_ = 0;
};

void DeleteGeometry(GpuGeometry& g);
/// Uploads `image` into the bound GL_TEXTURE_2D with its whole mip chain, box-filtered on the
/// CPU. `scratch` is working space (kept by the caller so that re-uploads do not allocate).
void UploadMipChain(const Image& image, std::vector<uint8_t>& scratch);

}  // namespace cs
