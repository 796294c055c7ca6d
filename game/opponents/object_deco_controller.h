#pragma once
// ObjectDecoController: a breakable prop (a crate, a vase). The first disc that touches it
// shows a hit effect, swaps the prop for its broken version and dies, power or not.
//
// - trsDecoBroken is the broken version, used as a template: usually an inactive child of the
//   prop, so that it travels with the prop's template and shows only in copies.
// - Only objects tagged "Bullet" count.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace curveshot {

class ObjectDecoController : public cs::Component {
 public:
  CS_COMPONENT(ObjectDecoController)

  /// [Units: s] lifetime of the hit effect.
  static constexpr float kFxSeconds = 1.0f;

  cs::Ref<cs::SceneObject> trsDecoBroken;  ///< authored: the broken version

  void DescribeFields(cs::FieldVisitor& v) override;

  /// Puts an active copy of trsDecoBroken under the prop's parent, at the prop's world position
  /// (the copy keeps its own local rotation and scale), and destroys the prop at the end of the
  /// frame. Returns the copy, or nullptr when no broken version is set (the prop still goes).
  cs::SceneObject* Broken();

 protected:
  void OnTriggerEnter(const cs::Contact& contact) override;

 private:
  void ShowHit();
};

}  // namespace curveshot
