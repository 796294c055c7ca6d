#pragma once
// The scene's sun: one directional light with the ambient term and its shadow settings.
//
// - The light shines along its object's forward axis (+Z); rotate the object to aim it.
// - The renderer uses the first enabled Light it finds (a scene has one), in the order of its
//   render list (render_registry.h); without any, a default sun comes from above and behind
//   the camera's usual view.

#include "engine/core/component.h"
#include "engine/render/render_registry.h"

namespace cs {

class Light : public Component {
 public:
  CS_COMPONENT(Light)
  Color color{1.0f, 0.96f, 0.88f, 1};
  float intensity = 1;                         ///< [Limit: >= 0]
  Color ambientColor{0.42f, 0.45f, 0.55f, 1};  ///< added to every lit surface
  bool shadows = true;                         ///< casts shadows from MeshRenderers
  float shadowStrength = 0.6f;                 ///< [Limit: 0..1] how dark a shadow is
  float shadowDistance = 40;                   ///< [Units: m] shadows drawn up to here

  void DescribeFields(FieldVisitor& v) override {
    Field(v, "color", color);
    Field(v, "intensity", intensity);
    Field(v, "ambientColor", ambientColor);
    Field(v, "shadows", shadows);
    Field(v, "shadowStrength", shadowStrength);
    Field(v, "shadowDistance", shadowDistance);
  }

  ~Light() override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  RenderRegistry::Slot listSlot_;
};

}  // namespace cs
