// The small behaviours: timed hiding, the visibility callback, the random animator integer,
// billboards and deferred batching.
#include "game/devtools/small_behaviours.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween_system.h"
#include "game/devtools/sbm_random_int.h"

namespace curveshot::test {
namespace {

struct Rig {
  Rig() { world.AddSystem(std::make_unique<cs::TweenSystem>()); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      world.RunFrame(1.0f / 60);
  }
  cs::World world{7};
};

// At 60 frames a second, 0.5 s is 30 frames. The first frame and 28 more make 29, or 0.483 s, and
// the object still shows; two more make 31, or 0.517 s, and it is hidden. With a time of 0 it is
// already hidden at the end of its first frame.
TEST(HideByTime, HidesAfterItsTimeAndWithZeroByTheFrameAfterItsFirst) {
  struct Case {
    float seconds;
    int framesShown;  // frames after the first frame that still show the object
  };
  for (const Case c : {Case{0, 0}, Case{0.5f, 28}}) {
    Rig rig;
    cs::SceneObject* banner = rig.world.CreateObject("Banner");
    banner->AddComponent<HideByTime>()->_timeHide = c.seconds;
    rig.Frames(1);  // its first frame
    rig.Frames(c.framesShown);
    EXPECT_EQ(banner->activeSelf(), c.seconds > 0) << c.seconds;
    rig.Frames(2);
    EXPECT_FALSE(banner->activeSelf()) << c.seconds;
  }
}

TEST(VisibleEvent, CallsItsActionWhenItsRendererStopsBeingSeen) {
  Rig rig;
  cs::SceneObject* o = rig.world.CreateObject("Prop");
  auto* renderer = o->AddComponent<cs::MeshRenderer>();
  auto* event = o->AddComponent<VisibleEvent>();
  rig.Frames(1);
  event->OnBecameInvisible();  // no action: nothing happens
  int calls = 0;
  event->SetAction([&] { ++calls; });
  // Stands in for the renderer being drawn in the current frame; nothing in this rig marks it
  // again, so it drops out of view in the frames that follow.
  renderer->MarkVisible(rig.world.time().frameCount());
  rig.Frames(1);
  EXPECT_EQ(calls, 0) << "still seen";
  rig.Frames(3);
  // Three further frames give a single call, so the action answers the change from seen to unseen
  // and isn't repeated for every unseen frame.
  EXPECT_EQ(calls, 1) << "once, when it left the view";
}

TEST(SBMRandomInt, PicksEveryValueOfItsRangeEvenlyAndAFixedOneWhenMinIsMax) {
  cs::Random random(11);
  SBMRandomInt pick;
  EXPECT_EQ(pick.parameterName, "RandomInt");
  std::map<int32_t, int> seen;
  for (int i = 0; i < 2000; ++i)
    ++seen[pick.Draw(random)];
  // Checked before the lookups below, because operator[] on a map would insert a missing value
  // with a count of 0.
  ASSERT_EQ(seen.size(), 2u) << "defaults: 0 or 1";
  // With 2000 even draws the standard deviation is about 22, so a margin of 100 is over four of
  // them; the fixed seed also makes the result repeatable.
  EXPECT_NEAR(seen[0], 1000, 100);
  EXPECT_NEAR(seen[1], 1000, 100);

  pick.minValue = pick.maxValue = 3;
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(pick.Draw(random), 3);
  // The maximum is itself a possible result, and here it is the largest int32_t, so adding one to
  // it in 32 bits would overflow. A wrapped, negative result would fail the check.
  pick.minValue = 2147483640;
  pick.maxValue = 2147483647;
  EXPECT_GE(pick.Draw(random), 2147483640) << "no overflow at the top of the range";
}

TEST(ProcessLook, FacesTheMainCamera) {
  Rig rig;
  cs::SceneObject* camera = rig.world.CreateObject("Main Camera");
  camera->SetTag("MainCamera");
  camera->AddComponent<cs::Camera>();
  camera->transform().SetPosition({0, 5, -10});
  cs::SceneObject* bar = rig.world.CreateObject("Bar");
  bar->transform().SetPosition({0, 5, 0});
  bar->AddComponent<ProcessLook>();
  rig.Frames(1);
  // Camera and bar share x and height, so the direction from the bar to the camera is exactly -Z,
  // with no tilt.
  EXPECT_NEAR(glm::distance(bar->transform().forward(), cs::Vec3(0, 0, -1)), 0, 1e-4f);
}

TEST(StaticBatchingInStart, BatchesTheStaticMeshesUnderItAfterItsDelay) {
  Rig rig;
  cs::SceneObject* decor = rig.world.CreateObject("Decor");
  // The three renderers share mesh and material names and are marked static, which makes them
  // candidates for one batch.
  for (int i = 0; i < 3; ++i) {
    auto* r = rig.world.CreateObject("Post", decor)->AddComponent<cs::MeshRenderer>();
    r->mesh.name = "box";
    r->material.name = "stone";
    r->isStatic = true;
  }
  auto* batching = decor->AddComponent<StaticBatchingInStart>();
  batching->_delayStart = 0.25f;
  rig.world.time().SetTimeScale(0.5f);
  // 14 frames are 0.233 s of real time, just short of the delay; the next two reach 0.267 s. Game
  // time at half speed would then stand at 0.133 s, so a delay counted on it would still be
  // waiting.
  rig.Frames(14);
  EXPECT_EQ(batching->batchesMade(), -1) << "not yet";
  rig.Frames(2);  // 0.25 s of real time, whatever the time scale
  EXPECT_GE(batching->batchesMade(), 1);
}

}  // namespace
}  // namespace curveshot::test
