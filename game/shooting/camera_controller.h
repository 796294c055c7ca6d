#pragma once
// CameraController: the main camera follows one target with a fixed offset and a smoothed
// catch-up (after all updates of the frame, on scaled time), and can go back to its creation
// pose. FollowObject lets any object trail a target in the x-y plane.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"

namespace cs {
class SceneObject;
}

namespace curveshot {

class CameraController : public cs::Component {
 public:
  CS_COMPONENT(CameraController)

  cs::Ref<cs::SceneObject> trsTarget;  ///< followed object; none: the camera stands still
  cs::Vec3 offset{0, 6, -7};           ///< [Units: m] goal = target position + offset
  float smoothSpeed = 0.125f;          ///< [Units: 1/s] share of the gap closed per second
  cs::Vec3 posOrigin{0};               ///< world position on creation
  cs::Vec3 rotateOrigin{0};            ///< world Euler degrees on creation

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  /// The main camera's controller, or nullptr.
  static CameraController* OfMainCamera(cs::World& world);

  cs::SceneObject* TrsTarget() const;
  void SetTrsTarget(cs::SceneObject* target) { trsTarget = target; }
  /// Rotation back at once; position back over 0.25 s. The target is kept.
  void SetDefault();

 protected:
  void OnCreated() override;
  void OnLateUpdate() override;
};

class FollowObject : public cs::Component {
 public:
  CS_COMPONENT(FollowObject)

  cs::Ref<cs::SceneObject> _target;
  float _valueLerp = 0.1f;  ///< share of the remaining distance per frame

  void DescribeFields(cs::FieldVisitor& v) override;

  /// Accepted and ignored: the target comes only from authoring.
  void SetTargert(cs::SceneObject* target);

 protected:
  void OnLateUpdate() override;
};

}  // namespace curveshot
