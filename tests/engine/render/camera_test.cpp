// Camera maths: screen and world points convert both ways, agree with the matrices the renderer
// draws with, and the main camera is found the way the game expects. All headless.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace cs {
namespace {

// One camera set-up: fov is the vertical angle in degrees, and screen is the width and height in
// pixels.
struct Pose {
  const char* name;
  Vec3 position;
  Vec3 euler;  // degrees
  float fov;
  Vec2 screen;
};

// Some tests pick poses by index: the axes test relies on the numbers of entry 0 and the ray test
// uses entry 2, so add new poses at the end.
const std::vector<Pose> kPoses = {
    {"at the origin looking ahead", {0, 0, 0}, {0, 0, 0}, 60, {540, 960}},
    {"game camera behind and above", {0, 6.5f, -7.5f}, {28, 0, 0}, 55, {540, 960}},
    {"turned and rolled", {3, 2, -1}, {-15, 120, 10}, 40, {1080, 1920}},
    {"landscape, wide", {-4, 1, 9}, {5, -70, 0}, 90, {1920, 1080}},
    {"looking straight down", {0, 20, 0}, {90, 0, 0}, 30, {540, 960}},
};

// The screen size is set on the world's input, not on the camera, so each test uses a fresh World
// per pose. The camera belongs to an object in that world and must not be used after it.
Camera* MakeCamera(World& world, const Pose& p) {
  world.input().SetScreenSize(p.screen);
  SceneObject* o = world.CreateObject("Camera");
  o->transform().SetPosition(p.position);
  o->transform().SetEulerAngles(p.euler);
  auto* cam = o->AddComponent<Camera>();
  cam->fieldOfView = p.fov;
  return cam;
}

// The tolerance is absolute and applies to each component on its own, so callers scale it with
// depth where the error grows.
void ExpectNear(const Vec3& a, const Vec3& b, float tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST(Camera, ScreenAndWorldPointsRoundTripForEveryPoseAndDepth) {
  for (const Pose& pose : kPoses) {
    World world;
    Camera* cam = MakeCamera(world, pose);
    // Three corners, the centre and one pixel off both axes of symmetry, so a swapped or mirrored
    // axis cannot cancel out.
    for (Vec2 px : {Vec2(0, 0), pose.screen * 0.5f, Vec2(pose.screen.x, 0), pose.screen,
                    Vec2(17, pose.screen.y - 3)}) {
      for (float depth : {0.5f, 11.0f, 80.0f}) {
        const std::string what = std::string(pose.name) + " px (" + std::to_string(px.x) + ", " +
                                 std::to_string(px.y) + ") depth " + std::to_string(depth);
        const Vec3 world = cam->ScreenToWorldPoint({px, depth});
        const Vec3 back = cam->WorldToScreenPoint(world);
        // One tolerance covers both pixels and depth: 0.002 up to depth 1, then growing with it,
        // to 0.16 at depth 80.
        ExpectNear(back, Vec3(px, depth), 2e-3f * std::max(1.0f, depth), what);
        // The depth is the distance along the camera's forward axis.
        EXPECT_NEAR(glm::dot(world - pose.position, cam->transform().forward()), depth,
                    1e-3f * depth)
            << what;
      }
    }
  }
}

TEST(Camera, ScreenAxesPointRightAndUpInTheWorld) {
  World world;
  Camera* cam = MakeCamera(world, kPoses[0]);
  // Screen centre at depth d is straight ahead; y grows down the screen, so the top row is up.
  ExpectNear(cam->ScreenToWorldPoint({270, 480, 11}), {0, 0, 11}, 1e-4f, "centre");
  // 30 is half of the pose's 60 degree field of view, so the top edge is 11 * tan(30) = 6.35 up.
  // The right edge scales that by the aspect ratio: 6.35 * 540 / 960 = 3.57.
  const float halfHeight = 11 * std::tan(glm::radians(30.0f));
  ExpectNear(cam->ScreenToWorldPoint({270, 0, 11}), {0, halfHeight, 11}, 1e-3f, "top edge");
  ExpectNear(cam->ScreenToWorldPoint({540, 480, 11}), {halfHeight * 540 / 960, 0, 11}, 1e-3f,
             "right edge");
  // A point behind the camera has a negative depth.
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0);
}

TEST(Camera, PixelSizeAtADepthMatchesNeighbouringPixels) {
  for (const Pose& pose : kPoses) {
    World world;
    Camera* cam = MakeCamera(world, pose);
    for (float depth : {1.0f, 11.0f, 50.0f}) {
      const Vec2 c = pose.screen * 0.5f;
      // Measures a pixel directly, as the world distance between the centre and the pixel one row
      // below it at the same depth.
      const float step = glm::distance(cam->ScreenToWorldPoint({c, depth}),
                                       cam->ScreenToWorldPoint({c.x, c.y + 1, depth}));
      EXPECT_NEAR(cam->WorldSizeOfPixel(depth), step, 1e-4f * depth) << pose.name;
      // One pixel's size times the screen height is the full visible height at that depth. With a
      // field of view of 60 at depth 11 that is 12.70, or about 0.0132 per pixel on 960 rows.
      EXPECT_NEAR(cam->WorldSizeOfPixel(depth) * pose.screen.y,
                  2 * depth * std::tan(glm::radians(pose.fov) / 2), 1e-3f * depth)
          << pose.name;
    }
  }
}

TEST(Camera, ConversionsAgreeWithTheMatricesTheRendererDrawsWith) {
  for (const Pose& pose : kPoses) {
    World world;
    Camera* cam = MakeCamera(world, pose);
    const Mat4 vp = cam->projectionMatrix() * cam->viewMatrix();
    for (Vec3 px : {Vec3(10, 20, 3), Vec3(pose.screen * 0.5f, 30), Vec3(pose.screen - 5.0f, 7)}) {
      const Vec4 clip = vp * Vec4(cam->ScreenToWorldPoint(px), 1);
      const Vec3 ndc = Vec3(clip) / clip.w;
      // Maps the -1 to 1 range to pixels. y is flipped because it grows down the screen: ndc.y of
      // 1 gives row 0 and -1 gives the bottom edge.
      const Vec2 fromMatrix{(ndc.x + 1) * 0.5f * pose.screen.x, (1 - ndc.y) * 0.5f * pose.screen.y};
      EXPECT_NEAR(fromMatrix.x, px.x, 0.05f) << pose.name;
      EXPECT_NEAR(fromMatrix.y, px.y, 0.05f) << pose.name;
      // Strictly inside the range, so the depths tried here, 3, 7 and 30, lie between the near and
      // far planes.
      EXPECT_GT(ndc.z, -1) << pose.name;
      EXPECT_LT(ndc.z, 1) << pose.name;
    }
  }
}

TEST(Camera, RayThroughAPixelPassesThroughItsWorldPoints) {
  World world;
  Camera* cam = MakeCamera(world, kPoses[2]);
  const Ray ray = cam->ScreenPointToRay({100, 700});
  EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f);
  const Vec3 p = cam->ScreenToWorldPoint({100, 700, 25});
  // Walks from the ray's own origin by the distance to the point, so the test does not assume
  // where the ray starts. This needs the unit direction checked above.
  const Vec3 along = ray.origin + ray.direction * glm::distance(ray.origin, p);
  ExpectNear(along, p, 1e-3f, "ray");
}

TEST(Camera, MainIsTheTaggedEnabledCameraOfThatWorld) {
  World world, other;
  EXPECT_EQ(Camera::Main(world), nullptr);
  auto* a = world.CreateObject("A")->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(world), a) << "without a tag, the first enabled camera";
  SceneObject* tagged = world.CreateObject("Main");
  // The tagged object is created second, so finding it below proves that the tag wins over
  // creation order.
  tagged->SetTag(std::string(Camera::kMainTag));
  auto* main = tagged->AddComponent<Camera>();
  other.CreateObject("Elsewhere")->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(world), main);
  tagged->SetActive(false);
  EXPECT_EQ(Camera::Main(world), a) << "an inactive camera is not the main one";
  a->SetEnabled(false);
  EXPECT_EQ(Camera::Main(world), nullptr) << "the other world's camera is never ours";
  // Made active again so that it would qualify as main, which leaves its destruction as the only
  // reason for the null below; camera A is still disabled.
  tagged->SetActive(true);
  world.DestroyNow(tagged);
  EXPECT_EQ(Camera::Main(world), nullptr);
}

}  // namespace
}  // namespace cs
