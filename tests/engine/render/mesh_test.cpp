/*
 * Checks the built-in primitives of the shared mesh library and the arithmetic of bounding boxes.
 * Each primitive is found by name, its bounds are compared with a table, and its index list is
 * walked three at a time to compare every triangle's facing with a stored normal. The bounds test
 * needs no mesh: it turns, moves and grows a box made by hand.
 */
#include "engine/render/mesh.h"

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

}  // namespace
}  // namespace cs
