#include "engine/render/debug_overlay.h"

#include <SDL.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "engine/core/field_json.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/gizmo_lines.h"

namespace cs {
namespace {

ImU32 ToImColor(const Color& c) {
  return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a});
}

// Immediate-mode drawing for hooks: labels on the foreground layer (no input), each button in
// a small borderless window of its own, so that only the button itself catches the pointer.
class ImGuiImmediate final : public ImmediateGui {
 public:
  void Label(const Vec4& rect, std::string_view text, const TextStyle& style) override {
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    ImFont* font = ImGui::GetFont();
    const float size = std::max(style.fontSize, 1.0f);
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    float y = rect.y;
    // One line at a time, so right alignment holds per line.
    for (const char* line = begin; line <= end;) {
      const char* stop = std::find(line, end, '\n');
      const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, line, stop);
      const float x = style.align == Align::kUpperRight ? rect.x + rect.z - extent.x : rect.x;
      draw->AddText(font, size, {x, y}, ToImColor(style.color), line, stop);
      // A second pass one pixel over stands in for a bold face.
      if (style.bold) draw->AddText(font, size, {x + 1, y}, ToImColor(style.color), line, stop);
      y += size;
      if (stop == end) break;
      line = stop + 1;
    }
  }

  bool Button(const Vec4& rect, std::string_view label) override {
    char id[32];
    std::snprintf(id, sizeof id, "##hook-button-%d", next_++);
    ImGui::SetNextWindowPos({rect.x, rect.y});
    ImGui::SetNextWindowSize({rect.z, rect.w});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::PushID(label.data(), label.data() + label.size());
    const bool clicked = ImGui::Button(std::string(label).c_str(), {rect.z, rect.w});
    ImGui::PopID();
    ImGui::End();
    ImGui::PopStyleVar(2);
    return clicked;
  }

  void BeginFrame() { next_ = 0; }

 private:
  int next_ = 0;
};

// Shows each described field as one "name  value" line.
class FieldLines final : public FieldVisitor {
 public:
  void Visit(std::string_view name, const FieldRef& field) override {
    const std::string value = FieldToJson(field).dump();
    ImGui::Text("  %.*s", static_cast<int>(name.size()), name.data());
    ImGui::SameLine(170);
    ImGui::TextUnformatted(value.c_str());
  }
};

bool gImGuiAlive = false;  // ImGui has one context per process

}  // namespace

DebugOverlay::Result DebugOverlay::Create(SDL_Window* window, void* glContext, bool es) {
  Result r;
  if (gImGuiAlive) {
    r.error = "overlay: one overlay at a time";
    return r;
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // never write imgui.ini into the working directory
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) {
    ImGui::DestroyContext();
    r.error = "overlay: the SDL backend did not start";
    return r;
  }
  if (!ImGui_ImplOpenGL3_Init(es ? "#version 300 es" : "#version 330 core")) {
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    r.error = "overlay: the OpenGL backend did not start";
    return r;
  }
  gImGuiAlive = true;
  r.overlay.reset(new DebugOverlay());
  r.overlay->initialised_ = true;
  return r;
}

DebugOverlay::~DebugOverlay() {
  if (!initialised_) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  gImGuiAlive = false;
}

bool DebugOverlay::ProcessEvent(const SDL_Event& event) {
  ImGui_ImplSDL2_ProcessEvent(&event);
  if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F1 && !event.key.repeat)
    inspectorOpen_ = !inspectorOpen_;
  const bool mouse = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
                     event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEWHEEL;
  // ImGui's wish is that of the last frame it ran: a closed overlay has no window to be over.
  return mouse && drewLastFrame_ && ImGui::GetIO().WantCaptureMouse;
}

int DebugOverlay::AddHook(Hook hook) {
  // While hooks run, the list must not move under the running one: new hooks wait.
  (runningHooks_ ? addedHooks_ : hooks_).push_back({nextHookId_, std::move(hook), false});
  return nextHookId_++;
}

