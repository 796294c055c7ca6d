// What the GPU cache keeps and frees, on a real GL context (Mesa, offscreen; see gl_child.h).
#include "engine/render/gpu_cache.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/asset/image.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/mesh.h"
#include "engine/render/static_batching.h"
#include "tests/engine/render/gl_child.h"

namespace cs {
namespace {

// A one-triangle batch, held as the static batcher holds it (shared by its members).
std::shared_ptr<StaticBatch> Triangle(uint64_t id) {
  auto b = std::make_shared<StaticBatch>();
  b->id = id;
  b->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  b->normals.assign(3, {0, 0, 1});
  b->uvs.assign(3, {0, 0});
  b->colors.assign(3, 0xffffffffu);
  b->indices = {0, 1, 2};
  return b;
}

Image Checker() {
  Image image;
  image.width = image.height = 4;
  image.pixels.assign(4 * 4 * 4, 200);
  return image;
}

// A level change: the last level's batches and images go with it, the new level draws its own.
// Whatever the old level left must be off the GPU after the next eviction pass, however recently
// it was drawn; what the new level draws stays, and so does a batch still alive but idle for
// less than the eviction age.
TEST(GpuCache, ALevelChangeFreesWhatTheLastLevelLeft) {
  CS_RUN_IN_GL_CHILD();
  SdlWindow::Result opened = SdlWindow::Open("gpu cache", 16, 16, false, GlProfile::kCore33);
  if (!opened.window) GTEST_SKIP() << "no GL context: " << opened.error;
  {
    GpuCache cache;
    cache.Init();
    const Mesh box = primitives::Box();
    std::shared_ptr<StaticBatch> oldLevel = Triangle(1), newLevel = Triangle(2), idle = Triangle(3);
    Image oldImage = Checker(), newImage = Checker();
    cache.Mesh(box);
    cache.Batch(*oldLevel, 100);
    cache.Batch(*idle, 100);
    cache.Texture(&oldImage, 100);
    EXPECT_EQ(cache.batchCount(), 2u);
    EXPECT_EQ(cache.textureCount(), 1u);

    oldLevel.reset();  // the level is destroyed on frame 101
    cache.Batch(*newLevel, 101);
    cache.Texture(&newImage, 101);
    cache.Mesh(box);  // shared meshes are drawn by every level
    cache.Evict(120);
    EXPECT_EQ(cache.batchCount(), 2u) << "the new level's batch and the idle one";
    EXPECT_EQ(cache.textureCount(), 2u) << "an image is freed when it has not been drawn for long";
    EXPECT_EQ(cache.meshCount(), 1u);

    // Long after: only what is drawn stays.
    cache.Batch(*newLevel, 400);
    cache.Texture(&newImage, 400);
    cache.Evict(400);
    EXPECT_EQ(cache.batchCount(), 1u);
    EXPECT_EQ(cache.textureCount(), 1u);
    // An evicted batch that is still alive is uploaded again when drawn.
    EXPECT_NE(cache.Batch(*idle, 401).vao, 0u);
    EXPECT_EQ(cache.batchCount(), 2u);
    cache.Release();
    EXPECT_EQ(cache.batchCount() + cache.textureCount() + cache.meshCount(), 0u);
  }
}

// A batch the cache cannot see the owner of (not held by a shared_ptr) is kept by age alone.
TEST(GpuCache, ABatchWithoutASharedOwnerIsFreedByAgeOnly) {
  CS_RUN_IN_GL_CHILD();
  SdlWindow::Result opened = SdlWindow::Open("gpu cache", 16, 16, false, GlProfile::kCore33);
  if (!opened.window) GTEST_SKIP() << "no GL context: " << opened.error;
  {
    GpuCache cache;
    cache.Init();
    StaticBatch local = *Triangle(7);
    cache.Batch(local, 0);
    cache.Evict(60);
    EXPECT_EQ(cache.batchCount(), 1u);
    cache.Evict(200);
    EXPECT_EQ(cache.batchCount(), 0u);
    cache.Release();
  }
}

}  // namespace
}  // namespace cs
