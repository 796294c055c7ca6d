// Renderer3D's UI passes: world-space canvases in the scene, the impact flash over it, the
// screen-space UI on top.

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/platform/gl_api.h"
#include "engine/render/renderer_3d.h"
#include "engine/render/renderer_gpu.h"
#include "engine/render/screen_feedback.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_system.h"

namespace cs {

using render_gpu::Offset;

// ---- UI -----------------------------------------------------------------------------------

namespace {

// Streams a draw list into the bound vertex array's buffers, growing them with room to spare.
void UploadUi(const UiDrawList& ui, uint32_t vertices, size_t& vertexCapacity, uint32_t indices,
              size_t& indexCapacity) {
  const size_t vbytes = ui.vertices.size() * sizeof(UiVertex);
  const size_t ibytes = ui.indices.size() * sizeof(uint32_t);
  gl::BindBuffer(GL_ARRAY_BUFFER, vertices);
  // Capacities are in bytes and live in the caller's Gpu fields, so growth carries over to later
  // frames. A list needing 3000 bytes against a capacity of 2000 raises it to 6000, and later
  // lists up to that size leave it alone.
  if (vbytes > vertexCapacity) vertexCapacity = vbytes * 2;
  // Respecifying the storage with no data lets the driver hand out fresh memory instead of waiting
  // for draws that still read the old contents. It has to precede the BufferSubData call, which
  // cannot write past the current storage.
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity), nullptr, GL_STREAM_DRAW);
  gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), ui.vertices.data());
  // The element buffer binding belongs to the bound vertex array, so the caller must bind its own
  // array before calling this.
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
  if (ibytes > indexCapacity) indexCapacity = ibytes * 2;
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity), nullptr,
                 GL_STREAM_DRAW);
  gl::BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), ui.indices.data());
}

}  // namespace

void Renderer3D::DrawWorldUi(const UiWorldDrawList& ui, const FrameView& view) {
  const UiDrawList& list = ui.list;
  // The inspection views show the scene's surfaces only.
  if (ui.canvases.empty() || list.indices.empty() || view.replacement != ReplacementView::kNone)
    return;
  Gpu& g = *gpu_;
  // Scenery in front hides a panel; the layers of one panel lie in one plane, so they write no
  // depth and stack in drawing order.
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_CULL_FACE);
  UseBlend(BlendMode::kAlpha);
  gl::UseProgram(g.uiWorld.id());
  g.currentProgram = g.uiWorld.id();
  gl::Uniform1i(g.uiWorldU.texture, 0);
  const int matrix = g.uiWorldU.matrix;
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindVertexArray(g.worldUiVao);
  UploadUi(list, g.worldUiVertices, g.worldUiVertexCapacity, g.worldUiIndices,
           g.worldUiIndexCapacity);
  const auto indexCount = static_cast<uint32_t>(list.indices.size());
  for (const UiWorldCanvas& canvas : ui.canvases) {
    const Mat4 m = view.viewProjection * canvas.model;
    gl::UniformMatrix4fv(matrix, 1, GL_FALSE, glm::value_ptr(m));
    const uint32_t end = std::min(canvas.firstIndex + canvas.indexCount, indexCount);
    for (const UiBatch& b : list.batches) {
      const uint32_t from = std::max(b.firstIndex, canvas.firstIndex);
      const uint32_t to = std::min(b.firstIndex + b.indexCount, end);
      if (from >= to) continue;
      gl::BindTexture(GL_TEXTURE_2D, g.cache.Texture(b.image, frame_));
      gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(to - from), GL_UNSIGNED_INT,
                       Offset(from * sizeof(uint32_t)));
      ++stats_.drawCalls;
      ++stats_.uiDrawCalls;
    }
  }
  gl::DepthMask(GL_TRUE);
  UseBlend(BlendMode::kOpaque);
}

