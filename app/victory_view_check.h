#pragma once
// The victory view of a level, worked out from its template the way the game plays it, and
// checked for what spoils the win screen: scenery between the camera and the player, a player
// too small to see, or a player under the win screen's card (the top 30% of the screen) or its
// Next button (the bottom 10%).
//
// - Where the player ends: it runs to each stage's exit at the height it stood at, and hops from
//   there onto the next stage's standing point, stopping at 0.95 of the arc (the stage
//   transition); the level is won at the last stage's exit. There it turns to a heading of 180°.
// - Where the camera ends: the victory turn makes the player's trsPosCamera the main camera's
//   follow target, so the camera settles at that point plus the camera's follow offset, and is
//   turned to the world Euler angles (5, 0, 0).
// - What blocks the view is what is drawn: rays from the camera to the player's head and chest
//   are tested against the triangles of every mesh of the level, as the renderer shows them
//   (back faces of one-sided materials are culled, transparent surfaces and anything nearer
//   than the near plane do not hide). Decoration carries no colliders, so physics rays would
//   miss the very scenery that gets in the way. Enemies and hostages are left out: by the win
//   they lie dead or have run off, somewhere no template says.
// - The frame is a 9:16 portrait screen with the main camera's vertical field of view.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace cs {
class MaterialLibrary;
class SceneObject;
}  // namespace cs

namespace cs::app {

/// The main camera as the game scene authors it.
struct VictoryCamera {
  Vec3 offset{0};              ///< [Units: m] CameraController.offset, added to the followed point
  float fieldOfView = 60;      ///< [Units: deg] vertical
  float nearClipPlane = 0.3f;  ///< [Units: m]
};

/// Where the win leaves the player and the camera. Frame positions are fractions of the
/// screen's height from its top (0 top edge, 1 bottom edge) and of its width from the left.
struct VictoryView {
  Vec3 player{0};  ///< world position of the player's feet when the level is won
  Vec3 camera{0};  ///< world position the camera settles at
  Quat cameraRotation{1, 0, 0, 0};
  Vec3 head{0}, chest{0};  ///< world points the camera must see
  Vec3 headTop{0}, feet{0};
  float headTopY = 0, feetY = 0;  ///< in the frame, from the top
  float headTopX = 0, feetX = 0;  ///< in the frame, from the left
  bool inFront = false;           ///< head top and feet lie beyond the near plane
};

/// Screen layout the win screen needs.
inline constexpr float kVictoryAspect = 9.0f / 16.0f;  ///< width / height of the screen
inline constexpr float kVictoryCardBottom = 0.3f;      ///< the card covers the frame above this
inline constexpr float kVictoryButtonTop = 0.9f;       ///< the Next button covers below this
inline constexpr float kVictoryMinHeight = 0.2f;  ///< the player at least this share of the frame

/// The victory view of a level template (its root carries the LevelController), or nothing when
/// the level lacks a player, a stage or a stage's points (ValidateLevel reports those) or the
/// player has no trsPosCamera.
std::optional<VictoryView> ComputeVictoryView(const SceneObject& levelRoot,
                                              const VictoryCamera& camera);

/// The problems of a level's victory view, one line each, "file: object path: message" like
/// ValidateLevel's. `materials` tells which surfaces are see-through or drawn from both sides.
std::vector<std::string> CheckVictoryView(const SceneObject& levelRoot, const std::string& file,
                                          const VictoryCamera& camera, MaterialLibrary& materials);

}  // namespace cs::app
