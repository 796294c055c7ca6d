// The shipped bosses' health bars: a panel in the world above the head and whatever he wears on
// it, about as wide as his shoulders, turned to the camera wherever it stands, readable the
// right way round. Every boss template carries its own, sized to him.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"
#include "game/opponents/enemy_controller.h"
#include "tests/game/opponents/stage_rig.h"

namespace curveshot::test {
namespace {

class BossHealthBarTest : public StageRig {
 protected:
  void SetUp() override {
    world.AddSystem(std::make_unique<cs::UiSystem>(world, cs::test::RepoContentDir()));
    world.input().SetScreenSize({540, 960});
    StageRig::SetUp();
    cs::SceneObject* eye = world.CreateObject("Main Camera");
    eye->SetTag(std::string(cs::Camera::kMainTag));
    camera = eye->AddComponent<cs::Camera>();
  }
  void SpawnBoss(const char* path) {
    if (boss) world.DestroyNow(&boss->object());
    boss = Spawn(path, enemies, {0, 0, 12})->GetComponent<EnemyController>();
  }
  // On the screen, the top of the head with its helmet, crown or plume.
  float HeadTop() const {
    std::vector<cs::MeshRenderer*> parts;
    boss->object().Find("Model/Hips/Spine/Chest/Neck/Head")->GetComponentsInChildren(parts);
    float top = 1e9f;
    for (const cs::MeshRenderer* part : parts) {
      const cs::Bounds b = part->worldBounds();
      const cs::Vec3 c = b.center, e = b.extents;
      for (int corner = 0; corner < 8; ++corner) {
        const cs::Vec3 p =
            c + cs::Vec3(corner & 1 ? e.x : -e.x, corner & 2 ? e.y : -e.y, corner & 4 ? e.z : -e.z);
        top = std::min(top, camera->WorldToScreenPoint(p).y);
      }
    }
    return top;
  }
  cs::Vec3 WorldOf(const char* path) const {
    return boss->object().Find(path)->transform().position();
  }

  cs::Camera* camera = nullptr;
  EnemyController* boss = nullptr;
};

TEST_F(BossHealthBarTest, FloatsAboveTheHeadAtShoulderWidthFacingTheCamera) {
  struct Case {
    const char* name;
    cs::Vec3 eye, euler;
  };
  // The game's view from behind the player, and one from well off to the side.
  for (const char* path :
       {"templates/opponents/boss.json", "templates/opponents/boss_chief.json",
        "templates/opponents/boss_captain.json", "templates/opponents/boss_warlord.json",
        "templates/opponents/boss_quartermaster.json",
        "templates/opponents/boss_pirate_captain.json", "templates/opponents/boss_emperor.json"})
    for (const Case& c : {Case{"behind the player", {0, 5.5f, -6.5f}, {28, 0, 0}},
                          Case{"off to the side", {-7, 3, 4}, {10, 45, 0}}}) {
      SCOPED_TRACE(std::string(path) + ", " + c.name);
      SpawnBoss(path);
      camera->transform().SetPosition(c.eye);
      camera->transform().SetEulerAngles(c.euler);
      boss->StartMovePlayer();  // shows the bar
      Frames(2);
      const cs::Canvas* canvas = boss->imgHP->object().GetComponentInParent<cs::Canvas>();
      ASSERT_NE(canvas, nullptr);
      ASSERT_TRUE(canvas->object().activeInHierarchy());
      EXPECT_EQ(canvas->renderMode, cs::CanvasRenderMode::kWorldSpace);

      const cs::UiWorldDrawList& drawn = world.GetSystem<cs::UiSystem>()->worldDrawList();
      ASSERT_EQ(drawn.canvases.size(), 1u);
      const cs::UiWorldCanvas& bar = drawn.canvases[0];
      const float headTop = HeadTop();
      cs::Vec3 lo(1e9f), hi(-1e9f);
      for (uint32_t i = bar.firstIndex; i < bar.firstIndex + bar.indexCount; ++i) {
        const cs::Vec2 p = drawn.list.vertices[drawn.list.indices[i]].position;
        const cs::Vec3 w(bar.model * cs::Vec4(p, 0, 1));
        EXPECT_LT(camera->WorldToScreenPoint(w).y, headTop) << "every corner above the head";
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
      }
      const float shoulders = glm::distance(WorldOf("Model/Hips/Spine/Chest/UpperArm.L"),
                                            WorldOf("Model/Hips/Spine/Chest/UpperArm.R"));
      const float width = glm::distance(cs::Vec2(lo.x, lo.z), cs::Vec2(hi.x, hi.z));
      EXPECT_GT(width, shoulders);
      EXPECT_LT(width, shoulders * 2);

      // Its readable face (the canvas's -Z) looks at the camera, and its right runs to the
      // screen's right.
      const cs::Transform& t = canvas->transform();
      const cs::Vec3 toEye = glm::normalize(c.eye - t.position());
      EXPECT_GT(glm::dot(-t.forward(), toEye), 0.999f);
      const float centreX = camera->WorldToScreenPoint(t.position()).x;
      EXPECT_GT(camera->WorldToScreenPoint(t.position() + t.right() * 0.2f).x, centreX + 1);
    }
}

}  // namespace
}  // namespace curveshot::test