// The whole screen as one quad of the UI shader (a 1×1 "screen"), through `texture`, with
// `flipped` reading the texture bottom row first (a framebuffer's colour).
void Renderer3D::DrawScreenQuad(uint32_t texture, Color color, BlendMode blend, bool flipped) {
  Gpu& g = *gpu_;
  const float top = flipped ? 1.0f : 0.0f, bottom = 1.0f - top;
  const UiVertex quad[6] = {{{0, 0}, {0, top}, color},    {{1, 0}, {1, top}, color},
                            {{1, 1}, {1, bottom}, color}, {{0, 0}, {0, top}, color},
                            {{1, 1}, {1, bottom}, color}, {{0, 1}, {0, bottom}, color}};
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::DepthMask(GL_FALSE);
  UseBlend(blend);
  gl::UseProgram(g.ui.id());
  g.currentProgram = g.ui.id();
  gl::Uniform2f(g.uiU.screen, 1, 1);
  gl::Uniform1i(g.uiU.texture, 0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, texture);
  gl::BindVertexArray(g.flashVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, g.flashVertices);
  gl::BufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
  gl::DrawArrays(GL_TRIANGLES, 0, 6);
  ++stats_.drawCalls;
  gl::DepthMask(GL_TRUE);
  UseBlend(BlendMode::kOpaque);
}

void Renderer3D::DrawFlash() {
  const float alpha = feedback_.flashAlpha();
  if (alpha <= 0) return;
  DrawScreenQuad(gpu_->cache.whiteTexture(), Color{1, 1, 1, alpha}, BlendMode::kAdditive, false);
}

// The scene drawn at a lower resolution, scaled up to the screen. Not a framebuffer blit: a
// blit cannot draw into a multisampled screen, and a browser's canvas is one (WebGL refuses it,
// and the scene would be missing).
void Renderer3D::DrawScaledScene() {
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::Viewport(0, 0, framebuffer_.x, framebuffer_.y);
  DrawScreenQuad(gpu_->sceneColor, Color{1, 1, 1, 1}, BlendMode::kOpaque, true);
}

void Renderer3D::DrawUi(const UiDrawList& ui, Vec2 screen) {
  if (ui.batches.empty() || ui.indices.empty()) return;
  Gpu& g = *gpu_;
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::DepthMask(GL_FALSE);
  g.blend = BlendMode::kOpaque;
  UseBlend(BlendMode::kAlpha);
  gl::UseProgram(g.ui.id());
  g.currentProgram = g.ui.id();
  screen = glm::max(screen, Vec2(1));
  gl::Uniform2f(g.uiU.screen, screen.x, screen.y);
  gl::Uniform1i(g.uiU.texture, 0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindVertexArray(g.uiVao);
  UploadUi(ui, g.uiVertices, g.uiVertexCapacity, g.uiIndices, g.uiIndexCapacity);
  // Clip rectangles are in screen pixels from the top; GL's scissor counts from the bottom of
  // the framebuffer.
  const Vec2 toFramebuffer = Vec2(framebuffer_) / screen;
  for (const UiBatch& b : ui.batches) {
    if (b.indexCount == 0 || b.firstIndex + b.indexCount > ui.indices.size()) continue;
    if (b.clip.z > 0) {
      gl::Enable(GL_SCISSOR_TEST);
      const float x = b.clip.x * toFramebuffer.x, w = b.clip.z * toFramebuffer.x;
      const float h = b.clip.w * toFramebuffer.y;
      const float y = static_cast<float>(framebuffer_.y) - (b.clip.y * toFramebuffer.y + h);
      gl::Scissor(static_cast<GLint>(std::floor(x)), static_cast<GLint>(std::floor(y)),
                  static_cast<GLsizei>(std::ceil(w)), static_cast<GLsizei>(std::ceil(h)));
    } else {
      gl::Disable(GL_SCISSOR_TEST);
    }
    gl::BindTexture(GL_TEXTURE_2D, g.cache.Texture(b.image, frame_));
    gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                     Offset(b.firstIndex * sizeof(uint32_t)));
    ++stats_.drawCalls;
    ++stats_.uiDrawCalls;
  }
  gl::Disable(GL_SCISSOR_TEST);
  gl::DepthMask(GL_TRUE);
  UseBlend(BlendMode::kOpaque);
}

}  // namespace cs
