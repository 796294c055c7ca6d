#pragma once
// Triangle meshes as CPU data, shared by the renderer, physics (mesh colliders) and navigation
// (floor geometry).
//
// - Built-in primitives have unit size and are scaled by their object's transform:
//   "box" 1×1×1, "sphere" diameter 1, "capsule" height 2 / radius 0.5 along Y,
//   "cylinder" height 2 / radius 0.5 along Y, "plane" 10×10 in XZ facing +Y, "quad" 1×1 in XY
//   facing -Z (towards a default camera), "disc" diameter 1 / thickness 0.1 in XZ, "torus" ring
//   radius 0.5 / tube radius 0.1 in XZ.
// - Triangles wind clockwise seen from outside (left-handed, +Z forward).
// - Meshes are immutable once registered; everyone holds `const Mesh*`.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace cs {

/// Axis-aligned box. [Units: m]
struct Bounds {
  Vec3 center{0};
  Vec3 extents{0};  ///< half sizes, >= 0
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  /// The smallest box holding both this one and `p`.
  void Encapsulate(const Vec3& p);
  void Encapsulate(const Bounds& b);
  static Bounds FromMinMax(const Vec3& min, const Vec3& max);
  /// The world box of this local box under `localToWorld` (its eight corners).
  Bounds Transformed(const Mat4& localToWorld) const;
};

struct Mesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<uint32_t> indices;  ///< three per triangle
  Bounds bounds;

  size_t triangleCount() const { return indices.size() / 3; }
  /// Recomputes `bounds` from the positions.
  void ComputeBounds();
};

namespace primitives {
Mesh Box();
Mesh Sphere(int rings = 12, int segments = 18);
Mesh Capsule(int rings = 6, int segments = 16);
Mesh Cylinder(int segments = 18);
Mesh Plane(int cells = 10);
Mesh Quad();
Mesh Disc(int segments = 24);
Mesh Torus(int rings = 24, int segments = 10);
}  // namespace primitives

/// Named meshes: the built-in primitives, and whatever content registers.
class MeshLibrary {
 public:
  /// The process-wide library, with the primitives registered on first use.
  static MeshLibrary& Shared();

  /// The mesh of that name, or nullptr.
  const Mesh* Find(std::string_view name) const;
  /// Registers (or replaces) a mesh; returns the stored one.
  const Mesh* Add(Mesh mesh);

 private:
  std::vector<std::unique_ptr<Mesh>> meshes_;
};

}  // namespace cs
