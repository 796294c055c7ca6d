#include "engine/ui/ui_system.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"

namespace cs {
namespace {

bool IsNested(const Canvas& canvas) {
  for (SceneObject* o = canvas.object().parent(); o; o = o->parent())
    if (o->GetComponent<Canvas>()) return true;
  return false;
}

bool DrawsBefore(const Canvas* a, const Canvas* b) {
  if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
  return a->enableSequence() < b->enableSequence();
}

// Gives a canvas the world placement of the screen (centre `position` in pixels, `scale` pixels
// per reference unit, no rotation) whatever its ancestors are: a canvas inside a level or on an
// actor stays on the screen when they move, turn or scale. Only values that differ are written,
// so a canvas whose ancestors stand still dirties nothing.
void PlaceOnScreen(Transform& t, const Vec3& position, float scale) {
  Vec3 localPosition = position;
  Quat localRotation(1, 0, 0, 0);
  Vec3 localScale(scale, scale, 1);
  if (const Transform* parent = t.parent()) {
    localPosition = parent->InverseTransformPoint(position);
    localRotation = glm::conjugate(parent->rotation());
    // NOTE: exact under parents scaled the same on every axis; a parent that is both turned
    // and stretched unevenly would need a shear, which a Transform cannot hold.
    const Vec3 parentScale = parent->lossyScale();
    for (int i = 0; i < 3; ++i)
      if (parentScale[i] != 0) localScale[i] /= parentScale[i];
  }
  if (t.localPosition() != localPosition) t.SetLocalPosition(localPosition);
  if (t.localRotation() != localRotation) t.SetLocalRotation(localRotation);
  if (t.localScale() != localScale) t.SetLocalScale(localScale);
}

}  // namespace

UiSystem::UiSystem(World& world, std::string contentDir)
    : world_(world), assets_(std::move(contentDir)) {
  canvases_.reserve(8);
  hits_.reserve(64);
}

UiSystem::~UiSystem() = default;

void UiSystem::OnPhase(World&, FramePhase phase) {
  if (phase == FramePhase::kRender) Update();
}

void UiSystem::OnShutdown(World&) {
  pressed_.Reset();
  hits_.clear();
}

void UiSystem::Update() {
  ProcessPointer();
  Layout();
}

// ---- Canvases -----------------------------------------------------------------------------

void UiSystem::AddCanvas(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) != canvases_.end()) return;
  canvas.SetEnableSequence(nextSequence_++);
  canvases_.push_back(&canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  std::erase(canvases_, &canvas);
}

void UiSystem::SortCanvases() {
  // Insertion sort: stable, allocation-free, and the list is almost always sorted already.
  for (size_t i = 1; i < canvases_.size(); ++i)
    for (size_t j = i; j > 0 && DrawsBefore(canvases_[j], canvases_[j - 1]); --j)
      std::swap(canvases_[j], canvases_[j - 1]);
}

// ---- Layout and drawing --------------------------------------------------------------------

void UiSystem::Layout() {
  const uint32_t growths = assets_.AtlasGrowths();
  LayoutPass(false);
  // A font atlas grew while texts were drawn: the texts drawn before it have stale texture
  // coordinates. Drawing again is cheap (nothing is rebuilt) and rare (the atlas only grows).
  if (assets_.AtlasGrowths() != growths) LayoutPass(true);
}

void UiSystem::LayoutPass(bool force) {
  // Recorded before the pass, so that what the pass writes (Transforms, driven anchors) shows
  // as a change once; the next frame then finds the UI as this pass left it.
  const bool changed = InputsChanged();
  if (!force && !changed && HitsAlive()) return;
  ++layoutsRun_;
  painter_.Reset();
  worldPainter_.Reset();
  worldDrawList_.canvases.clear();
  hits_.clear();
  const Vec2 screen = world_.input().screenSize();
  screenHeight_ = screen.y;
  SortCanvases();
  for (Canvas* canvas : canvases_) {
    if (IsNested(*canvas)) continue;
    if (canvas->renderMode == CanvasRenderMode::kWorldSpace)
      LayoutWorldCanvas(*canvas);
    else
      LayoutCanvas(*canvas, screen);
  }
}

void UiSystem::LayoutCanvas(Canvas& canvas, Vec2 screen) {
  auto* rt = canvas.object().GetComponent<RectTransform>();
  if (!rt) return;
  const float s = canvas.ScaleFactorFor(screen);
  canvas.SetScaleFactor(s);
  canvasScale_ = s;
  PlaceOnScreen(canvas.transform(), Vec3(screen * 0.5f, 0), s);
  rt->LayoutAsRoot(screen / s);
  LayoutNode(*rt, Inherited{});
}

