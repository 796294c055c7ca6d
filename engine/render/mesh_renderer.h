#pragma once
// Renderers: components that put something on screen and know where it is.
//
// - `Renderer` is the base every drawable component derives from; lookups for "the first
//   renderer in this subtree" (a stage's depth, an effect's size) use GetComponentInChildren.
// - `MeshRenderer` draws one mesh of the mesh library with a material; its world bounds work
//   headless too, since they come from the mesh data, not from the GPU.

#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace cs {

class Renderer : public Component {
 public:
  /// World-space box around what is drawn. [Units: m]
  virtual Bounds worldBounds() const = 0;
};

class MeshRenderer : public Renderer {
 public:
  CS_COMPONENT(MeshRenderer)
  Asset<AssetKind::kMesh> mesh;          ///< a mesh library name: "box", "plane"…
  Asset<AssetKind::kMaterial> material;  ///< a material name; "" = the default lit material
  Color color;                           ///< multiplied with the material's colour
  bool castShadows = true;

  void DescribeFields(FieldVisitor& v) override {
    Field(v, "mesh", mesh);
    Field(v, "material", material);
    Field(v, "color", color);
    Field(v, "castShadows", castShadows);
  }

  /// The mesh named by `mesh`, or nullptr (an unknown name is reported once when created).
  const Mesh* resolvedMesh() const;
  Bounds worldBounds() const override;

 protected:
  void OnCreated() override;
};

}  // namespace cs
