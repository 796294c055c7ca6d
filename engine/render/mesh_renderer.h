#pragma once
// Renderers: components that put something on screen and know where it is.
//
// - `Renderer` is the base every drawable component derives from; lookups for "the first
//   renderer in this subtree" (a stage's depth, an effect's size) use GetComponentInChildren.
// - `MeshRenderer` draws one mesh of the mesh library with a material; its world bounds work
//   headless too, since they come from the mesh data, not from the GPU.
// - Visibility is what the last rendered frame saw: a renderer inside the main camera's view
//   is visible. Headless nothing is drawn, so nothing is ever visible.
// - A renderer is on its world's render list (render_registry.h) while it is enabled on an
//   active object; a subclass that overrides OnEnabled or OnDisabled calls the base's first.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/same_text.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_registry.h"

namespace cs {

struct StaticBatch;

class Renderer : public Component {
 public:
  /// World-space box around what is drawn. [Units: m]
  virtual Bounds worldBounds() const = 0;

  /// True when this frame's or the previous frame's rendering had this renderer inside the
  /// camera's view (game code reads it before this frame is drawn).
  bool isVisible() const;

  /// Called by the renderer: this renderer was inside the view in frame `frame`.
  void MarkVisible(int64_t frame) { visibleFrame_ = frame; }

  /// The renderer's cache of the material this renderer names.
  ResolvedMaterial& resolvedMaterial() const { return resolvedMaterial_; }

 protected:
  explicit Renderer(RenderRegistry::Kind kind) : kind_(kind) {}
  ~Renderer() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  mutable ResolvedMaterial resolvedMaterial_;
  int64_t visibleFrame_ = -1;
  RenderRegistry::Slot listSlot_;
  RenderRegistry::Kind kind_;
};

class MeshRenderer : public Renderer {
 public:
  CS_COMPONENT(MeshRenderer)
  MeshRenderer() : Renderer(RenderRegistry::Kind::kMesh) {}
  Asset<AssetKind::kMesh> mesh;          ///< a mesh library name: "box", "plane"…
  Asset<AssetKind::kMaterial> material;  ///< a material name; "" = the default lit material
  Color color;                           ///< multiplied with the material's colour
  bool castShadows = true;
  /// Never moves once created: the renderer merges static meshes of one material into one
  /// draw (static batching). Moving a batched object afterwards does not move its drawing.
  bool isStatic = false;

  void DescribeFields(FieldVisitor& v) override {
    Field(v, "mesh", mesh);
    Field(v, "material", material);
    Field(v, "color", color);
    Field(v, "castShadows", castShadows);
    Field(v, "static", isStatic);
  }

  /// The mesh named by `mesh`, or nullptr (an unknown name is reported once when created).
  /// Looked up again only when the name changes (or while it names no known mesh).
  const Mesh* resolvedMesh() const {
    // Inline: the renderer asks for every mesh every frame, and the name seldom changes.
    if (meshFound_ && SameText(mesh.name, meshFoundName_)) return meshFound_;
    return FindMesh();
  }
  Bounds worldBounds() const override;

  /// The static batch that draws this renderer, or nullptr when it is drawn on its own.
  StaticBatch* staticBatch() const { return batch_.get(); }
  /// What the frame's planning last worked out from this renderer's placement, kept so that an
  /// unmoved renderer is not measured again every frame. Owned by the renderer system.
  struct PlacementCache {
    uint32_t change = 0;  ///< the transform's changeCount() it was made from; 0 = never made
    Bounds local;         ///< the mesh's own box it was made from
    Bounds world;
    bool mirrored = false;    ///< placed with a negative scale
    uint64_t viewSerial = 0;  ///< the view volume `inView` was decided in; 0 = none
    bool inView = false;
  };
  PlacementCache& placementCache() const { return placement_; }
  /// This renderer's part of its batch (see StaticBatch::members).
  uint32_t batchMember() const { return batchMember_; }
  /// Called by static batching: from now on `batch` draws this renderer.
  void SetStaticBatch(std::shared_ptr<StaticBatch> batch, uint32_t member);

 protected:
  void OnCreated() override;

 private:
  std::shared_ptr<StaticBatch> batch_;  // shared by every member; freed with the last one
  uint32_t batchMember_ = 0;
  // The mesh `mesh` named when last looked up: the library never drops a mesh (a replaced one
  // is overwritten in place), so only a new name needs another lookup.
  mutable const Mesh* meshFound_ = nullptr;
  mutable PlacementCache placement_;
  mutable std::string meshFoundName_;
  const Mesh* FindMesh() const;  // looks `mesh` up and keeps what it found
};

}  // namespace cs
