/*
 * Covers the screen, starts an asynchronous scene load and uncovers on a fixed timer. Without a
 * cover the load still starts, just with nothing hiding it.
 */
#include "game/ui/ui_all_game.h"

#include "engine/content/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_image.h"

namespace curveshot {
namespace {

constexpr float kFadeSeconds = 0.5f;
// Counted from the same call as the fade-in, so it must stay above kFadeSeconds, or both fades
// would write the cover's alpha at once.
constexpr float kUncoverDelay = 1.5f;

}  // namespace

void UIAllGame::DescribeFields(cs::FieldVisitor& v) {
  Singleton::DescribeFields(v);
  Field(v, "_loadingScene", _loadingScene);
}

void UIAllGame::LoadScene(int id) {
  cs::UiImage* cover = _loadingScene.get();
  if (cover) {
    cover->object().SetActive(true);
    cs::Tweens(world()).Fade(*cover, 1, kFadeSeconds);
  }
  if (cs::SceneManager* scenes = world().GetSystem<cs::SceneManager>()) scenes->LoadSceneAsync(id);
  if (!cover) return;
  cs::Ref<cs::UiImage> coverRef(cover);
  cs::Tweens(world()).Fade(*cover, 0, kFadeSeconds).SetDelay(kUncoverDelay).OnComplete([coverRef] {
    if (cs::UiImage* c = coverRef.get()) c->object().SetActive(false);
  });
}

}  // namespace curveshot
