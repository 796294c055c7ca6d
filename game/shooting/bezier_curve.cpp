/*
 * Turns a held touch into a bent aim curve and, on release, into a thrown disc. OnUpdate shifts
 * the middle control point and has DrawPath sample the curve into listPoints, the world path that
 * the throw later reuses. Release only starts the throwing animation; IVShoot runs afterwards, so
 * listPoints has to survive from the last held frame until then. The dots are AutoMovePath
 * components that ask the curve for their position, so they follow its current bend.
 */
#include "game/shooting/bezier_curve.h"

#include "engine/content/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"
#include "game/flow/level_controller.h"
#include "game/shooting/bezier.h"
#include "game/shooting/bullet_controller.h"
#include "game/shooting/player_controller.h"
#include "game/ui/bullet_limit_controller.h"
#include "game/ui/ui_gameplay_controller.h"
#include "game/ui/ui_manager.h"

namespace curveshot {
namespace {

constexpr float kAimTimeScale = 0.5f;
// The touch is read on a plane this far in front of the camera; a drag's world x bends the
// curve, so the depth sets how strongly the finger steers.
constexpr float kTouchDepth = 11.0f;
// The finger's world x difference is doubled on the middle control point.
constexpr float kBendPerMetre = 2.0f;
constexpr float kDotSpeed = 0.2f;  // share of the curve per second of game time

}  // namespace

void BezierCurve::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "dotTemplate", dotTemplate);
  Field(v, "disc", disc);
  Field(v, "points", points);
  Field(v, "trsPoint", trsPoint);
}

void BezierCurve::DescribeState(cs::FieldVisitor& v) {
  Field(v, "newMousePos", newMousePos);
  Field(v, "oldMousePos", oldMousePos);
  Field(v, "offset", offset);
  Field(v, "discIngame", discIngame);
  Field(v, "playerController", playerController);
  Field(v, "listPoints", listPoints);
  Field(v, "isMoving", isMoving);
}

// The control points go through the object's transform after the curve is evaluated, so the path
// turns and moves with the player. With fewer than three points the result is the object's own
// position for any t.
cs::Vec3 BezierCurve::GetPoint(float t) const {
  if (points.size() < 3) return transform().position();
  return transform().TransformPoint(Bezier::GetPoint(points[0], points[1], points[2], t));
}

// Builds the dots and a first path, so listPoints is filled even before the first aim. Dot i - 1
// starts at t = i / 15, while path entry i - 1 is the start of that step, at (i - 1) / 15.
void BezierCurve::OnCreated() {
  playerController = object().GetComponent<PlayerController>();
  autoPoint.clear();
  autoPoint.reserve(lineSteps);
  listPoints.clear();
  listPoints.reserve(lineSteps);
  if (!dotTemplate.resolved)
    cs::log::Error("BezierCurve: {} has no dot template; the aim is not shown", object().Path());
  for (int32_t k = 0; k < lineSteps; ++k) {
    // Without a template a bare object still gets the component, which keeps autoPoint at
    // lineSteps entries.
    cs::SceneObject* dot = dotTemplate.resolved
                               ? cs::Instantiate(world(), *dotTemplate.resolved, &object())
                               : world().CreateObject("Dot", &object());
    autoPoint.emplace_back(dot->AddComponent<AutoMovePath>());
    dot->SetActive(false);
  }
  cs::Vec3 start = GetPoint(0);
  for (int32_t i = 1; i <= lineSteps; ++i) {
    // The cast comes before the division: i = 1 gives about 0.067 and i = 15 gives 1, where
    // integer division would give 0 for all but the last step.
    const float t = static_cast<float>(i) / lineSteps;
    const cs::Vec3 end = GetPoint(t);
    listPoints.push_back(start);
    if (AutoMovePath* dot = autoPoint[i - 1].get()) dot->Init(this, t);
    start = end;
  }
}

// Asks about pointer 0 and the mouse pointer, since either may have made the release. Without a UI
// system nothing can cover the touch, so the answer is false.
bool BezierCurve::ReleaseOverUi() const {
  const cs::UiSystem* ui = world().GetSystem<cs::UiSystem>();
  if (!ui) return false;
  return ui->IsPointerOverUi(0) || ui->IsPointerOverUi(cs::UiSystem::kMousePointer);
}

