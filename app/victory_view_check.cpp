/*
 * Predicts, without playing the level, what the camera shows at the win, and lists what would
 * spoil that picture. ComputeVictoryView follows the run to the last stage's exit, turns the
 * player round there and projects the feet and the top of the head into the frame.
 * CheckVictoryView starts from that view: it tests the sides of the frame, casts from the camera
 * to the head and the chest against the level's meshes, then compares the figure's height and
 * place with the limits for the win card and the button. A view that cannot be computed ends the
 * check without a message of its own.
 */
#include "app/victory_view_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/block_controller.h"
#include "game/flow/level_controller.h"
#include "game/flow/stage_transition.h"
#include "game/shooting/bezier.h"
#include "game/shooting/player_controller.h"

namespace cs::app {
namespace {

using curveshot::BlockController;
using curveshot::LevelController;
using curveshot::PlayerController;
using curveshot::StageTransition;

// As PlayerController::WinWin turns them (the level tests compare with a played win).
const Vec3 kVictoryHeading{0, 180, 0};
// Used as a world rotation: neither the player's heading nor the level's own rotation is added to
// it.
const Vec3 kVictoryCameraAngles{5, 0, 0};
// Where the head and the chest sit on a standing figure, as shares of its height.
constexpr float kHeadShare = 0.93f, kChestShare = 0.75f;

// Built from the object upwards, with the root's name included, as in "Level/Stage/Point". For an
// object outside `root` the climb ends at its topmost parent.
std::string PathFrom(const SceneObject& root, const SceneObject& at) {
  std::string path = at.name();
  for (const SceneObject* o = &at; o != &root && o->parent(); o = o->parent())
    path.insert(0, o->parent()->name() + "/");
  return path;
}

// Active in the played level: templates are held inactive, so look at the flags up to the root.
bool ActiveUnder(const SceneObject& root, const SceneObject& o) {
  // The root's own flag counts, but those above it do not, so a level under an inactive holder can
  // still pass. An object that is not under `root` gives false.
  for (const SceneObject* p = &o; p; p = p->parent()) {
    if (!p->activeSelf()) return false;
    if (p == &root) return true;
  }
  return false;
}

// Callers use index 0 for the point where the player lands on entering a stage and index 1 for its
// exit. A short list or an empty slot gives nullopt.
std::optional<Vec3> PointOf(const BlockController& stage, size_t index) {
  const auto& points = stage.ArrPoint();
  if (index >= points.size() || !points[index]) return std::nullopt;
  return points[index]->transform().position();
}

// The player's feet when the last stage's exit is reached, replaying the stage transition.
std::optional<Vec3> WhereTheRunEnds(const LevelController& level, const PlayerController& player) {
  const SceneObject* blocks = level.trsBlock.get();
  if (!blocks || blocks->childCount() == 0) return std::nullopt;
  Vec3 at = player.transform().position();
  // The hop ends at its last waypoint, short of the curve's end: 10 waypoints would give 9 / 10 =
  // 0.9. The cast must stay on the numerator, since integer division would give 0.
  constexpr float kHopEnd =
      static_cast<float>(StageTransition::kHopWaypoints - 1) / StageTransition::kHopWaypoints;
  for (size_t k = 0; k < blocks->childCount(); ++k) {
    const auto* stage = blocks->child(k)->GetComponent<BlockController>();
    if (!stage) return std::nullopt;
    // The first stage has no hop: the player starts it from the authored position.
    if (k > 0) {
      const std::optional<Vec3> start = PointOf(*stage, 0);
      if (!start) return std::nullopt;
      const Vec3 m = (at + *start) * 0.5f;
      // The apex lies over the middle of the hop in x and z, but its height is the fixed kHopApex,
      // whatever the heights of the two ends.
      const Vec3 apex{m.x, StageTransition::kHopApex, m.z};
      at = level.transform().TransformPoint(curveshot::Bezier::GetPoint(at, apex, *start, kHopEnd));
    }
    const std::optional<Vec3> exit = PointOf(*stage, 1);
    if (!exit) return std::nullopt;
    // The walk to the exit changes x and z only. From height 0.5, an exit at (4, 2, 30) puts the
    // feet at (4, 0.5, 30).
    at = {exit->x, at.y, exit->z};
  }
  return at;
}

// The figure's box in the player's own space: every mesh it draws, in its authored pose.
std::optional<Bounds> FigureBounds(const SceneObject& player) {
  std::vector<MeshRenderer*> renderers;
  player.GetComponentsInChildren(renderers, true);
  const Mat4 toPlayer = player.transform().worldToLocal();
  // Stays unset until the first drawn mesh. Starting from a default box would stretch the figure
  // to include that box, and a player without drawn meshes would seem to have a size.
  std::optional<Bounds> box;
  for (const MeshRenderer* r : renderers) {
    const Mesh* mesh = r->resolvedMesh();
    if (!mesh || !r->enabled() || !ActiveUnder(player, r->object())) continue;
    // Goes from mesh space through the world into the player's space, so the box does not depend
    // on where the player stands and can be placed at the winning pose later.
    const Bounds b = mesh->bounds.Transformed(toPlayer * r->transform().localToWorld());
    if (box)
      box->Encapsulate(b);
    else
      box = b;
  }
  return box;
}

// A position as shares of the screen: (0, 0) is the top left corner, (1, 1) the bottom right, and
// y grows downwards. Values outside 0 to 1 are off the screen.
struct FramePoint {
  float x = 0, y = 0;
  bool inFront = false;
};

FramePoint Project(const Vec3& p, const VictoryView& view, const VictoryCamera& camera) {
  const Vec3 d = p - view.camera;
  const float depth = glm::dot(d, view.cameraRotation * kForward);
  // The field of view is the vertical one; x is divided by the aspect as well. At 90 degrees
  // tanHalf is 1, so a point 10 ahead and 5 up gets y = 0.5 - 0.5 * 5 / 10 = 0.25. The clamp keeps
  // the tangent away from 0 and from its pole at 180 degrees.
  const float tanHalf = std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f);
  FramePoint out;
  out.inFront = depth > camera.nearClipPlane;
  // At or behind the camera the division would blow up or mirror the point, so x and y stay 0 and
  // callers must look at inFront. A point just before the near plane still gets its position, with
  // inFront false.
  if (depth <= 0) return out;
  out.x =
      0.5f + 0.5f * glm::dot(d, view.cameraRotation * kRight) / (depth * tanHalf * kVictoryAspect);
  out.y = 0.5f - 0.5f * glm::dot(d, view.cameraRotation * kUp) / (depth * tanHalf);
  return out;
}

// ---- What the camera sees ---------------------------------------------------------------------

struct Surface {
  const SceneObject* object;
  const Mesh* mesh;
  // Inverted once here, because the casts to the head and to the chest both need it.
  Mat4 worldToLocal;
  bool doubleSided;
};

// The drawn, opaque meshes of the level, without the player, the enemies and the hostages.
std::vector<Surface> Surfaces(const SceneObject& root, const LevelController& level,
                              MaterialLibrary& materials) {
  // The roots of what is left out; the loop below also drops everything beneath them.
  std::vector<const SceneObject*> skip;
  if (const PlayerController* player = level.playerController.get())
    skip.push_back(&player->object());
  if (const SceneObject* blocks = level.trsBlock.get())
    for (size_t k = 0; k < blocks->childCount(); ++k)
      if (const auto* stage = blocks->child(k)->GetComponent<BlockController>()) {
        if (const SceneObject* enemies = stage->trsEnemy.get()) skip.push_back(enemies);
        if (const SceneObject* hostages = stage->trsHostages.get()) skip.push_back(hostages);
      }
  std::vector<MeshRenderer*> renderers;
  root.GetComponentsInChildren(renderers, true);
  std::vector<Surface> out;
  for (const MeshRenderer* r : renderers) {
    const SceneObject& o = r->object();
    const Mesh* mesh = r->resolvedMesh();
    if (!mesh || !r->enabled() || !ActiveUnder(root, o)) continue;
    if (std::any_of(skip.begin(), skip.end(),
                    [&](const SceneObject* s) { return &o == s || o.IsDescendantOf(*s); }))
      continue;
    const Material& material = materials.Get(r->material.name);
    if (material.transparent()) continue;
    out.push_back({&o, mesh, r->transform().worldToLocal(), material.doubleSided});
  }
  return out;
}

// Whether the segment `from + t * d`, t in 0..1, passes through the box (a little grown).
bool CrossesBox(const Bounds& box, const Vec3& from, const Vec3& d) {
  // Slab test: each axis narrows the range of t in which the segment is inside the box, and an
  // empty range is a miss. With a box from -1 to 1, a start at -3 and d of 4, that axis gives 0.5
  // to 1.
  float enter = 0, leave = 1;
  for (int i = 0; i < 3; ++i) {
    // The margin gives a flat mesh, whose box has no thickness, a slab that rounding cannot miss.
    const float lo = box.center[i] - box.extents[i] - 1e-4f;
    const float hi = box.center[i] + box.extents[i] + 1e-4f;
    // Parallel to this pair of sides the division is useless: the segment is between them for its
    // whole length or not at all.
    if (std::abs(d[i]) < 1e-12f) {
      if (from[i] < lo || from[i] > hi) return false;
      continue;
    }
    float a = (lo - from[i]) / d[i], b = (hi - from[i]) / d[i];
    if (a > b) std::swap(a, b);
    enter = std::max(enter, a);
    leave = std::min(leave, b);
    if (enter > leave) return false;
  }
  return true;
}

// The nearest t in (0, 1) where the ray meets a face of `s` that is drawn towards it.
float NearestHit(const Surface& s, const Vec3& worldFrom, const Vec3& worldD) {
  // w = 1 lets the translation move the start, and w = 0 keeps it out of the direction. The
  // direction must not be normalised: left as it is, t means the same in every mesh's space, and
  // Blocker can compare hits on objects of different scale.
  const Vec3 from = Vec3(s.worldToLocal * Vec4(worldFrom, 1));
  const Vec3 d = Vec3(s.worldToLocal * Vec4(worldD, 0));
  float best = std::numeric_limits<float>::infinity();
  if (!CrossesBox(s.mesh->bounds, from, d)) return best;
  const std::vector<Vec3>& p = s.mesh->positions;
  const std::vector<Vec3>& n = s.mesh->normals;
  // Without one normal per position the facing is unknown, so both sides of each face count.
  const bool hasNormals = n.size() == p.size();
  for (size_t i = 0; i + 2 < s.mesh->indices.size(); i += 3) {
    const uint32_t ia = s.mesh->indices[i], ib = s.mesh->indices[i + 1],
                   ic = s.mesh->indices[i + 2];
    // A normal keeps the sign of its dot product with a direction under any linear map, so the
    // facing test can be made in the mesh's own space; mirrored objects flip their winding on
    // screen and their normals alike.
    if (!s.doubleSided && hasNormals && glm::dot(n[ia] + n[ib] + n[ic], d) >= 0) continue;
    // Möller-Trumbore.
    const Vec3 e1 = p[ib] - p[ia], e2 = p[ic] - p[ia];
    const Vec3 q = glm::cross(d, e2);
    const float det = glm::dot(e1, q);
    // The ray runs along the triangle's plane, or the triangle has no area.
    if (std::abs(det) < 1e-12f) continue;
    const Vec3 r = from - p[ia];
    const float u = glm::dot(r, q) / det;
    if (u < 0 || u > 1) continue;
    const Vec3 w = glm::cross(r, e1);
    const float v = glm::dot(d, w) / det;
    // u and v are the shares of e1 and e2 at the hit point. 0.7 and 0.6 are each in range, but
    // their sum of 1.3 lies beyond the third edge.
    if (v < 0 || u + v > 1) continue;
    const float t = glm::dot(e2, w) / det;
    // Drops hits at or behind the camera. A t past 1 can still be returned; the limit Blocker
    // starts from rejects it.
    if (t > 0 && t < best) best = t;
  }
  return best;
}

// The surface nearest the camera that hides `target`, or nullptr.
const SceneObject* Blocker(const std::vector<Surface>& surfaces, const VictoryView& view,
                           const VictoryCamera& camera, const Vec3& target) {
  const Vec3 d = target - view.camera;
  const Vec3 forward = view.cameraRotation * kForward;
  const SceneObject* nearest = nullptr;
  // t is 0 at the camera and 1 at the target, so what lies at the target or behind it does not
  // hide it. For a target 10 away, hits from 9.999 on are ignored.
  float best = 1 - 1e-4f;
  for (const Surface& s : surfaces) {
    // A miss is infinity and fails the first comparison below, so the product with d is not formed
    // from it.
    const float t = NearestHit(s, view.camera, d);
    // The near plane clips what is closer than it: that is not drawn either.
    if (t < best && glm::dot(d * t, forward) > camera.nearClipPlane) {
      best = t;
      nearest = s.object;
    }
  }
  return nearest;
}

std::string Format(const Vec3& v) {
  return fmt::format("({:.1f}, {:.1f}, {:.1f})", v.x, v.y, v.z);
}

}  // namespace

