#include "engine/core/transform.h"

#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/scene_object.h"

namespace cs {

namespace {

// Bit for bit, so that a -0 replacing a 0 still counts as a change.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

Transform* Transform::parent() const {
  SceneObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

// Animation and game code set every frame what often has not changed (a bone at rest, an
// enemy standing still): an unchanged value must not dirty the subtree below it.
void Transform::SetLocalPosition(const Vec3& p) {
  if (SameBits(p, localPosition_)) return;
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) {
  const Quat n = glm::normalize(q);
  if (SameBits(n, localRotation_)) return;
  localRotation_ = n;
  MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
  if (SameBits(s, localScale_)) return;
  localScale_ = s;
  MarkDirty();
}

void Transform::UpdateRotation() const {
  // A clean rotation needs a clean matrix (see MarkDirty); the matrix is wanted alongside the
  // rotation nearly always (a pose is both).
  localToWorld();
  // One product on the parent's cached rotation. NOTE: root-down rounds differently from a
  // walk up from the leaf (float products do not associate); recorded runs and dumps depend on
  // the bits, so keep the order.
  Transform* p = parent();
  rotation_ = p ? p->rotation() * localRotation_ : localRotation_;
  rotationDirty_ = false;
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

Mat4 Transform::worldToLocal() const {
  return glm::affineInverse(localToWorld());
}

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

void Transform::UpdateMatrix() const {
  Mat4 local = glm::mat4_cast(localRotation_);
  local[0] *= localScale_.x;
  local[1] *= localScale_.y;
  local[2] *= localScale_.z;
  local[3] = Vec4(localPosition_, 1);
  Transform* t = parent();
  localToWorld_ = t ? t->localToWorld() * local : local;
  dirty_ = false;
}

void Transform::MarkDirty() {
  // A matrix only becomes clean after its ancestors' did, and a rotation only with its matrix:
  // under a dirty matrix everything is dirty already and the walk can stop there.
  if (dirty_) return;
  dirty_ = true;
  rotationDirty_ = true;
  if (++changes_ == 0) changes_ = 1;
  for (size_t i = 0; i < owner_.childCount(); ++i)
    owner_.child(i)->transform().MarkDirty();
}

}  // namespace cs
