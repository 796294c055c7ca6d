#include "engine/render/gpu_cache.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "engine/platform/gl_api.h"
#include "engine/render/render_queue.h"
#include "engine/render/static_batching.h"

namespace cs {
namespace {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct BatchVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  uint32_t color;
};

void* Offset(size_t bytes) {
  return reinterpret_cast<void*>(bytes);
}

// Returns with the new vertex array still bound, because the callers attach the instance
// attributes to it next. It is bound before the index buffer since the GL_ELEMENT_ARRAY_BUFFER
// binding is stored in the vertex array.
template <class Vertex>
GpuGeometry Upload(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices) {
  GpuGeometry g;
  gl::GenVertexArrays(1, &g.vao);
  gl::BindVertexArray(g.vao);
  gl::GenBuffers(1, &g.vertexBuffer);
  gl::BindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_STATIC_DRAW);
  gl::GenBuffers(1, &g.indexBuffer);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
  const GLsizei stride = sizeof(Vertex);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex, position)));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex, normal)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex, uv)));
  if constexpr (std::is_same_v<Vertex, BatchVertex>) {
    gl::EnableVertexAttribArray(3);
    gl::VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            Offset(offsetof(Vertex, color)));
  }
  g.indexCount = static_cast<uint32_t>(indices.size());
  g.vertexCount = static_cast<uint32_t>(vertices.size());
  return g;
}

// One mip level down: each texel of `dst` (max(1, w/2) x max(1, h/2)) the mean of the up to
// 2x2 texels of `src` (w x h) above it.
void HalveRgba(const uint8_t* src, int w, int h, uint8_t* dst) {
  const int dw = std::max(1, w / 2), dh = std::max(1, h / 2);
  for (int y = 0; y < dh; ++y) {
    // The clamps matter only for a side of 1, where both samples hit the same texel. On a longer
    // odd side the last row or column is left out: a width of 5 gives 2 texels, from columns 0-1
    // and 2-3.
    const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
    for (int x = 0; x < dw; ++x) {
      const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
      for (int c = 0; c < 4; ++c) {
        const auto texel = [&](int tx, int ty) { return src[(ty * w + tx) * 4 + c]; };
        const int sum = texel(x0, y0) + texel(x1, y0) + texel(x0, y1) + texel(x1, y1);
        // Adding 2 rounds to nearest: 10, 11, 11, 11 sum to 43 and give 45 / 4 = 11, where plain
        // division would give 10.
        dst[(y * dw + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
}

}  // namespace

// NOTE: the mip levels are filtered here rather than by glGenerateMipmap: on Mesa's software
// GL that call JIT-compiles a blit pipeline, a fifth of the time to the first rendered frame.
void UploadMipChain(const Image& image, std::vector<uint8_t>& scratch) {
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.pixels.data());
  // Every level below the first, one after another (a chain is under a third of level 0).
  size_t bytes = 0;
  // A 5x3 image has levels 2x1 and 1x1 below it, so 8 + 4 = 12 bytes; a 1x1 image needs none and
  // both loops are skipped.
  for (int w = image.width, h = image.height; w > 1 || h > 1;) {
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
    bytes += static_cast<size_t>(w) * h * 4;
  }
  scratch.resize(bytes);
  const uint8_t* src = image.pixels.data();
  uint8_t* dst = scratch.data();
  int w = image.width, h = image.height;
  for (GLint mip = 1; w > 1 || h > 1; ++mip) {
    HalveRgba(src, w, h, dst);
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
    gl::TexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, dst);
    // The level just written becomes the source of the next, and dst moves past it by its own
    // size, so the two do not overlap.
    src = dst;
    dst += static_cast<size_t>(w) * h * 4;
  }
}

void DeleteGeometry(GpuGeometry& g) {
  if (g.vao) gl::DeleteVertexArrays(1, &g.vao);
  if (g.vertexBuffer) gl::DeleteBuffers(1, &g.vertexBuffer);
  if (g.indexBuffer) gl::DeleteBuffers(1, &g.indexBuffer);
  g = {};
}

GpuCache::~GpuCache() {
  Release();
}

void GpuCache::Init() {
  gl::GenBuffers(1, &instanceBuffer_);
  gl::GenTextures(1, &white_);
  gl::BindTexture(GL_TEXTURE_2D, white_);
  const uint8_t texel[4] = {255, 255, 255, 255};
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Meshes leave location 3 (vertex colour) off; it then reads this constant.
  gl::VertexAttrib4f(3, 1, 1, 1, 1);
}

void GpuCache::Release() {
  // A cache destroyed before GL was loaded must not call the gl functions. A second Release finds
  // empty maps and zero names and deletes nothing.
  if (!gl::Loaded()) return;
  for (auto& [mesh, g] : meshes_)
    DeleteGeometry(g);
  meshes_.clear();
  for (auto& [id, b] : batches_)
    DeleteGeometry(b.geometry);
  batches_.clear();
  for (auto& [image, t] : textures_)
    gl::DeleteTextures(1, &t.id);
  textures_.clear();
  if (instanceBuffer_) gl::DeleteBuffers(1, &instanceBuffer_);
  if (white_) gl::DeleteTextures(1, &white_);
  instanceBuffer_ = white_ = 0;
  instanceCapacity_ = 0;
}

// Needs the target vertex array bound, since enable flags, divisors and pointers are stored in it.
// A divisor of 1 advances locations 4 to 8 once per instance instead of once per vertex.
void GpuCache::AttachInstanceAttributes() {
  gl::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  for (GLuint i = 0; i < 5; ++i) {
    gl::EnableVertexAttribArray(4 + i);
    gl::VertexAttribDivisor(4 + i, 1);
  }
  BindInstances(0);
}

// A matrix attribute takes one location per column, so model fills 4 to 7; column 2, for example,
// is location 6, 2 * sizeof(Vec4) into the matrix. Shifting the base offset starts a draw at
// `first` without a base-instance draw call, which GL 3.3 core and ES 3.0 lack.
void GpuCache::BindInstances(uint32_t first) {
  const size_t base = static_cast<size_t>(first) * sizeof(InstanceData);
  const GLsizei stride = sizeof(InstanceData);
  gl::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  for (GLuint c = 0; c < 4; ++c)
    gl::VertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, stride,
                            Offset(base + offsetof(InstanceData, model) + c * sizeof(Vec4)));
  gl::VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                          Offset(base + offsetof(InstanceData, color)));
}