std::optional<VictoryView> ComputeVictoryView(const SceneObject& levelRoot,
                                              const VictoryCamera& camera) {
  const auto* level = levelRoot.GetComponent<LevelController>();
  const PlayerController* player = level ? level->playerController.get() : nullptr;
  const SceneObject* point = player ? player->TrsPosCamera() : nullptr;
  if (!point) return std::nullopt;
  const std::optional<Vec3> end = WhereTheRunEnds(*level, *player);
  const std::optional<Bounds> figure = FigureBounds(player->object());
  if (!end || !figure) return std::nullopt;

  // The player's pose at the win: at the end of the run, turned to face back down the level.
  const Transform& t = player->transform();
  // The lengths of the matrix's first three columns are the player's world scale. It is kept,
  // while the authored position and rotation are replaced.
  const Vec3 scale{glm::length(Vec3(t.localToWorld()[0])), glm::length(Vec3(t.localToWorld()[1])),
                   glm::length(Vec3(t.localToWorld()[2]))};
  // Applied from right to left: scale, turn, move. At scale 1 and with the run's end at (3, 0,
  // 40), local (0, 2, -5) turns to (0, 2, 5) and lands at (3, 2, 45).
  const Mat4 won = glm::translate(Mat4(1), *end) * glm::mat4_cast(QuatFromEuler(kVictoryHeading)) *
                   glm::scale(Mat4(1), scale);
  const auto at = [&](const Vec3& local) { return Vec3(won * Vec4(local, 1)); };

  VictoryView view;
  view.player = *end;
  // The camera point is carried along as if fixed to the player: read in the player's space at the
  // authored pose, then placed with the winning one. The offset is added afterwards, along the
  // world's axes, neither turned nor scaled.
  view.camera = at(t.InverseTransformPoint(point->transform().position())) + camera.offset;
  view.cameraRotation = QuatFromEuler(kVictoryCameraAngles);
  const Vec3 c = figure->center, lo = figure->min();
  const float height = figure->size().y;
  // All four points lie on the upright line through the middle of the box. For a figure 2 high
  // with its lowest point at 0, the head is at 1.86 and the chest at 1.5.
  view.feet = at({c.x, lo.y, c.z});
  view.headTop = at({c.x, lo.y + height, c.z});
  view.head = at({c.x, lo.y + kHeadShare * height, c.z});
  view.chest = at({c.x, lo.y + kChestShare * height, c.z});
  const FramePoint top = Project(view.headTop, view, camera);
  const FramePoint feet = Project(view.feet, view, camera);
  view.headTopX = top.x, view.headTopY = top.y;
  view.feetX = feet.x, view.feetY = feet.y;
  view.inFront = top.inFront && feet.inFront;
  return view;
}

