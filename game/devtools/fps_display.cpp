/*
 * Shows the frame time and screen facts in the developer overlay. Enabling, the command and the
 * per-frame check go through SyncHook, which keeps one overlay hook in step with m_showDebug.
 * OnFirstFrame fills the fixed values and the layout, OnUpdate smooths the frame time, and the
 * hook calls OnGUI, which draws what Text builds from them.
 */
#include "game/devtools/fps_display.h"

#include <fmt/format.h>

#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/quality_settings.h"

namespace curveshot {
namespace {

constexpr std::string_view kCommands[] = {"Toggle"};
// Share of the gap to the newest frame time closed per frame: from 0, frames of 20 ms give 2 ms,
// then 2 + 18 × 0.1 = 3.8 ms.
constexpr float kSmoothing = 0.1f;

}  // namespace

void FPSDisplay::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "m_showDebug", m_showDebug);
  Field(v, "m_showFPS", m_showFPS);
  Field(v, "m_showQuality", m_showQuality);
  Field(v, "m_showCameraSize", m_showCameraSize);
  Field(v, "m_showScreenSize", m_showScreenSize);
  Field(v, "m_showResolutionSize", m_showResolutionSize);
}

void FPSDisplay::DescribeState(cs::FieldVisitor& v) {
  Field(v, "m_deltaTime", m_deltaTime);
  Field(v, "m_qualityName", m_qualityName);
  Field(v, "m_screen", m_screen);
  Field(v, "m_camera", m_camera);
  Field(v, "m_resolution", m_resolution);
}

bool FPSDisplay::OnMessage(std::string_view method) {
  if (method != "Toggle") return false;
  m_showDebug = !m_showDebug;
  SyncHook();
  return true;
}

std::span<const std::string_view> FPSDisplay::commands() const {
  return kCommands;
}

void FPSDisplay::OnEnabled() {
  SyncHook();
}

void FPSDisplay::OnDisabled() {
  RemoveHook();
}

// The overlay hook exists only while the read-out is shown: a closed overlay then runs no ImGui
// frame at all.
void FPSDisplay::SyncHook() {
  if (!m_showDebug || !isActiveAndEnabled()) {
    RemoveHook();
    return;
  }
  cs::DebugOverlay* overlay = world().GetSystem<cs::DebugOverlay>();
  // Without an overlay hook_ stays 0, so OnUpdate tries again each frame while m_showDebug is set;
  // a hook already held is not added twice.
  if (!overlay || hook_) return;
  cs::Ref<FPSDisplay> self(this);
  // The hook holds a Ref, not this, so a call after the component is gone does nothing.
  hook_ = overlay->AddHook([self](cs::ImmediateGui& gui) {
    if (FPSDisplay* display = self.get()) display->OnGUI(gui);
  });
}

void FPSDisplay::RemoveHook() {
  if (cs::DebugOverlay* overlay = world().GetSystem<cs::DebugOverlay>(); overlay && hook_)
    overlay->RemoveHook(hook_);
  // Cleared even without an overlay: 0 means no hook, which SyncHook and OnUpdate test.
  hook_ = 0;
}

void FPSDisplay::OnFirstFrame() {
  m_qualityName = std::string(cs::QualitySettings::CurrentName());
  m_screen = world().input().screenSize();
  // Without a main camera on the first frame m_camera stays 0 x 0.
  if (const cs::Camera* camera = cs::Camera::Main(world())) m_camera = camera->pixelSize();
  m_resolution = fmt::format("{} x {} @ {}Hz", static_cast<int>(m_screen.x),
                             static_cast<int>(m_screen.y), world().time().targetFrameRate());
  m_rect = {0, 0, m_screen.x, m_screen.y * 3 / 100};
  m_rect1 = {0, 0, m_screen.x * 15 / 100, m_screen.y * 3 / 100};
  m_style.align = cs::ImmediateGui::Align::kUpperRight;
  // Cut to whole pixels: a height of 1920 gives 5760 / 100 = 57, while the label itself is 57.6
  // high.
  m_style.fontSize = static_cast<float>(static_cast<int>(m_screen.y) * 3 / 100);
  m_style.bold = true;
  m_style.color = {1, 0, 0, 1};
}

void FPSDisplay::OnUpdate() {
  // The field may be switched without the command (the inspector, a loaded template).
  if (m_showDebug != (hook_ != 0)) SyncHook();
  if (!m_showDebug || !(world().time().timeScale() > 0)) return;
  // Real frame time: the overlay shows what the machine does, not the game's slow motion.
  m_deltaTime += (world().time().unscaledDeltaTime() - m_deltaTime) * kSmoothing;
}

std::string FPSDisplay::Text() const {
  std::string text;
  if (m_showFPS) text += fmt::format("{:.1f}ms - {:.1f}fps\n", m_deltaTime * 1000, 1 / m_deltaTime);
  if (m_showQuality) text += fmt::format("quality {}\n", m_qualityName);
  if (m_showCameraSize) text += fmt::format("camera\t= ({} x {})\n", m_camera.x, m_camera.y);
  if (m_showScreenSize) text += fmt::format("screen\t= ({} x {})\n", m_screen.x, m_screen.y);
  if (m_showResolutionSize) text += fmt::format("resolution \t= ({})\n", m_resolution);
  return text;
}

void FPSDisplay::OnGUI(cs::ImmediateGui& gui) {
  // The flag may have been cleared directly since the last OnUpdate, with the hook still in place.
  if (!m_showDebug) return;
  // The renderer may step down a tier mid-level when frames run long: show the one drawn now.
  if (m_qualityName != cs::QualitySettings::CurrentName())
    m_qualityName = std::string(cs::QualitySettings::CurrentName());
  gui.Label(m_rect, Text(), m_style);
  if (gui.Button(m_rect1, "Reset"))
    if (cs::SceneManager* scenes = world().GetSystem<cs::SceneManager>()) scenes->LoadSceneAsync(0);
}

}  // namespace curveshot
