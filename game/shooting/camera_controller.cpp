/*
 * Moves objects after a target by closing part of the remaining gap in each late update, when the
 * target has already moved. CameraController scales that part by time and adds an offset, while
 * FollowObject uses a fixed part per frame. Without a target both stay where they are.
 */
#include "game/shooting/camera_controller.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_system.h"

namespace curveshot {
namespace {

constexpr float kResetSeconds = 0.25f;

}  // namespace

void CameraController::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "trsTarget", trsTarget);
  Field(v, "offset", offset);
  Field(v, "smoothSpeed", smoothSpeed);
}

void CameraController::DescribeState(cs::FieldVisitor& v) {
  Field(v, "posOrigin", posOrigin);
  Field(v, "rotateOrigin", rotateOrigin);
}

CameraController* CameraController::OfMainCamera(cs::World& world) {
  cs::Camera* camera = cs::Camera::Main(world);
  return camera ? camera->object().GetComponent<CameraController>() : nullptr;
}

cs::SceneObject* CameraController::TrsTarget() const {
  return trsTarget.get();
}

void CameraController::OnCreated() {
  posOrigin = transform().position();
  rotateOrigin = transform().eulerAngles();
}

void CameraController::OnLateUpdate() {
  const cs::SceneObject* target = trsTarget.get();
  if (!target) return;
  const cs::Vec3 goal = target->transform().position() + offset;
  // With the default 0.125 and a frame of 0.04 s, the camera covers 0.005 of the gap. The clamp
  // keeps a long frame from carrying it past the goal.
  const float t = std::clamp(smoothSpeed * world().time().deltaTime(), 0.0f, 1.0f);
  const cs::Vec3 from = transform().position();
  transform().SetPosition(from + (goal - from) * t);
}

void CameraController::SetDefault() {
  // OnLateUpdate writes the same position while a target is set, so clear the target first if the
  // camera is to rest here.
  Tweens(world()).Move(transform(), posOrigin, kResetSeconds);
  transform().SetEulerAngles(rotateOrigin);
}

void FollowObject::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "_target", _target);
  Field(v, "_valueLerp", _valueLerp);
}

void FollowObject::SetTargert(cs::SceneObject* /*target*/) {}

void FollowObject::OnLateUpdate() {
  const cs::SceneObject* target = _target.get();
  if (!target) return;
  const cs::Vec3 p = target->transform().position();
  // The goal's z is 0, so the object also drifts to that plane, whatever the target's depth.
  const cs::Vec3 goal{p.x, p.y, 0};
  const cs::Vec3 from = transform().position();
  transform().SetPosition(from + (goal - from) * _valueLerp);
}

}  // namespace curveshot
