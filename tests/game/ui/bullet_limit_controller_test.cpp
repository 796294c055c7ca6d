// The shot counter: icons come and go at once, and a shot with no icon left loses the level.
#include "game/ui/bullet_limit_controller.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/ui_image.h"
#include "game_ui_rig.h"

namespace curveshot::test {
namespace {

// Works the shot counter of the HUD that GameUiRig loads and checks its icon list, its child
// objects and the level status together. AddBullet puts an icon at the end of lsImgIconBullet and
// UseBullet takes one from that end; with the list empty, UseBullet fails the level instead. The
// list changes at once, but icon objects go only when the frame ends, so children are counted
// after a frame.
TEST(BulletLimitController, UseBulletTakesTheNewestIcon) {
  GameUiRig rig;
  ASSERT_NE(rig.hud, nullptr);
  BulletLimitController* counter = rig.hud->BulletLimit();
  counter->Show();
  for (int i = 0; i < 3; ++i)
    counter->AddBullet();
  ASSERT_EQ(counter->lsImgIconBullet.size(), 3u);
  EXPECT_TRUE(counter->lsImgIconBullet[0]->object().activeSelf())
      << "a copy of the inactive template icon is active";
  // Both pointers are taken before UseBullet drops an entry. `newest` can still be read afterwards
  // because its object is only marked for destruction until the frame runs.
  cs::UiImage* newest = counter->lsImgIconBullet[2];
  cs::UiImage* oldest = counter->lsImgIconBullet[0];

  counter->UseBullet();
  EXPECT_EQ(counter->lsImgIconBullet.size(), 2u);
  EXPECT_EQ(counter->lsImgIconBullet[0].get(), oldest);
  EXPECT_TRUE(newest->object().destroyRequested());
  rig.Frames(1);
  EXPECT_EQ(rig.level->GetEStatusLevel(), EStatusLevel::DOING);
}

TEST(BulletLimitController, UseBulletWithNoIconLeftFailsTheLevel) {
  GameUiRig rig;
  ASSERT_NE(rig.hud, nullptr);
  BulletLimitController* counter = rig.hud->BulletLimit();
  counter->Show();
  cs::LogCapture capture;
  // No AddBullet came before, so this first shot already finds the list empty. The level status
  // and the lose screen must change within the call, as no frame is run before the checks.
  counter->UseBullet();
  EXPECT_TRUE(capture.Contains(cs::LogLevel::kError, "UseBullet"));
  EXPECT_EQ(rig.level->GetEStatusLevel(), EStatusLevel::FAIL);
  EXPECT_TRUE(counter->object().activeSelf()) << "the counter keeps its visibility";
  EXPECT_TRUE(counter->lsImgIconBullet.empty());
  EXPECT_TRUE(rig.root->UILose()->object().activeSelf())
      << "the level's fail shows the lose screen";
}

TEST(BulletLimitController, HideAndClearEmptyItButOnlyHideHidesIt) {
  GameUiRig rig;
  ASSERT_NE(rig.hud, nullptr);
  BulletLimitController* counter = rig.hud->BulletLimit();
  counter->Show();
  counter->AddBullet();
  counter->AddBullet();
  counter->Clear();
  EXPECT_TRUE(counter->lsImgIconBullet.empty());
  EXPECT_TRUE(counter->object().activeSelf());

  counter->AddBullet();
  counter->Hide();
  counter->Show();
  counter->AddBullet();  // in the same frame as the Hide
  EXPECT_EQ(counter->lsImgIconBullet.size(), 1u);
  rig.Frames(1);
  // Only active children count, so the inactive template icon cannot raise the number.
  int live = 0;
  for (size_t i = 0; i < counter->object().childCount(); ++i)
    live += counter->object().child(i)->activeSelf() ? 1 : 0;
  EXPECT_EQ(live, 1) << "the old icons are gone after the frame, the new one stays";
}

}  // namespace
}  // namespace curveshot::test
