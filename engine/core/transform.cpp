#include "engine/core/transform.h"

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/scene_object.h"

namespace cs {

Transform* Transform::parent() const {
  SceneObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkDirty();
}

Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (Transform* t = parent(); t; t = t->parent())
    q = t->localRotation_ * q;
  return q;
}

Vec3 Transform::lossyScale() const {
  const Mat4& m = localToWorld();
  return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

void Transform::SetPosition(const Vec3& p) {
  Transform* t = parent();
  SetLocalPosition(t ? t->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& q) {
  Transform* t = parent();
  // Rotations are unit quaternions, so the conjugate is the inverse.
  SetLocalRotation(t ? glm::conjugate(t->rotation()) * q : q);
}

Mat4 Transform::worldToLocal() const { return glm::affineInverse(localToWorld()); }

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
  const Vec3 dir = target - position();
  if (glm::dot(dir, dir) < 1e-12f) return;
  const Vec3 f = glm::normalize(dir);
  Vec3 r = glm::cross(worldUp, f);
  if (glm::dot(r, r) < 1e-12f) r = glm::cross(kForward, f);  // looking along worldUp
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

const Mat4& Transform::localToWorld() const {
  if (dirty_) {
    Mat4 local = glm::mat4_cast(localRotation_);
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = Vec4(localPosition_, 1);
    Transform* t = parent();
    localToWorld_ = t ? t->localToWorld() * local : local;
    dirty_ = false;
  }
  return localToWorld_;
}

void Transform::MarkDirty() {
  // A node only becomes clean after its ancestors did, so under a dirty node everything is
  // dirty already and the walk can stop there.
  if (dirty_) return;
  dirty_ = true;
  for (size_t i = 0; i < owner_.childCount(); ++i)
    owner_.child(i)->transform().MarkDirty();
}

}  // namespace cs
