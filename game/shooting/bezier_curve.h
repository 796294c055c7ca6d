#pragma once
// BezierCurve: the aim curve under the finger, on the player's object next to PlayerController.
//
// Each frame it reads the primary touch. Before the level starts, the first release outside
// the UI starts it. While held: time scale 0.5, the middle control point bends with the finger
// and 15 creeping dots show the path. On release: time scale 1 and the throwing animation; the
// animation's release event (PlayerShoot) calls IVShoot, which creates the disc and hands it
// the 15 path points (t = 0 .. 14/15; the end point is never in the path).
//
// When the player may no longer shoot while the finger is down (the stage was cleared, an
// enemy attacks, the last shot is gone), the aim ends as a release without a throw would end
// it: time scale 1, marker and dots hidden. The time scale is touched only on that one frame,
// so a slow motion of someone else's (a dying boss) keeps its course.
//
// After the stage's last allowed shot the player may not shoot again until the next stage: a
// further throw could only lose the level while a disc already in the air may still win it.
//
// `points` are in the player's local space; the level sets the z of p1 and p2 to fit the
// stage. The dots are created once and reused. A held frame allocates nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"

namespace cs {
class SceneObject;
}

namespace curveshot {

class AutoMovePath;
class LevelController;
class PlayerController;

class BezierCurve : public cs::Component {
 public:
  CS_COMPONENT(BezierCurve)
  static constexpr int32_t lineSteps = 15;

  // Authored.
  cs::TemplateRef dotTemplate;  ///< one path dot
  cs::TemplateRef disc;         ///< the thrown disc (carries BulletController)
  std::vector<cs::Vec3> points{{0, 1, 0}, {0, 1, 5}, {0, 1, 10}};  ///< p0, p1, p2 (local)
  cs::Ref<cs::SceneObject> trsPoint;                               ///< aim marker, shown while held

  // Run-time state.
  cs::Vec3 newMousePos{0};  ///< world point under the touch on the latest held frame
  cs::Vec3 oldMousePos{0};
  cs::Vec3 offset{0};
  cs::Ref<cs::SceneObject> discIngame;  ///< the disc between creation and hand-over
  cs::Ref<PlayerController> playerController;
  std::vector<cs::Ref<AutoMovePath>> autoPoint;  ///< the 15 dots
  std::vector<cs::Vec3> listPoints;              ///< world path of the latest drawing
  bool isMoving = false;
  bool isAiming = false;  ///< the finger was held with the gate open on the latest frame

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  bool IsMoving() const { return isMoving; }
  void SetIsMoving(bool value) { isMoving = value; }

  /// World point of the curve at t (clamped to 0..1).
  cs::Vec3 GetPoint(float t) const;
  void DrawPath();
  /// Hides the dots and empties the path.
  void ClearPointShow();
  /// Hides the dots; the path stays.
  void HidePointShow();
  /// Creates the disc, counts the shot against the stage's limit and starts the flight.
  void IVShoot();
  void MoveFollowPath(std::span<const cs::Vec3> waypoints);
  /// The world point under a screen position [px, top-left origin], 11 m in front of the
  /// main camera. The z of `mousePos` is ignored.
  cs::Vec3 GetMousePosInWorldSpace(const cs::Vec3& mousePos) const;

 protected:
  void OnCreated() override;
  void OnUpdate() override;

 private:
  bool ReleaseOverUi() const;
  /// Ends a held aim without a throw: time scale 1, marker and dots hidden.
  void EndAimWithoutThrow(LevelController& level);
};

/// One dot of the aim curve: creeps along the curve at 0.2 of its length per second of game
/// time, back to the start after the end.
class AutoMovePath : public cs::Component {
 public:
  CS_COMPONENT(AutoMovePath)

  float f_Value = 0;  ///< curve parameter, 0..1
  cs::Ref<BezierCurve> m_BezierCurve;
  bool bl_AllowMove = false;
  cs::Vec3 v3_PosOrigin{0};

  void DescribeFields(cs::FieldVisitor& v) override;

  bool Bl_AllowMove() const { return bl_AllowMove; }
  void SetBl_AllowMove(bool value) { bl_AllowMove = value; }

  void Init(BezierCurve* bezier, float value);
  void UpdatePos(float deltaTime);
  /// The same, given the inverse of the dot's parent's world matrix (null: work it out).
  void UpdatePos(float deltaTime, const cs::Mat4* parentWorldToLocal);
};

}  // namespace curveshot