void DebugOverlay::RemoveHook(int id) {
  for (auto* list : {&hooks_, &addedHooks_})
    for (HookEntry& h : *list)
      if (h.id == id) h.removed = true;
  if (!runningHooks_) Compact();
}

void DebugOverlay::Compact() {
  for (HookEntry& h : addedHooks_)
    hooks_.push_back(std::move(h));
  addedHooks_.clear();
  hooks_.erase(
      std::remove_if(hooks_.begin(), hooks_.end(), [](const HookEntry& h) { return h.removed; }),
      hooks_.end());
}

void DebugOverlay::OnPhase(World& world, FramePhase phase) {
  if (phase != FramePhase::kRender) return;
  drewLastFrame_ = inspectorOpen_ || !hooks_.empty() || !addedHooks_.empty() ||
                   !GizmoLines::Shared().lines().empty();
  if (!drewLastFrame_) return;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  static ImGuiImmediate gui;
  gui.BeginFrame();
  runningHooks_ = true;
  for (HookEntry& h : hooks_)
    if (!h.removed) h.hook(gui);
  runningHooks_ = false;
  if (!addedHooks_.empty() ||
      std::any_of(hooks_.begin(), hooks_.end(), [](const HookEntry& h) { return h.removed; }))
    Compact();
  DrawGizmoLines(world);  // after the hooks, so lines they queue show this frame too
  if (inspectorOpen_) DrawInspector(world);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// World-space segments queued by authoring aids (GizmoLines::Shared), beneath every overlay
// window. The buffer is emptied here whether or not a camera shows it, so each segment lasts
// exactly one frame.
void DebugOverlay::DrawGizmoLines(World& world) {
  GizmoLines& gizmos = GizmoLines::Shared();
  const Camera* camera = Camera::Main(world);
  const Vec2 screen = world.input().screenSize();
  if (camera && screen.x > 0 && screen.y > 0) {
    // The camera projects into the game's screen size; ImGui draws in window points.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const Vec2 scale{display.x / screen.x, display.y / screen.y};
    const float nearDepth = camera->nearClipPlane;
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    for (const GizmoLine& line : gizmos.lines()) {
      Vec3 a = camera->WorldToScreenPoint(line.from);
      Vec3 b = camera->WorldToScreenPoint(line.to);
      if (a.z < nearDepth && b.z < nearDepth) continue;  // wholly behind the near plane
      // NOTE: cut at the near plane before projecting: a point behind the camera would land
      // mirrored on the screen. Depth is linear along the segment, so t is exact.
      if (a.z < nearDepth || b.z < nearDepth) {
        const float t = (nearDepth - a.z) / (b.z - a.z);
        const Vec3 cut = camera->WorldToScreenPoint(glm::mix(line.from, line.to, t));
        (a.z < nearDepth ? a : b) = cut;
      }
      draw->AddLine({a.x * scale.x, a.y * scale.y}, {b.x * scale.x, b.y * scale.y},
                    ToImColor(line.color), 1.5f);
    }
  }
  gizmos.Clear();
}

// ---- Inspector ----------------------------------------------------------------------------

void DebugOverlay::DrawInspector(World& world) {
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos({8, 8}, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize({io.DisplaySize.x - 16, io.DisplaySize.y * 0.6f},
                           ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.85f);
  if (!ImGui::Begin("Inspector (F1)", &inspectorOpen_)) {
    ImGui::End();
    return;
  }
  ImGui::Text("frame %lld   time scale %.2f   screen %.0f x %.0f",
              static_cast<long long>(world.time().frameCount()), world.time().timeScale(),
              world.input().screenSize().x, world.input().screenSize().y);
  ImGui::Separator();
  if (ImGui::CollapsingHeader("Commands", ImGuiTreeNodeFlags_DefaultOpen)) {
    ImGui::BeginChild("commands", {0, ImGui::GetContentRegionAvail().y * 0.3f}, true);
    for (size_t i = 0; i < world.rootCount(); ++i)
      DrawCommands(*world.root(i));
    ImGui::EndChild();
  }
  ImGui::BeginChild("tree", {0, ImGui::GetContentRegionAvail().y * 0.45f}, true);
  for (size_t i = 0; i < world.rootCount(); ++i)
    DrawTree(*world.root(i));
  ImGui::EndChild();
  ImGui::BeginChild("details", {0, 0}, true);
  if (SceneObject* o = selected_.get()) {
    DrawDetails(*o);
  } else {
    ImGui::TextDisabled("Select an object above.");
  }
  ImGui::EndChild();
  ImGui::End();
}

// One small button per command of `c`, on the current line. Commands run here, in the render
// phase after the scene was drawn; what they change shows from the next frame on.
void DebugOverlay::DrawCommandButtons(Component& c) {
  ImGui::PushID(&c);
  for (const std::string_view command : c.commands()) {
    const std::string label(command);
    if (ImGui::SmallButton(label.c_str())) c.OnMessage(command);
    ImGui::SameLine();
  }
  ImGui::PopID();
}

// Every component that offers commands, anywhere in the scene (panels, diagnostics, the
// game-state holder), one line each: its object, its type and a button per command.
void DebugOverlay::DrawCommands(SceneObject& object) {
  for (size_t i = 0; i < object.componentCount(); ++i) {
    Component* c = object.component(i);
    if (!c || c->commands().empty()) continue;
    const std::string path = object.Path();
    ImGui::TextUnformatted(path.c_str());
    ImGui::SameLine();
    ImGui::TextDisabled("%.*s", static_cast<int>(c->typeName().size()), c->typeName().data());
    ImGui::SameLine();
    DrawCommandButtons(*c);
    ImGui::NewLine();
  }
  for (size_t i = 0; i < object.childCount(); ++i)
    DrawCommands(*object.child(i));
}

void DebugOverlay::DrawTree(SceneObject& object) {
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (object.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected_.get() == &object) flags |= ImGuiTreeNodeFlags_Selected;
  if (!object.activeInHierarchy())
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  const bool open = ImGui::TreeNodeEx(&object, flags, "%s", object.name().c_str());
  if (!object.activeInHierarchy()) ImGui::PopStyleColor();
  if (ImGui::IsItemClicked()) selected_ = &object;
  if (!open) return;
  for (size_t i = 0; i < object.childCount(); ++i)
    DrawTree(*object.child(i));
  ImGui::TreePop();
}

void DebugOverlay::DrawDetails(SceneObject& o) {
  const Transform& t = o.transform();
  ImGui::TextUnformatted(o.Path().c_str());
  ImGui::Text("tag '%s'   active %s (in hierarchy %s)", o.tag().c_str(),
              o.activeSelf() ? "yes" : "no", o.activeInHierarchy() ? "yes" : "no");
  const Vec3 p = t.position(), r = t.eulerAngles(), s = t.localScale();
  ImGui::Text("position  %.3f  %.3f  %.3f", p.x, p.y, p.z);
  ImGui::Text("rotation  %.1f  %.1f  %.1f", r.x, r.y, r.z);
  ImGui::Text("scale     %.3f  %.3f  %.3f", s.x, s.y, s.z);
  FieldLines lines;
  for (size_t i = 0; i < o.componentCount(); ++i) {
    Component* c = o.component(i);
    if (!c) continue;
    ImGui::Separator();
    ImGui::Text("%.*s%s", static_cast<int>(c->typeName().size()), c->typeName().data(),
                c->enabled() ? "" : "  (disabled)");
    if (!c->commands().empty()) {
      DrawCommandButtons(*c);
      ImGui::NewLine();
    }
    c->DescribeFields(lines);
    ImGui::TextDisabled("  live state");
    c->DescribeState(lines);
  }
}

}  // namespace cs