std::vector<std::string> CheckVictoryView(const SceneObject& levelRoot, const std::string& file,
                                          const VictoryCamera& camera, MaterialLibrary& materials) {
  std::vector<std::string> problems;
  const auto* level = levelRoot.GetComponent<LevelController>();
  const PlayerController* player = level ? level->playerController.get() : nullptr;
  if (!player) return problems;  // ValidateLevel says so
  const SceneObject* point = player->TrsPosCamera();
  // Gives "file: path of the object: message", so that each problem names the object to edit.
  const auto add = [&](const SceneObject& at, const std::string& message) {
    problems.push_back(fmt::format("{}: {}: {}", file, PathFrom(levelRoot, at), message));
  };
  if (!point) {
    add(player->object(),
        "trsPosCamera is not set: the camera has nowhere to go for the victory view");
    return problems;
  }
  const std::optional<VictoryView> view = ComputeVictoryView(levelRoot, camera);
  if (!view) return problems;  // a stage without its points: ValidateLevel says so

  const std::string where = fmt::format("the victory camera at {}", Format(view->camera));
  // Behind the camera or off its sides; a player too tall for the frame is told apart below.
  if (!view->inFront || std::min(view->headTopX, view->feetX) < 0 ||
      std::max(view->headTopX, view->feetX) > 1) {
    add(*point, fmt::format("{} does not have the player (at {}) in its view; move the victory "
                            "point in front of the player",
                            where, Format(view->player)));
    return problems;
  }

  // Collected only once the player is known to be in view, and shared by both casts.
  const std::vector<Surface> surfaces = Surfaces(levelRoot, *level, materials);
  const SceneObject* head = Blocker(surfaces, *view, camera, view->head);
  const SceneObject* chest = Blocker(surfaces, *view, camera, view->chest);
  const auto blocked = [&](const SceneObject& by, const char* what) {
    add(*point, fmt::format("{} does not see the player's {}: {} is in the way; move the "
                            "victory point (or that scenery)",
                            where, what, PathFrom(levelRoot, by)));
  };
  // One object hiding both gives a single problem; two different objects give one each.
  if (head && head == chest) {
    blocked(*head, "head and chest");
  } else {
    if (head) blocked(*head, "head");
    if (chest) blocked(*chest, "chest");
  }

  // Feet minus head, since y grows downwards: feet at 0.8 and the head's top at 0.35 make 0.45 of
  // the screen.
  const float share = view->feetY - view->headTopY;
  if (share < kVictoryMinHeight)
    add(*point,
        fmt::format("in {} the player is {:.0f}% of the screen's height (at least {:.0f}%): "
                    "bring the victory point closer",
                    where, share * 100, kVictoryMinHeight * 100));
  if (view->headTopY < kVictoryCardBottom)
    add(*point, fmt::format("in {} the player's head is {:.0f}% from the top of the screen, under "
                            "the win card (the top {:.0f}%): raise the victory point or move it "
                            "away from the player",
                            where, view->headTopY * 100, kVictoryCardBottom * 100));
  // Independent of the tests above: a figure too large for the frame can be reported for its head
  // and its feet alike.
  if (view->feetY > kVictoryButtonTop)
    add(*point, fmt::format("in {} the player's feet are {:.0f}% down the screen, under the Next "
                            "button (below {:.0f}%): lower the victory point or move it away "
                            "from the player",
                            where, view->feetY * 100, kVictoryButtonTop * 100));
  return problems;
}

}  // namespace cs::app
