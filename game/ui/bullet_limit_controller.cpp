#include "game/ui/bullet_limit_controller.h"

#include "engine/content/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/ui_image.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_controller.h"
#include "game/shooting/player_controller.h"

namespace curveshot {

namespace {

// Icons leave the list at once; their objects go at the end of the frame, so a layout of this
// frame already leaves them out.
void DestroyIcon(cs::World& world, const cs::Ref<cs::UiImage>& icon) {
  if (cs::UiImage* image = icon.get()) world.Destroy(&image->object());
}

}  // namespace

void BulletLimitController::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "imgIconBulletDemo", imgIconBulletDemo);
}

void BulletLimitController::DescribeState(cs::FieldVisitor& v) {
  cs::Field(v, "lsImgIconBullet", lsImgIconBullet);
}

void BulletLimitController::Show() {
  object().SetActive(true);
}

void BulletLimitController::Hide() {
  Clear();
  object().SetActive(false);
}

void BulletLimitController::AddBullet() {
  const cs::UiImage* demo = imgIconBulletDemo.get();
  if (!demo) {
    cs::log::Error("BulletLimitController: imgIconBulletDemo is not set on '{}'", object().Path());
    return;
  }
  // The copy keeps the template's local placement; the layout group puts it in the row.
  cs::SceneObject* copy = cs::Instantiate(world(), demo->object(), &object());
  copy->SetActive(true);
  lsImgIconBullet.push_back(copy->GetComponent<cs::UiImage>());
}

void BulletLimitController::UseBullet() {
  if (lsImgIconBullet.empty()) {
    // A shot with no icon left: the stage's limit was overrun, which loses the level.
    cs::log::Error("UseBullet");
    if (GameManager* manager = GameManager::Instance())
      if (LevelController* level = manager->CurrentLevel())
        level->FailLevel(EFailReason::OUT_OF_SHOTS);
    return;
  }
  DestroyIcon(world(), lsImgIconBullet.back());
  lsImgIconBullet.pop_back();
}

void BulletLimitController::Clear() {
  for (const cs::Ref<cs::UiImage>& icon : lsImgIconBullet)
    DestroyIcon(world(), icon);
  lsImgIconBullet.clear();
}

bool BulletLimitController::OnMessage(std::string_view method) {
  if (method == "AddBullet") {
    AddBullet();
  } else if (method == "UseBullet") {
    UseBullet();
  } else if (method == "Clear") {
    Clear();
  } else {
    return false;
  }
  return true;
}

}  // namespace curveshot