const GpuGeometry& GpuCache::Mesh(const cs::Mesh& mesh) {
  auto it = meshes_.find(&mesh);
  // Different counts mark the entry as stale. Its GL objects are then deleted and the same map
  // slot is refilled, so a reference handed out earlier shows the new geometry.
  if (it != meshes_.end() && it->second.indexCount == mesh.indices.size() &&
      it->second.vertexCount == mesh.positions.size())
    return it->second;
  if (it != meshes_.end()) DeleteGeometry(it->second);
  std::vector<MeshVertex> vertices(mesh.positions.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    vertices[i].position = mesh.positions[i];
    vertices[i].normal = i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0);
    vertices[i].uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0);
  }
  GpuGeometry g = Upload(vertices, mesh.indices);
  AttachInstanceAttributes();
  gl::BindVertexArray(0);
  return meshes_[&mesh] = g;
}

const GpuGeometry& GpuCache::Batch(const StaticBatch& batch, int64_t frame) {
  auto it = batches_.find(batch.id);
  if (it != batches_.end()) {
    it->second.lastUsed = frame;
    return it->second.geometry;
  }
  std::vector<BatchVertex> vertices(batch.positions.size());
  for (size_t i = 0; i < vertices.size(); ++i)
    vertices[i] = {batch.positions[i], batch.normals[i], batch.uvs[i], batch.colors[i]};
  Batch_ b;
  b.geometry = Upload(vertices, batch.indices);
  AttachInstanceAttributes();
  gl::BindVertexArray(0);
  b.lastUsed = frame;
  b.cpu = batch.weak_from_this();
  return (batches_[batch.id] = std::move(b)).geometry;
}

uint32_t GpuCache::Texture(const Image* image, int64_t frame) {
  if (!image || image->empty()) return white_;
  Texture_& t = textures_[image];
  t.lastUsed = frame;
  // A hit returns the name without binding it, so callers cannot rely on the texture being bound.
  // A new entry has id 0 and falls through; a changed image is loaded again into the same GL name.
  if (t.id && t.version == image->version && t.width == image->width && t.height == image->height &&
      t.pixels == image->pixels.data())
    return t.id;
  if (!t.id) gl::GenTextures(1, &t.id);
  gl::BindTexture(GL_TEXTURE_2D, t.id);
  UploadMipChain(*image, mipScratch_);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  t.version = image->version;
  t.width = image->width;
  t.height = image->height;
  t.pixels = image->pixels.data();
  return t.id;
}

void GpuCache::UploadInstances(const void* data, size_t bytes) {
  gl::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  if (bytes > instanceCapacity_) {
    instanceCapacity_ = bytes * 2;
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
                   GL_STREAM_DRAW);
  } else {
    // Orphaning lets the driver keep drawing last frame's data while we write this frame's.
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
                   GL_STREAM_DRAW);
  }
  if (bytes) gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

void GpuCache::Evict(int64_t frame, int64_t frames) {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame - it->second.lastUsed > frames) {
      gl::DeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  const std::weak_ptr<const StaticBatch> unowned;
  for (auto it = batches_.begin(); it != batches_.end();) {
    const std::weak_ptr<const StaticBatch>& cpu = it->second.cpu;
    // owner_before both ways: whether `cpu` ever pointed at a shared batch, even if expired now.
    const bool wasShared = cpu.owner_before(unowned) || unowned.owner_before(cpu);
    if (frame - it->second.lastUsed > frames || (wasShared && cpu.expired())) {
      DeleteGeometry(it->second.geometry);
      it = batches_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace cs
