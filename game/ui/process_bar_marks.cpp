/*
 * Turns the enemy counts of the live level's stages into fractions of the bar and keeps a mark at
 * each. Enabling forces a refresh; later frames rebuild only when the level or index differs from
 * the last one seen. Refresh() fills steps_, then PlaceMarks() fits the pool marks_ to it.
 */
#include "game/ui/process_bar_marks.h"

#include <string>

#include "engine/content/instantiate.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/flow/block_controller.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_controller.h"
#include "game/ui/level_number.h"

namespace curveshot {

void ProcessBarMarks::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "uGUI_NextLevel", uGUI_NextLevel);
  cs::Field(v, "imgStepDemo", imgStepDemo);
}

void ProcessBarMarks::DescribeState(cs::FieldVisitor& v) {
  cs::Field(v, "steps", steps_);
}

void ProcessBarMarks::OnEnabled() {
  Refresh();
}

void ProcessBarMarks::OnLateUpdate() {
  RefreshIfChanged();
}

void ProcessBarMarks::RefreshIfChanged() {
  const GameManager* manager = GameManager::Instance();
  const LevelController* level = manager ? manager->CurrentLevel() : nullptr;
  const int32_t index = manager ? manager->CurrentIndexLevel() : 0;
  // Both are compared, since a retry can bring a new level under an unchanged index.
  if (level == levelSeen_.get() && index == indexSeen_) return;
  Refresh();
}

void ProcessBarMarks::Refresh() {
  const GameManager* manager = GameManager::Instance();
  LevelController* level = manager ? manager->CurrentLevel() : nullptr;
  levelSeen_ = level;
  indexSeen_ = manager ? manager->CurrentIndexLevel() : 0;
  if (cs::Text* label = uGUI_NextLevel.get()) label->SetText(std::to_string(NextLevelNumber()));
  steps_.clear();
  const int32_t total = level ? level->TotalEnemy() : 0;
  if (total > 0) {
    int32_t sum = 0;
    for (const cs::Ref<BlockController>& block : level->arrBlock) {
      sum += block ? block->NumberEnemyLive() : 0;
      const float at = static_cast<float>(sum) / static_cast<float>(total);
      // With stages of 2, 3 and 5 enemies and a total of 10, this keeps 0.2 and 0.5 and drops 1.
      // An empty stage repeats the last fraction and is dropped too, so steps_ is strictly
      // ascending.
      if (at > 0 && at < 1 && (steps_.empty() || at > steps_.back())) steps_.push_back(at);
    }
  }
  PlaceMarks();
}

void ProcessBarMarks::PlaceMarks() {
  cs::UiImage* demo = imgStepDemo.get();
  cs::SceneObject* track = demo ? demo->object().parent() : nullptr;
  if (!track) return;
  // Empty handles must go first: the placement loop uses each entry unchecked.
  std::erase_if(marks_, [](const cs::Ref<cs::UiImage>& m) { return !m; });
  while (marks_.size() < steps_.size()) {
    cs::SceneObject* copy = cs::Instantiate(world(), demo->object(), track);
    marks_.emplace_back(copy->GetComponent<cs::UiImage>());
  }
  const float width = demo->object().GetComponent<cs::RectTransform>()->sizeDelta.x;
  for (size_t i = 0; i < marks_.size(); ++i) {
    cs::UiImage* mark = marks_[i].get();
    const bool used = i < steps_.size();
    mark->object().SetActive(used);
    if (!used) continue;
    cs::RectTransform* rt = mark->object().GetComponent<cs::RectTransform>();
    // Equal x anchors make sizeDelta.x the mark's real width; y anchors of 0 and 1 make a
    // sizeDelta.y of 0 mean full track height.
    rt->anchorMin = {steps_[i], 0};
    rt->anchorMax = {steps_[i], 1};
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = {width, 0};
  }
}

}  // namespace curveshot
