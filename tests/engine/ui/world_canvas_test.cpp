// World-space canvases: laid out on their own plane into the world draw list, placed by their
// own Transform, readable from the side a camera looking along +Z sees, and never touched.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/camera.h"
#include "tests/engine/ui/ui_rig.h"

namespace cs::test {
namespace {

struct WorldCanvasRig : UiRig {
  WorldCanvasRig() {
    panel = world.CreateObject("Panel");
    panel->transform().SetPosition({1, 3, 10});
    panel->transform().SetLocalScale(Vec3(0.01f));  // 1 cm per canvas unit
    auto* canvas = panel->AddComponent<Canvas>();
    canvas->renderMode = CanvasRenderMode::kWorldSpace;
    panel->GetComponent<RectTransform>()->sizeDelta = {200, 40};
    // Fill the left half only, so that left and right can be told apart.
    SceneObject* fill = Element(panel, "Fill", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0});
    fill->AddComponent<UiImage>()->color = {1, 0, 0, 1};
  }
  /// The world positions of the world list's vertices, through their canvas's matrix.
  std::vector<Vec3> WorldVertices() const {
    std::vector<Vec3> out;
    const UiWorldDrawList& list = ui.worldDrawList();
    for (const UiWorldCanvas& c : list.canvases)
      for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
        const Vec2 p = list.list.vertices[list.list.indices[i]].position;
        out.push_back(Vec3(c.model * Vec4(p, 0, 1)));
      }
    return out;
  }
  SceneObject* panel = nullptr;
};

TEST(WorldCanvas, LaysOutOnItsOwnPlaneAtItsTransformAndLeavesTheScreenListAlone) {
  WorldCanvasRig rig;
  rig.Frame();
  EXPECT_TRUE(rig.ui.drawList().indices.empty()) << "nothing of it on the screen";
  ASSERT_EQ(rig.ui.worldDrawList().canvases.size(), 1u);
  const std::vector<Vec3> points = rig.WorldVertices();
  ASSERT_FALSE(points.empty());
  Vec3 lo(1e9f), hi(-1e9f);
  for (const Vec3& p : points) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // 200×40 units of 1 cm around (1, 3, 10); the fill takes the left half.
  EXPECT_NEAR(lo.x, 0, 1e-4f);
  EXPECT_NEAR(hi.x, 1, 1e-4f);
  EXPECT_NEAR(lo.y, 2.8f, 1e-4f);
  EXPECT_NEAR(hi.y, 3.2f, 1e-4f);
  EXPECT_NEAR(lo.z, 10, 1e-4f);
  EXPECT_NEAR(hi.z, 10, 1e-4f);
  EXPECT_EQ(rig.panel->transform().position(), Vec3(1, 3, 10)) << "its own Transform is kept";
  EXPECT_EQ(rig.panel->transform().localScale(), Vec3(0.01f));

  rig.panel->transform().SetLocalScale(Vec3(0));  // a pop-in tween's first frame
  rig.Frame();
  EXPECT_TRUE(rig.ui.worldDrawList().canvases.empty()) << "scaled to nothing: nothing drawn";
}

TEST(WorldCanvas, IsReadFromTheSideACameraLookingAlongZSees) {
  WorldCanvasRig rig;
  SceneObject* eye = rig.world.CreateObject("Camera");
  eye->SetTag(std::string(Camera::kMainTag));
  eye->transform().SetPosition({0.5f, 3, 0});
  auto* camera = eye->AddComponent<Camera>();
  struct Case {
    const char* name;
    float yaw;        // of the panel
    bool fillOnLeft;  // as the camera sees it
  };
  for (const Case& c :
       {Case{"unturned", 0, true}, Case{"half turn: seen from behind", 180, false}}) {
    SCOPED_TRACE(c.name);
    rig.panel->transform().SetEulerAngles({0, c.yaw, 0});
    rig.Frame();
    float sumX = 0;
    const std::vector<Vec3> points = rig.WorldVertices();
    for (const Vec3& p : points)
      sumX += camera->WorldToScreenPoint(p).x;
    const float fillCentre = sumX / static_cast<float>(points.size());
    const float panelCentre = camera->WorldToScreenPoint({1, 3, 10}).x;
    EXPECT_EQ(fillCentre < panelCentre, c.fillOnLeft);
  }
}

TEST(WorldCanvas, TakesNoTouches) {
  WorldCanvasRig rig;
  // A panel laid over the whole screen's pixels, were it on the screen.
  rig.panel->transform().SetPosition({270, 480, 0});
  rig.panel->transform().SetLocalScale(Vec3(1));
  rig.panel->GetComponent<RectTransform>()->sizeDelta = {2000, 2000};
  rig.panel->AddComponent<Button>();
  rig.Frame();
  EXPECT_FALSE(rig.ui.IsScreenPointOverUi({270, 480}));
  EXPECT_EQ(rig.ui.ButtonAt({270, 480}), nullptr);
}

}  // namespace
}  // namespace cs::test
