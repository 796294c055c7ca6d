#pragma once
// Placement of a scene object: local position, rotation and scale relative to its parent.
//
// - World matrix and world rotation are cached and recomputed on demand after a change (one
//   walk up to the first clean ancestor). A change dirties the subtree, which stops early at
//   nodes that are dirty already; a setter given the value already held dirties nothing.
// - `changeCount()` lets a reader (physics, say) skip a transform that has not moved since it
//   last read it, without touching its matrix.
// - World setters convert into the parent's space, so they hold under any parent placement.
// - Every scene object has exactly one; it lives inside the object (`SceneObject::transform()`).

#include <cstdint>

#include "engine/core/math.h"

namespace cs {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return owner_; }
  /// The parent's transform, or nullptr at the root.
  Transform* parent() const;

  // Local placement.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }
  void SetLocalScale(const Vec3& s);

  // World placement.
  Vec3 position() const { return Vec3(localToWorld()[3]); }
  Quat rotation() const {
    if (rotationDirty_) UpdateRotation();
    return rotation_;
  }
  Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
  /// World scale read off the matrix columns (exact without shear).
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
  /// Sets position and rotation in world space at once.
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 up() const { return rotation() * kUp; }
  Vec3 right() const { return rotation() * kRight; }

  /// Turns so that forward points at `target` (no roll; `worldUp` picks the up side).
  void LookAt(const Vec3& target, const Vec3& worldUp = kUp);

  const Mat4& localToWorld() const {
    if (dirty_) UpdateMatrix();
    return localToWorld_;
  }
  /// Inverse of localToWorld (an affine inverse: cheaper than a general one).
  Mat4 worldToLocal() const;

  Vec3 TransformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
  Vec3 InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }
  /// Rotates a direction (ignores scale and position).
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::conjugate(rotation()) * d; }
  /// Transforms a vector by rotation and scale (ignores position).
  Vec3 TransformVector(const Vec3& v) const { return Vec3(localToWorld() * Vec4(v, 0)); }

  /// Called by the hierarchy after a re-parent: the world placement of the subtree is stale.
  void MarkDirty();

  /// Changes whenever the world placement may differ from what `localToWorld()` last returned
  /// (this transform's or an ancestor's local placement, or the parent, was set). Never 0, so a
  /// reader may keep 0 for "not read yet". Read `localToWorld()` before keeping the count: a
  /// change to a transform that nobody has read since the last one does not count again.
  uint32_t changeCount() const { return changes_; }

 private:
  void UpdateMatrix() const;
  void UpdateRotation() const;

  SceneObject& owner_;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  mutable Mat4 localToWorld_{1};
  mutable Quat rotation_{1, 0, 0, 0};
  uint32_t changes_ = 1;
  // Dirty flags, one per cache. A matrix is only cleaned after the parent's, a rotation only
  // with its matrix: under a dirty matrix every node is dirty in both.
  mutable bool dirty_ = true;
  mutable bool rotationDirty_ = true;
};

}  // namespace cs