void UiSystem::LayoutWorldCanvas(Canvas& canvas) {
  auto* rt = canvas.object().GetComponent<RectTransform>();
  if (!rt) return;
  canvas.SetScaleFactor(1);
  const Mat4& model = canvas.transform().localToWorld();
  // Scaled to nothing (a pop-in tween's first frame): nothing to draw, and no plane to map onto.
  if (glm::determinant(glm::mat3(model)) == 0) return;
  UiWorldCanvas entry;
  entry.model = model * glm::scale(Mat4(1), Vec3(1, -1, 1));  // the list's y runs down
  entry.firstIndex = static_cast<uint32_t>(worldDrawList_.list.indices.size());
  worldToCanvas_ = glm::inverse(model);
  painting_ = &worldPainter_;
  inWorld_ = true;
  // Texts are rasterised at their size in canvas units: a panel in the world has no one
  // on-screen scale, and a fixed one keeps its texts from being rebuilt as it moves.
  canvasScale_ = 1;
  rt->LayoutAsRoot(rt->sizeDelta);
  LayoutNode(*rt, Inherited{});
  painting_ = &painter_;
  inWorld_ = false;
  entry.indexCount = static_cast<uint32_t>(worldDrawList_.list.indices.size()) - entry.firstIndex;
  if (entry.indexCount > 0) worldDrawList_.canvases.push_back(entry);
}

void UiSystem::LayoutNode(RectTransform& rt, Inherited state) {
  SceneObject& o = rt.object();
  const Mat4& world = o.transform().localToWorld();
  // World-space canvases map onto their own plane (canvas units, y down) rather than the screen.
  rt.SetScreenMapping(inWorld_ ? UiAffine::FromWorld(worldToCanvas_ * world, 0)
                               : UiAffine::FromWorld(world, screenHeight_));
  if (const CanvasGroup* group = rt.canvasGroup()) {
    state.alpha *= group->alpha;
    state.interactable = state.interactable && group->interactable;
    state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
  }
  Button* ownButton = rt.button();
  if (ownButton) {
    ownButton->SetGroupInteractable(state.interactable);
    state.button = ownButton;
  }
  if (Graphic* graphic = rt.graphic()) {
    Color tint{1, 1, 1, state.alpha};
    if (ownButton) tint = Multiply(ownButton->currentTint(), tint);
    UiPaintContext context{*painting_, assets_, rt.rect(), rt.toScreen(), tint, canvasScale_};
    graphic->Paint(context);
    if (graphic->raycastTarget && state.blocksRaycasts && !inWorld_)
      hits_.push_back({graphic, state.button, rt.rect(), rt.toScreen()});
  }
  if (LayoutGroup* group = rt.layoutGroup()) group->Arrange(rt.rect());
  for (size_t i = 0; i < o.childCount(); ++i) {
    SceneObject* child = o.child(i);
    if (!child->activeInHierarchy()) continue;
    auto* childRt = child->GetComponent<RectTransform>();
    if (!childRt) {
      WarnNotLaidOut(*child);
      continue;
    }
    childRt->LayoutInParent(rt.rect());
    LayoutNode(*childRt, state);
  }
}

// ---- Change tracking ------------------------------------------------------------------------
// Every value LayoutPass, LayoutNode and the components they call read, in walk order. Values
// derived from recorded ones (a child's parent rect, a canvas's scale factor) need no entry.

bool UiSystem::InputsChanged() {
  UiLayoutInputs& in = inputs_;
  in.Begin();
  in.Add(world_.input().screenSize());
  in.Add(safeArea_);
  in.Add(assets_.AtlasGrowths());
  in.Add(canvases_.size());
  for (const Canvas* canvas : canvases_) {
    in.Add(canvas);
    in.Add(canvas->sortOrder);
    in.Add(canvas->enableSequence());
    const bool nested = IsNested(*canvas);
    in.Add(nested);
    if (nested) continue;
    in.Add(canvas->renderMode);
    in.Add(canvas->referenceResolution);
    in.Add(canvas->screenMatchMode);
    in.Add(canvas->matchWidthOrHeight);
    const auto* rt = canvas->object().GetComponent<RectTransform>();
    in.Add(rt);
    if (rt) RecordNode(*rt);
  }
  return in.End();
}