void BezierCurve::OnUpdate() {
  PlayerController* player = playerController.get();
  LevelController* level = player ? player->GetLevelController() : nullptr;
  if (!level) return;
  const cs::Input& input = world().input();

  // The return also covers the frame that starts the level, so the release that starts it cannot
  // go on to throw a disc.
  if (!level->IsStart()) {
    const UIGameplayController* hud = UIManager::Gameplay();
    if (input.released() && hud && hud->CurrentUI() == EUIGameplayType::MAIN_MENU &&
        !ReleaseOverUi())
      level->StartLevel();
    return;
  }
  if (player->IsMoving() || !player->IsAllowShoot()) {
    // EndAimWithoutThrow clears isAiming, so later frames with shooting closed skip this and leave
    // the time scale alone.
    if (isAiming) EndAimWithoutThrow(*level);
    return;
  }

  isAiming = input.held();
  if (input.held()) {
    level->SetTimeScale(kAimTimeScale);
    if (cs::SceneObject* marker = trsPoint.get()) marker->SetActive(true);
    oldMousePos = newMousePos;
    const glm::vec2 touch = input.position();
    newMousePos = GetMousePosInWorldSpace({touch.x, touch.y, 0});
    offset = newMousePos - oldMousePos;
    // The bend adds up over held frames instead of being set from the touch position: a world x
    // difference of 0.3 shifts the local x by 0.6.
    if (points.size() >= 3) points[1].x += kBendPerMetre * offset.x;
    DrawPath();
    return;
  }
  level->SetTimeScale(1);
  const bool failed = level->GetEStatusLevel() == EStatusLevel::FAIL;
  // Hides the dots but keeps listPoints, which IVShoot still needs. Clearing the path here would
  // leave the disc without a flight.
  if (!failed) HidePointShow();
  if (input.released() && !failed && player->IsAllowShoot()) {
    if (cs::SceneObject* marker = trsPoint.get()) marker->SetActive(false);
    // Only the animation starts here. The disc appears when the clip's event reaches IVShoot, and
    // the shot is counted there too.
    player->PlayAnimAttackR.Invoke();
    HidePointShow();
  }
}

void BezierCurve::EndAimWithoutThrow(LevelController& level) {
  isAiming = false;
  level.SetTimeScale(1);
  if (cs::SceneObject* marker = trsPoint.get()) marker->SetActive(false);
  HidePointShow();
}

// Without a main camera the result is the origin, so successive held frames give a zero offset and
// the curve keeps its bend.
cs::Vec3 BezierCurve::GetMousePosInWorldSpace(const cs::Vec3& mousePos) const {
  const cs::Camera* camera = cs::Camera::Main(world());
  if (!camera) return cs::Vec3(0);
  return camera->ScreenToWorldPoint({mousePos.x, mousePos.y, kTouchDepth});
}

void BezierCurve::DrawPath() {
  // Every dot is shown again below, so they are not hidden first: hiding and showing fifteen
  // objects a held frame ran their disable and enable hooks for nothing.
  listPoints.clear();
  const float dt = world().time().deltaTime();
  // The dots are placed in world space under this object: one inverse of its matrix serves all
  // fifteen instead of one each.
  const cs::Mat4 toLocal = transform().worldToLocal();
  cs::Vec3 start = GetPoint(0);
  for (int32_t i = 1; i <= lineSteps; ++i) {
    const cs::Vec3 end = GetPoint(static_cast<float>(i) / lineSteps);
    listPoints.push_back(start);
    // Guards against a list shorter than lineSteps and against a dot that no longer exists; the
    // path point above is stored either way.
    if (AutoMovePath* dot =
            i - 1 < static_cast<int32_t>(autoPoint.size()) ? autoPoint[i - 1].get() : nullptr) {
      dot->object().SetActive(true);
      // The shared inverse fits only a dot still directly under this object. Any other dot gets
      // null and is placed through SetPosition.
      dot->UpdatePos(dt, dot->transform().parent() == &transform() ? &toLocal : nullptr);
      // Set after UpdatePos, so a dot whose flag is still false stays where it is on this drawing
      // and starts to creep on the next one.
      dot->SetBl_AllowMove(true);
    }
    start = end;
  }
}

