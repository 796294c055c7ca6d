#include "game/ui/ui_manager.h"

#include "game/ui/bullet_limit_controller.h"
#include "game/ui/fader_controller.h"
#include "game/ui/process_bar_controller.h"
#include "game/ui/result_screens.h"
#include "game/ui/ui_gameplay_controller.h"

namespace curveshot {

namespace {
// A destroyed root reads as null here, so a root created later takes over.
cs::Ref<UIManager> g_instance;
}  // namespace

UIManager* UIManager::Instance() {
  return g_instance.get();
}

UIGameplayController* UIManager::Gameplay() {
  UIManager* ui = Instance();
  return ui ? ui->UIGameplay() : nullptr;
}

void UIManager::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "m_UIGameplay", m_UIGameplay);
  cs::Field(v, "m_UIWin", m_UIWin);
  cs::Field(v, "m_UILose", m_UILose);
}

void UIManager::OnCreated() {
  // A second root stays as it is (not destroyed), but the first keeps answering.
  if (!g_instance) g_instance = this;
}

}  // namespace curveshot
