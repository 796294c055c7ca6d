/*
 * Builds the primitive meshes in code and keeps meshes in a library searched by name. Each
 * primitive appends quads, lathed surfaces or caps to a Mesh, then Finish names it and measures
 * its bounds, which must come after the last vertex. The helpers add to whatever the mesh already
 * holds by offsetting their indices, so shapes can be combined, as a cylinder is from a side and
 * two caps. MeshLibrary::Shared registers one of each on first use, and replacing a mesh keeps its
 * address.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace cs {

// Grows from the present box, and a default Bounds is a point at the origin. Set the centre to a
// real point first, or the origin ends up inside the result.
void Bounds::Encapsulate(const Vec3& p) {
  *this = FromMinMax(glm::min(min(), p), glm::max(max(), p));
}

void Bounds::Encapsulate(const Bounds& b) {
  *this = FromMinMax(glm::min(min(), b.min()), glm::max(max(), b.max()));
}

// Needs lo <= hi on each axis, or the extents turn negative. From -1 to 3 gives centre 1 and
// extent 2.
Bounds Bounds::FromMinMax(const Vec3& lo, const Vec3& hi) {
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

Bounds Bounds::Transformed(const Mat4& m) const {
  // The extents of a transformed box are the absolute matrix times the extents. Written out row
  // by row (the renderer does this for every moving object each frame) and summed in the order
  // GLM's matrix-vector product and the sum from zero use, so the box is the same to the last
  // bit (the leading 0 + keeps a zero's sign as that sum has it).
  const float x = center.x, y = center.y, z = center.z;
  // Translation enters the centre alone. A box with half sizes 0.5 turned 45 degrees about Y gets
  // x and z extents of 0.707 * 0.5 + 0.707 * 0.5 = 0.707, so the result encloses the turned box
  // and is usually larger than it.
  const float ex = extents.x, ey = extents.y, ez = extents.z;
  Bounds out;
  for (int r = 0; r < 3; ++r) {
    out.center[r] = (m[0][r] * x + m[1][r] * y) + (m[2][r] * z + m[3][r]);
    out.extents[r] =
        ((0.0f + std::abs(m[0][r]) * ex) + std::abs(m[1][r]) * ey) + std::abs(m[2][r]) * ez;
  }
  return out;
}

void Mesh::ComputeBounds() {
  if (positions.empty()) {
    bounds = {};
    return;
  }
  // Starting from a real vertex instead of zero keeps the box tight for a mesh that lies away from
  // the origin.
  Vec3 lo = positions.front(), hi = positions.front();
  for (const Vec3& p : positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  bounds = Bounds::FromMinMax(lo, hi);
}

namespace primitives {
namespace {

constexpr float kPi = 3.14159265358979f;

// Appends a quad a-b-c-d (clockwise seen from the side its normal points to).
void AddQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  // Indices count from the vertices already present. Each quad brings four of its own, so
  // neighbouring faces share no normals and their edges stay sharp.
  const auto base = static_cast<uint32_t>(m.positions.size());
  for (const Vec3& p : {a, b, c, d}) {
    m.positions.push_back(p);
    m.normals.push_back(n);
  }
  m.uvs.insert(m.uvs.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  // Two triangles, a-b-c and a-c-d, that share the diagonal a-c and keep the winding of the
  // corners.
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A surface of revolution about +Y from a profile of (radius, height, normal) samples.
struct ProfilePoint {
  // Samples run from bottom to top; the winding in AddLathe depends on that order to face outward.
  float radius, y;
  Vec2 normal;  // (outward, up)
};

// Lays one row of vertices per profile sample and joins neighbouring rows with two triangles per
// segment. `segments` must be at least 1, since angles and u are divided by it.
void AddLathe(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
  const auto base = static_cast<uint32_t>(m.positions.size());
  const int rows = static_cast<int>(profile.size());
  for (int r = 0; r < rows; ++r) {
    // Runs one past the last segment: the extra column repeats the first position with u = 1
    // instead of 0, so the texture doesn't run backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const Vec3 dir{std::cos(a), 0, std::sin(a)};
      const ProfilePoint& p = profile[static_cast<size_t>(r)];
      m.positions.push_back(dir * p.radius + Vec3(0, p.y, 0));
      m.normals.push_back(glm::normalize(dir * p.normal.x + Vec3(0, p.normal.y, 0)));
      // The max keeps a profile of a single row from dividing by zero.
      m.uvs.push_back({static_cast<float>(s) / static_cast<float>(segments),
                       static_cast<float>(r) / static_cast<float>(std::max(rows - 1, 1))});
    }
  }
  const auto stride = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r + 1 < rows; ++r) {
    for (int s = 0; s < segments; ++s) {
      // With 18 segments the stride is 19, so the first cell has i0 = 0, i1 = 1, i2 = 19 and i3 =
      // 20, giving triangles 0-19-1 and 1-19-20.
      const uint32_t i0 = base + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(s);
      const uint32_t i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
      // Angles grow from +X towards +Z; seen from outside that runs right to left, so this
      // order is clockwise from outside in a left-handed frame.
      m.indices.insert(m.indices.end(), {i0, i2, i1, i1, i2, i3});
    }
  }
}

// A fan around a centre vertex. The rim gets its own vertices because its normals point straight
// up or down, while those of the side wall point outward.
void AddCap(Mesh& m, float y, float radius, bool up, int segments) {
  const auto center = static_cast<uint32_t>(m.positions.size());
  const Vec3 n{0, up ? 1.0f : -1.0f, 0};
  m.positions.push_back({0, y, 0});
  m.normals.push_back(n);
  m.uvs.push_back({0.5f, 0.5f});
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    m.positions.push_back({radius * std::cos(a), y, radius * std::sin(a)});
    m.normals.push_back(n);
    m.uvs.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  // Rim vertex s sits at center + 1 + s, and the repeated last one lets the final triangle close
  // without wrapping. Seen from above the angles run anticlockwise, so the upper cap swaps a and b
  // to wind clockwise.
  for (int s = 0; s < segments; ++s) {
    const uint32_t a = center + 1 + static_cast<uint32_t>(s), b = a + 1;
    if (up)
      m.indices.insert(m.indices.end(), {center, b, a});
    else
      m.indices.insert(m.indices.end(), {center, a, b});
  }
}

// Takes the mesh by value so that callers can move theirs in; vertices added later would not be in
// the bounds.
Mesh Finish(Mesh m, const char* name) {
  m.name = name;
  m.ComputeBounds();
  return m;
}

}  // namespace

Mesh Box() {
  Mesh m;
  const float h = 0.5f;
  // Each face listed clockwise as seen from outside.
  AddQuad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});  // front (-Z)
  AddQuad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});       // back (+Z)
  AddQuad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});  // left
  AddQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});       // right
  AddQuad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});       // top
  AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});  // bottom
  return Finish(std::move(m), "box");
}

// `rings` bands need rings + 1 rows, from -90 to +90 degrees. The unit circle point serves as the
// normal and half of it as the position. The end rows shrink to the poles, so one triangle of each
// pair there has practically no area.
Mesh Sphere(int rings, int segments) {
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= rings; ++r) {
    const float t = -kPi / 2 + kPi * static_cast<float>(r) / static_cast<float>(rings);
    profile.push_back({0.5f * std::cos(t), 0.5f * std::sin(t), {std::cos(t), std::sin(t)}});
  }
  Mesh m;
  AddLathe(m, profile, segments);
  return Finish(std::move(m), "sphere");
}

Mesh Capsule(int rings, int segments) {
  std::vector<ProfilePoint> profile;
  // The lower half-sphere ends at y = -0.5 and the upper one starts at 0.5, both at full radius.
  // AddLathe joins those two rows like the others, and that band is the cylinder wall. The default
  // 6 rings give 7 + 7 = 14 rows.
  const float r = 0.5f, half = 0.5f;  // cylinder part from -0.5 to 0.5, caps to ±1
  for (int i = 0; i <= rings; ++i) {
    const float t = -kPi / 2 + (kPi / 2) * static_cast<float>(i) / static_cast<float>(rings);
    profile.push_back({r * std::cos(t), -half + r * std::sin(t), {std::cos(t), std::sin(t)}});
  }
  for (int i = 0; i <= rings; ++i) {
    const float t = (kPi / 2) * static_cast<float>(i) / static_cast<float>(rings);
    profile.push_back({r * std::cos(t), half + r * std::sin(t), {std::cos(t), std::sin(t)}});
  }
  Mesh m;
  AddLathe(m, profile, segments);
  return Finish(std::move(m), "capsule");
}

Mesh Cylinder(int segments) {
  Mesh m;
  // Both samples have a level normal, so the wall shades as round while the caps, with vertices of
  // their own, keep a hard edge.
  AddLathe(m, {{0.5f, -1, {1, 0}}, {0.5f, 1, {1, 0}}}, segments);
  AddCap(m, 1, 0.5f, true, segments);
  AddCap(m, -1, 0.5f, false, segments);
  return Finish(std::move(m), "cylinder");
}

Mesh Plane(int cells) {
  Mesh m;
  // The side stays 10 however many cells there are; `cells` only sets how finely it is cut. The
  // default 10 gives steps of 1 and 400 vertices, and the texture repeats once per cell because
  // each quad spans the full UV range.
  const float size = 10, step = size / static_cast<float>(cells);
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      const float x0 = -size / 2 + step * static_cast<float>(x),
                  z0 = -size / 2 + step * static_cast<float>(z);
      AddQuad(m, {x0, 0, z0}, {x0, 0, z0 + step}, {x0 + step, 0, z0 + step}, {x0 + step, 0, z0},
              {0, 1, 0});
    }
  }
  return Finish(std::move(m), "plane");
}

Mesh Quad() {
  Mesh m;
  AddQuad(m, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
  return Finish(std::move(m), "quad");
}

Mesh Disc(int segments) {
  Mesh m;
  // h is half the thickness, so the disc reaches from -0.05 to 0.05.
  const float r = 0.5f, h = 0.05f;
  AddLathe(m, {{r, -h, {1, 0}}, {r, h, {1, 0}}}, segments);
  AddCap(m, h, r, true, segments);
  AddCap(m, -h, r, false, segments);
  return Finish(std::move(m), "disc");
}

Mesh Torus(int rings, int segments) {
  Mesh m;
  const float ring = 0.5f, tube = 0.1f;
  const auto stride = static_cast<uint32_t>(segments + 1);
  for (int i = 0; i <= rings; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(rings);
    const Vec3 dir{std::cos(a), 0, std::sin(a)};
    for (int j = 0; j <= segments; ++j) {
      const float b = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
      // b = 0 points away from the middle and b = 180 degrees towards it, so the surface spans
      // radii 0.6 down to 0.4. dir is a unit vector at right angles to Y, so n already has length
      // 1.
      const Vec3 n = dir * std::cos(b) + Vec3(0, std::sin(b), 0);
      m.positions.push_back(dir * ring + n * tube);
      m.normals.push_back(n);
      m.uvs.push_back({static_cast<float>(i) / static_cast<float>(rings),
                       static_cast<float>(j) / static_cast<float>(segments)});
    }
  }
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      const uint32_t i0 = static_cast<uint32_t>(i) * stride + static_cast<uint32_t>(j);
      const uint32_t i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
      // i1 steps around the tube and i2 along the ring, the reverse of AddLathe, so the index
      // order differs to keep the same winding.
      m.indices.insert(m.indices.end(), {i0, i1, i2, i1, i3, i2});
    }
  }
  return Finish(std::move(m), "torus");
}

}  // namespace primitives

MeshLibrary& MeshLibrary::Shared() {
  static MeshLibrary* library = [] {
    auto* l = new MeshLibrary();  // never destroyed: meshes are read at shutdown too
    // The lambdas supply the default arguments, which a pointer to the primitive itself would not
    // carry. The unary + turns each into a plain function pointer, so the braced list has a single
    // element type.
    for (Mesh (*make)() :
         {+[] { return primitives::Box(); }, +[] { return primitives::Sphere(); },
          +[] { return primitives::Capsule(); }, +[] { return primitives::Cylinder(); },
          +[] { return primitives::Plane(); }, +[] { return primitives::Quad(); },
          +[] { return primitives::Disc(); }, +[] { return primitives::Torus(); }})
      l->Add(make());
    return l;
  }();
  return *library;
}

// A linear search with a string comparison per mesh, so callers that ask every frame should keep
// the pointer, as MeshRenderer does.
const Mesh* MeshLibrary::Find(std::string_view name) const {
  for (const auto& m : meshes_)
    if (m->name == name) return m.get();
  return nullptr;
}

// A mesh of the same name is overwritten inside its existing object, and growing the vector moves
// only the unique_ptrs, so a `const Mesh*` survives both. Pointers into the old mesh's vertex
// arrays do not survive a replacement.
const Mesh* MeshLibrary::Add(Mesh mesh) {
  for (auto& m : meshes_) {
    if (m->name == mesh.name) {
      *m = std::move(mesh);
      return m.get();
    }
  }
  meshes_.push_back(std::make_unique<Mesh>(std::move(mesh)));
  return meshes_.back().get();
}

}  // namespace cs
