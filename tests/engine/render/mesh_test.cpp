#include "engine/render/mesh.h"

#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

namespace cs {
namespace {

TEST(Mesh, PrimitivesHaveTheirUnitSizeAndOneWinding) {
  struct Case {
    const char* name;
    Vec3 size;
  };
  const Case cases[] = {{"box", {1, 1, 1}},     {"sphere", {1, 1, 1}},
                        {"capsule", {1, 2, 1}}, {"cylinder", {1, 2, 1}},
                        {"plane", {10, 0, 10}}, {"quad", {1, 1, 0}},
                        {"disc", {1, 0.1f, 1}}, {"torus", {1.2f, 0.2f, 1.2f}}};
  for (const Case& c : cases) {
    const Mesh* m = MeshLibrary::Shared().Find(c.name);
    ASSERT_NE(m, nullptr) << c.name;
    // Round shapes are tessellated, so they fall a little short of their ideal size.
    EXPECT_NEAR(m->bounds.size().x, c.size.x, 0.02) << c.name;
    EXPECT_NEAR(m->bounds.size().y, c.size.y, 0.02) << c.name;
    EXPECT_NEAR(m->bounds.size().z, c.size.z, 0.02) << c.name;
    ASSERT_EQ(m->indices.size() % 3, 0u);
    ASSERT_EQ(m->normals.size(), m->positions.size());
    // Clockwise seen from outside in left-handed space: (b - a) x (c - a) points outwards.
    int wrong = 0;
    for (size_t t = 0; t < m->indices.size(); t += 3) {
      const Vec3 a = m->positions[m->indices[t]], b = m->positions[m->indices[t + 1]],
                 cc = m->positions[m->indices[t + 2]];
      const Vec3 face = glm::cross(b - a, cc - a);
      if (glm::length(face) < 1e-7f) continue;  // collapsed at a pole
      // The first corner's normal stands for the triangle; only its side matters, not its exact
      // angle.
      if (glm::dot(face, m->normals[m->indices[t]]) < 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

TEST(Mesh, BoundsFollowTheTransform) {
  Bounds b{{0, 0, 0}, {1, 0.5f, 0.25f}};
  Mat4 m = glm::mat4_cast(QuatFromEuler({0, 90, 0}));
  // Column 3 of a glm matrix holds the translation, so the box moves after it has turned.
  m[3] = Vec4(10, 0, 0, 1);
  const Bounds w = b.Transformed(m);
  EXPECT_NEAR(w.center.x, 10, 1e-5);
  EXPECT_NEAR(w.extents.x, 0.25f, 1e-5) << "a quarter turn swaps x and z";
  EXPECT_NEAR(w.extents.z, 1, 1e-5);
  // Transformed left b itself alone: it still spans -1 to 1 in x, so only the upper end moves.
  b.Encapsulate(Vec3(3, 0, 0));
  EXPECT_NEAR(b.max().x, 3, 1e-6);
  EXPECT_NEAR(b.min().x, -1, 1e-6);
}

TEST(Mesh, TransformedBoundsAreTheVectorFormulaToTheLastBit) {
  // Culling and obstacle shapes rely on the box being exactly what the matrix-vector product
  // gives (centre) and the absolute matrix times the extents (size); the sign of a zero too.
  uint32_t seed = 99;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1 << 24) * 2 - 1;
  };
  for (int i = 0; i < 500; ++i) {
    Mat4 m = glm::mat4_cast(QuatFromEuler({next() * 180, next() * 180, next() * 180}));
    m = glm::scale(m, Vec3(next() * 3, i % 4 == 0 ? -0.0f : next() * 3, next() * 3));
    m[3] = Vec4(next() * 50, next() * 50, next() * 50, 1);
    const Bounds b{{next() * 5, next() * 5, next() * 5},
                   i % 3 == 0 ? Vec3(-0.0f) : Vec3(next() + 1, next() + 1, next() + 1)};
    const Vec3 center = Vec3(m * Vec4(b.center, 1));
    Vec3 extents{0};
    for (int col = 0; col < 3; ++col)
      extents += glm::abs(Vec3(m[col])) * b.extents[col];
    const Bounds w = b.Transformed(m);
    ASSERT_EQ(std::memcmp(&w.center, &center, sizeof(Vec3)), 0) << i;
    ASSERT_EQ(std::memcmp(&w.extents, &extents, sizeof(Vec3)), 0) << i;
  }
}

}  // namespace
}  // namespace cs