void BezierCurve::ClearPointShow() {
  HidePointShow();
  listPoints.clear();
}

void BezierCurve::HidePointShow() {
  for (const cs::Ref<AutoMovePath>& dot : autoPoint)
    if (AutoMovePath* d = dot.get()) d->object().SetActive(false);
}

// The disc gets its curve and player before the flight starts, because it reaches the level
// through the player. The path is emptied last, since MoveFollowPath receives a view of
// listPoints.
void BezierCurve::IVShoot() {
  PlayerController* player = playerController.get();
  LevelController* level = player ? player->GetLevelController() : nullptr;
  if (!level || !disc.resolved) {
    cs::log::Error("BezierCurve: {} cannot throw: {}", object().Path(),
                   level ? "no disc template" : "no level");
    return;
  }
  cs::SceneObject* thrown = cs::Instantiate(world(), *disc.resolved, level->TrsBullet(),
                                            GetPoint(0), cs::Quat(1, 0, 0, 0));
  discIngame = thrown;
  // A limit of 0 means unlimited shots: nothing is counted, no icon is used up and shooting stays
  // open.
  if (level->LimitShoot() != 0) {
    level->SetCurrentShoot(level->CurrentShoot() + 1);
    if (UIGameplayController* hud = UIManager::Gameplay())
      if (BulletLimitController* counter = hud->BulletLimit()) counter->UseBullet();
    if (level->ShotsUsedUp()) player->SetIsAllowShoot(false);
  }
  if (BulletController* bullet = thrown->GetComponent<BulletController>()) {
    bullet->SetMBezierCurve(this);
    bullet->SetPlayerController(player);
  }
  // The path is empty when nothing has been drawn since the last throw cleared it.
  if (!listPoints.empty()) {
    MoveFollowPath(listPoints);
  } else {
    world().Destroy(thrown);
    discIngame.Reset();
    // It never flew, so no flight's end will count the shots out.
    level->CheckShotsOut();
  }
  ClearPointShow();
}

// Drops the reference after the hand-over; from then on the disc looks after its own end.
void BezierCurve::MoveFollowPath(std::span<const cs::Vec3> waypoints) {
  if (cs::SceneObject* thrown = discIngame.get())
    if (BulletController* bullet = thrown->GetComponent<BulletController>())
      bullet->StartMove(waypoints);
  discIngame.Reset();
}

void AutoMovePath::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "f_Value", f_Value);
  Field(v, "m_BezierCurve", m_BezierCurve);
  Field(v, "bl_AllowMove", bl_AllowMove);
  Field(v, "v3_PosOrigin", v3_PosOrigin);
}

void AutoMovePath::Init(BezierCurve* bezier, float value) {
  f_Value = value;
  m_BezierCurve = bezier;
  v3_PosOrigin = bezier ? bezier->GetPoint(value) : transform().position();
  transform().SetPosition(v3_PosOrigin);
}

void AutoMovePath::UpdatePos(float deltaTime) {
  UpdatePos(deltaTime, nullptr);
}

void AutoMovePath::UpdatePos(float deltaTime, const cs::Mat4* parentWorldToLocal) {
  if (!bl_AllowMove) return;
  // At 0.2 per second, a frame of 0.05 s adds 0.01, so a dot at 0.995 reaches 1.005 and goes back
  // to 0.
  const float v = f_Value + deltaTime * kDotSpeed;
  // Past the end the dot restarts at the very start; the overshoot is dropped, not wrapped.
  f_Value = v > 1 ? 0 : v;
  BezierCurve* curve = m_BezierCurve.get();
  if (!curve) return;
  const cs::Vec3 at = curve->GetPoint(f_Value);
  // The same product SetPosition forms, with the parent's inverse the caller already has.
  if (parentWorldToLocal)
    transform().SetLocalPosition(cs::Vec3(*parentWorldToLocal * cs::Vec4(at, 1)));
  else
    transform().SetPosition(at);
}

}  // namespace curveshot
