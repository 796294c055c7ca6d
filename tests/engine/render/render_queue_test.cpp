// The frame plan: what shares an instanced draw, the order of draws, and culling by the view.
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/material.h"
#include "engine/render/render_queue.h"

namespace cs {
namespace {

// Tests feed meshes and shadow casters to a RenderQueue, call Build, and then read the draw lists
// and the instance array that the draws index into. Build does the sorting and grouping, so the
// lists are read only after it. The depth used for ordering is passed in by the caller next to the
// placement matrix. Frustum is checked separately, with boxes placed against a known projection.
Mat4 At(const Vec3& p) {
  return glm::translate(Mat4(1), p);
}

struct Rig {
  // Must stay the first member: members initialise in declaration order, and the materials below
  // call Add, which uses this library.
  MaterialLibrary lib{"/nonexistent"};
  const Material& red = Add("red", BlendMode::kOpaque);
  const Material& blue = Add("blue", BlendMode::kOpaque);
  const Material& glass = Add("glass", BlendMode::kAlpha);
  Mesh box = primitives::Box();
  Mesh sphere = primitives::Sphere();
  RenderQueue queue;

  // Returns the library's own entry, not the local `m`. The queue's draws are compared by that
  // address, so the tests rely on earlier references staying valid as further materials are added.
  const Material& Add(const char* name, BlendMode blend) {
    Material m;
    m.name = name;
    m.blend = blend;
    return lib.Add(m);
  }
};

TEST(RenderQueue, OpaqueMeshesOfOneMeshAndMaterialShareOneInstancedDraw) {
  Rig r;
  // The 15 aim dots, with other things in between them in depth.
  for (int i = 0; i < 15; ++i)
    r.queue.AddMesh(r.sphere, r.red, At({0, 0, float(i)}), Color{}, float(i));
  r.queue.AddMesh(r.box, r.red, At({0, 0, 3.5f}), Color{}, 3.5f);
  r.queue.AddMesh(r.sphere, r.blue, At({0, 0, 2.5f}), Color{}, 2.5f);
  r.queue.Build();
  ASSERT_EQ(r.queue.opaque().size(), 3u);
  // The 17 items make three draws, ordered by their nearest instance: the red spheres at 0, the
  // blue sphere at 2.5, the red box at 3.5. The other items lying between the spheres in depth do
  // not split them.
  const DrawCommand& dots = r.queue.opaque()[0];
  EXPECT_EQ(dots.mesh, &r.sphere);
  EXPECT_EQ(dots.material, &r.red);
  EXPECT_EQ(dots.instanceCount, 15u);
  // Inside the draw, the nearest instance comes first.
  for (uint32_t i = 0; i < 15; ++i)
    EXPECT_FLOAT_EQ(r.queue.instances()[dots.firstInstance + i].model[3].z, float(i));
}

TEST(RenderQueue, OpaqueDrawsGoFrontToBackTransparentOnesBackToFront) {
  Rig r;
  r.queue.AddMesh(r.box, r.red, At({0, 0, 30}), Color{}, 30);
  r.queue.AddMesh(r.sphere, r.blue, At({0, 0, 5}), Color{}, 5);
  r.queue.AddMesh(r.box, r.blue, At({0, 0, 12}), Color{}, 12);
  r.queue.AddMesh(r.sphere, r.glass, At({0, 0, 4}), Color{}, 4);
  r.queue.AddMesh(r.sphere, r.glass, At({0, 0, 40}), Color{}, 40);
  r.queue.AddMesh(r.box, r.glass, At({0, 0, 20}), Color{}, 20);
  r.queue.Build();
  std::vector<float> opaque, transparent;
  for (const DrawCommand& c : r.queue.opaque())
    opaque.push_back(c.depth);
  for (const DrawCommand& c : r.queue.transparent())
    transparent.push_back(c.depth);
  // Near opaque surfaces go first so that the depth test can reject what they hide. Blending needs
  // the reverse, with far surfaces already in the picture.
  EXPECT_EQ(opaque, (std::vector<float>{5, 12, 30}));
  EXPECT_EQ(transparent, (std::vector<float>{40, 20, 4}));
}

TEST(RenderQueue, TransparentDrawsAtOneDepthKeepTheOrderTheyWereAddedIn) {
  // Blending is not commutative: what the scene lists first at a depth is drawn first, however
  // many there are (enough here for the sort to partition, not just insert).
  Rig r;
  std::vector<const Mesh*> added;
  for (int i = 0; i < 40; ++i) {
    const Mesh& mesh = (i * 7 % 3 == 0) ? r.box : r.sphere;
    r.queue.AddMesh(mesh, r.glass, At({float(i), 0, 6}), Color{}, 6.0f);
    added.push_back(&mesh);
  }
  r.queue.Build();
  std::vector<const Mesh*> drawn;
  for (const DrawCommand& c : r.queue.transparent())
    for (uint32_t k = 0; k < c.instanceCount; ++k)
      drawn.push_back(c.mesh);
  EXPECT_EQ(drawn, added);
}

TEST(RenderQueue, TransparentNeighboursInDepthShareADrawOnlyWhenNothingComesBetween) {
  Rig r;
  r.queue.AddMesh(r.box, r.glass, At({0, 0, 10}), Color{}, 10);
  r.queue.AddMesh(r.box, r.glass, At({0, 0, 9}), Color{}, 9);
  r.queue.AddMesh(r.sphere, r.glass, At({0, 0, 8}), Color{}, 8);
  r.queue.AddMesh(r.box, r.glass, At({0, 0, 7}), Color{}, 7);
  r.queue.Build();
  std::vector<uint32_t> counts;
  for (const DrawCommand& c : r.queue.transparent())
    counts.push_back(c.instanceCount);
  // From the back, the boxes at 10 and 9 merge, then the sphere at 8 ends that draw. Pulling the
  // box at 7 into the first draw would paint it before the sphere behind it and blend wrongly.
  EXPECT_EQ(counts, (std::vector<uint32_t>{2, 1, 1}));
}

TEST(RenderQueue, MirroredPlacementsDrawApartSinceTheirTrianglesWindTheOtherWay) {
  Rig r;
  r.queue.AddMesh(r.box, r.red, At({0, 0, 1}), Color{}, 1);
  // The scale of -1 on x makes the determinant negative, which flips the winding. The boxes at 1
  // and 3 still share a draw across this one.
  r.queue.AddMesh(r.box, r.red, glm::scale(At({0, 0, 2}), Vec3(-1, 1, 1)), Color{}, 2);
  r.queue.AddMesh(r.box, r.red, At({0, 0, 3}), Color{}, 3);
  r.queue.Build();
  ASSERT_EQ(r.queue.opaque().size(), 2u);
  EXPECT_FALSE(r.queue.opaque()[0].mirrored);
  EXPECT_EQ(r.queue.opaque()[0].instanceCount, 2u);
  EXPECT_TRUE(r.queue.opaque()[1].mirrored);
}

TEST(RenderQueue, InstanceColoursCarryTheMaterialColour) {
  Rig r;
  Material tinted;
  tinted.name = "tinted";
  tinted.color = {0.5f, 1, 1, 1};
  const Material& m = r.lib.Add(tinted);
  r.queue.AddMesh(r.box, m, Mat4(1), Color{1, 0.5f, 1, 0.5f}, 1);
  r.queue.Build();
  // The product per channel: 0.5 * 1, 1 * 0.5, 1 * 1 and 1 * 0.5. These values are exact in
  // binary, so plain equality works.
  EXPECT_EQ(r.queue.instances()[0].color, Vec4(0.5f, 0.5f, 1, 0.5f));
}

TEST(RenderQueue, ShadowCastersAreGroupedByMeshAlone) {
  Rig r;
  for (int i = 0; i < 4; ++i) {
    r.queue.AddShadowCaster(r.box, At({float(i), 0, 0}));
    r.queue.AddShadowCaster(r.sphere, At({0, float(i), 0}));
  }
  r.queue.Build();
  // The two meshes are added in turn, yet eight casters end up as two draws of four.
  ASSERT_EQ(r.queue.shadowCasters().size(), 2u);
  EXPECT_EQ(r.queue.shadowCasters()[0].instanceCount, 4u);
  EXPECT_EQ(r.queue.shadowCasters()[1].instanceCount, 4u);
}

TEST(RenderQueue, ClearStartsAFreshPlan) {
  Rig r;
  r.queue.AddMesh(r.box, r.red, Mat4(1), Color{}, 1);
  r.queue.AddShadowCaster(r.box, Mat4(1));
  r.queue.Build();
  r.queue.Clear();
  // The second Build matters: items that Clear had left in the queue would show up again here.
  r.queue.Build();
  EXPECT_TRUE(r.queue.opaque().empty());
  EXPECT_TRUE(r.queue.shadowCasters().empty());
  EXPECT_TRUE(r.queue.instances().empty());
}

// Everything a build hands the drawing, flattened so that two plans compare with one EXPECT_EQ;
// meshes and materials by their role in the rig, since two rigs hold them at other addresses.
std::vector<float> Flatten(const Rig& r) {
  std::vector<float> out;
  const RenderQueue& q = r.queue;
  for (auto list : {q.opaque(), q.transparent(), q.shadowCasters()}) {
    out.push_back(-1);  // between the lists
    for (const DrawCommand& c : list)
      out.insert(out.end(),
                 {c.mesh == &r.box ? 0.0f : 1.0f, c.material ? float(c.material->id) : -1.0f,
                  float(c.firstInstance), float(c.instanceCount), c.depth, float(c.mirrored)});
  }
  for (const InstanceData& i : q.instances())
    out.insert(out.end(), {i.model[3].x, i.model[3].z, i.model[0].x, i.color.a});
  return out;
}

TEST(RenderQueue, AQueueBuiltFrameAfterFrameOrdersLikeOneBuiltAfresh) {
  // A kept queue starts its sorts from the last frame's order; whatever the frames before, it
  // must hand out exactly what a queue that never built before does.
  struct Item {
    int mesh, material;  // 0 box / 1 sphere; 0 red / 1 blue / 2 glass
    float depth;
    bool mirrored, shadow;
  };
  struct Frame {
    const char* name;
    std::vector<Item> items;
  };
  std::vector<Item> many;
  for (int i = 0; i < 60; ++i)
    many.push_back({i % 2, i % 3, float((i * 37) % 61), i % 7 == 0, i % 4 != 0});
  std::vector<Item> nudged = many, reversed = many, tied = many,
                    fewer(many.begin() + 5, many.end());
  for (size_t i = 0; i < many.size(); ++i) {
    nudged[i].depth += (i % 3 == 0 ? 1.5f : -0.5f);  // a few neighbours swap places
    reversed[i].depth = 100.0f - many[i].depth;      // every order turned round
    tied[i].depth = float(i / 10);                   // equal keys: the full sort decides
  }
  const std::vector<Frame> frames = {
      {"first", many}, {"unchanged", many},  {"nudged", nudged},     {"reversed", reversed},
      {"ties", tied},  {"ties again", tied}, {"fewer items", fewer}, {"back", many}};
  Rig kept;
  for (const Frame& f : frames) {
    Rig fresh;
    for (Rig* r : {&kept, &fresh}) {
      const Mesh* meshes[] = {&r->box, &r->sphere};
      const Material* materials[] = {&r->red, &r->blue, &r->glass};
      r->queue.Clear();
      for (size_t i = 0; i < f.items.size(); ++i) {
        const Item& it = f.items[i];
        Mat4 model = At({float(i), 0, it.depth});
        if (it.mirrored) model = glm::scale(model, Vec3(-1, 1, 1));
        r->queue.AddMesh(*meshes[it.mesh], *materials[it.material], model, Color{}, it.depth);
        if (it.shadow) r->queue.AddShadowCaster(*meshes[it.mesh], model);
      }
      r->queue.Build();
    }
    EXPECT_EQ(Flatten(kept), Flatten(fresh)) << f.name;
  }
}

TEST(Frustum, KeepsBoxesThatTouchTheViewAndDropsTheRest) {
  const Mat4 proj = glm::perspectiveLH_NO(glm::radians(60.0f), 1.0f, 0.5f, 100.0f);
  const Frustum f = Frustum::FromMatrix(proj);  // camera at the origin looking down +Z
  struct Case {
    const char* name;
    Bounds box;
    bool inside;
  };
  // With 60 degrees and a square aspect, the view reaches 10 * tan(30°) = 5.77 to each side at z =
  // 10. The box centred at 6.2 therefore has its centre outside but its near side inside, and must
  // be kept. The box around the camera likewise reaches past the near plane at 0.5.
  const std::vector<Case> cases = {
      {"ahead", {{0, 0, 10}, {1, 1, 1}}, true},
      {"behind", {{0, 0, -10}, {1, 1, 1}}, false},
      {"beyond the far plane", {{0, 0, 150}, {1, 1, 1}}, false},
      {"far off to the side", {{40, 0, 10}, {1, 1, 1}}, false},
      {"straddling the side plane", {{6.2f, 0, 10}, {1, 1, 1}}, true},
      {"around the camera", {{0, 0, 0}, {2, 2, 2}}, true},
      {"above, out of view", {{0, 30, 10}, {1, 1, 1}}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.Intersects(c.box), c.inside) << c.name;
}

TEST(Frustum, DecidesEveryBoxAsATestOfOnePlaneAtATimeDoes) {
  // Boxes on and around the planes of a few views, including ones that just touch a plane.
  const Mat4 views[] = {
      glm::perspectiveLH_NO(glm::radians(60.0f), 0.5625f, 0.3f, 200.0f) *
          glm::lookAtLH(Vec3(0, 4, -9), Vec3(0, 1, 6), Vec3(0, 1, 0)),
      glm::orthoLH_NO(-10.0f, 10.0f, -6.0f, 6.0f, -20.0f, 20.0f) *
          glm::lookAtLH(Vec3(3, 10, 2), Vec3(0, 0, 0), Vec3(0, 0, 1)),
  };
  for (const Mat4& vp : views) {
    const Frustum f = Frustum::FromMatrix(vp);
    int in = 0, out = 0;
    uint32_t seed = 12345;
    auto next = [&] {
      seed = seed * 1664525u + 1013904223u;
      return float(seed >> 8) / float(1 << 24);
    };
    for (int i = 0; i < 4000; ++i) {
      const Bounds box{{next() * 60 - 30, next() * 40 - 20, next() * 240 - 20},
                       {next() * 3, next() * 3, i % 5 == 0 ? 0.0f : next() * 3}};
      bool expected = true;
      for (const Vec4& p : f.planes) {
        const Vec3 n(p);
        if (glm::dot(n, box.center) + p.w + glm::dot(glm::abs(n), box.extents) < 0)
          expected = false;
      }
      ASSERT_EQ(f.Intersects(box), expected) << "box " << i;
      (expected ? in : out) += 1;
    }
    EXPECT_GT(in, 50);  // the boxes fall on both sides
    EXPECT_GT(out, 50);
  }
}

}  // namespace
}  // namespace cs