void UiSystem::RecordNode(const RectTransform& rt) {
  UiLayoutInputs& in = inputs_;
  const SceneObject& o = rt.object();
  const Transform& t = o.transform();
  // The object itself is recorded by its parent (or its canvas).
  // The count covers this Transform and its ancestors; it is only kept once the matrix is read.
  (void)t.localToWorld();
  in.Add(t.changeCount());
  in.Add(rt.anchorMin);
  in.Add(rt.anchorMax);
  in.Add(rt.pivot);
  in.Add(rt.anchoredPosition);
  in.Add(rt.sizeDelta);
  in.Add(rt.canvasGroup());
  if (const CanvasGroup* group = rt.canvasGroup()) {
    in.Add(group->alpha);
    in.Add(group->interactable);
    in.Add(group->blocksRaycasts);
  }
  in.Add(rt.button());
  if (const Button* button = rt.button()) in.Add(button->currentTint());
  in.Add(rt.graphic());
  if (const Graphic* graphic = rt.graphic()) {
    in.Add(graphic->color);
    in.Add(graphic->raycastTarget);
    graphic->RecordLayoutInputs(in);
  }
  in.Add(rt.layoutGroup());
  if (const LayoutGroup* group = rt.layoutGroup()) {
    in.Add(group->axis);
    in.Add(group->spacing);
    in.Add(group->padding);
    in.Add(group->childAlignment);
    in.Add(group->fitToChildren);
  }
  in.Add(rt.safeArea());
  if (const SafeArea* area = rt.safeArea()) {
    in.Add(area->top);
    in.Add(area->bottom);
    in.Add(area->left);
    in.Add(area->right);
  }
  // Layout groups also look at the children the walk skips (inactive, being destroyed).
  in.Add(o.childCount());
  for (size_t i = 0; i < o.childCount(); ++i) {
    const SceneObject* child = o.child(i);
    in.Add(child);
    const bool active = child->activeInHierarchy();
    in.Add(active);
    if (!active) continue;  // neither walked nor arranged: nothing else of it is read
    in.Add(child->destroyRequested());
    const auto* childRt = child->GetComponent<RectTransform>();
    in.Add(childRt);
    if (childRt) RecordNode(*childRt);
  }
}

bool UiSystem::HitsAlive() const {
  for (const HitTarget& h : hits_)
    if (!h.graphic.get()) return false;
  return true;
}

void UiSystem::WarnNotLaidOut(SceneObject& object) {
  for (const Ref<SceneObject>& o : warnedNoRect_)
    if (o.get() == &object) return;
  std::erase_if(warnedNoRect_, [](const Ref<SceneObject>& o) { return !o; });
  warnedNoRect_.emplace_back(&object);
  log::Warn(
      "UI: [{}] is under a canvas but has no RectTransform; it and its children are not "
      "drawn (add a RectTransform)",
      object.Path());
}

// ---- Pointer ------------------------------------------------------------------------------

const UiSystem::HitTarget* UiSystem::TargetAt(Vec2 screenPx) const {
  for (size_t i = hits_.size(); i-- > 0;) {  // topmost first: the reverse of drawing order
    const HitTarget& h = hits_[i];
    const Graphic* g = h.graphic.get();
    if (!g || !g->isActiveAndEnabled() || !g->raycastTarget) continue;
    Vec2 local;
    if (h.toScreen.Invert(screenPx, local) && h.rect.Contains(local)) return &h;
  }
  return nullptr;
}

Graphic* UiSystem::GraphicAt(Vec2 screenPx) const {
  const HitTarget* h = TargetAt(screenPx);
  return h ? h->graphic.get() : nullptr;
}

Button* UiSystem::ButtonAt(Vec2 screenPx) const {
  const HitTarget* h = TargetAt(screenPx);
  Button* b = h ? h->button.get() : nullptr;
  return b && b->isActiveAndEnabled() ? b : nullptr;
}

bool UiSystem::IsScreenPointOverUi(Vec2 screenPx) const {
  return TargetAt(screenPx) != nullptr;
}

bool UiSystem::IsPointerOverUi(int pointerId) const {
  const Input& in = world_.input();
  if (pointerId == kMousePointer) return in.touchId() != -1 && IsScreenPointOverUi(in.position());
  for (int i = 0; i < in.touchCount(); ++i)
    if (in.touch(i).id == pointerId) return IsScreenPointOverUi(in.touch(i).position);
  // The finger just lifted is no longer held, but the game asks about it on that very frame.
  if (in.released() && in.touchId() == pointerId) return IsScreenPointOverUi(in.position());
  return false;
}

void UiSystem::ProcessPointer() {
  const Input& in = world_.input();
  Button* down = pressed_.get();
  if (!in.pressed() && !in.released() && !down) return;
  Button* over = ButtonAt(in.position());
  if (in.pressed()) {
    if (down) down->EndPress();
    down = over && over->IsInteractable() ? over : nullptr;
    pressed_.Reset(down);
    if (down) down->BeginPress();
  }
  if (!down) return;
  if (!down->pressArmed()) {  // disabled or deactivated since the press: it no longer counts
    pressed_.Reset();
    return;
  }
  if (in.released()) {
    pressed_.Reset();
    down->EndPress();
    if (over == down && down->IsInteractable()) down->Click();
    return;
  }
  down->SetPressed(in.held() && over == down);
}

}  // namespace cs
