/*
 * Turns collected scene geometry into a navigation mesh, answers point and path queries on it, and
 * steps the crowd of agents that walk it. All of this hangs on `runtime_`: null means unbuilt, and
 * the queries and the crowd step then return early. Its slots point at agents, so agents are
 * detached before it is replaced or dropped, and the system is told afterwards that meshes
 * changed. A rebuild keeps the detached agents in a list and joins them again once the new mesh
 * exists.
 */
#include "engine/nav/navigation_surface.h"

#include <array>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_mesh_runtime.h"
#include "engine/nav/navigation_agent.h"
#include "engine/nav/navigation_system.h"
#include "engine/nav/recast_log_context.h"

namespace cs {
namespace {

constexpr Vec3 kPathEndExtents{1.0f, 1.0f, 1.0f};
constexpr int kMaxPathPolys = 256;
constexpr int kMaxPathCorners = 64;

// The initialiser is positional, so its order must follow the members of NavMeshBuildSettings; six
// floats would still compile if two were swapped.
NavMeshBuildSettings SettingsOf(const NavigationSurface& s) {
  return {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight};
}

}  // namespace

NavigationSurface::NavigationSurface() = default;
NavigationSurface::~NavigationSurface() = default;

void NavigationSurface::DescribeFields(FieldVisitor& v) {
  Field(v, "agentRadius", agentRadius);
  Field(v, "agentHeight", agentHeight);
  Field(v, "maxClimb", maxClimb);
  Field(v, "maxSlope", maxSlope);
  Field(v, "cellSize", cellSize);
  Field(v, "cellHeight", cellHeight);
  Field(v, "maxAgents", maxAgents, {1, 256});
  Field(v, "buildOnStart", buildOnStart);
}

void NavigationSurface::DescribeState(FieldVisitor& v) {
  bool isBuilt = built();
  int32_t polygons = polygonCount();
  int32_t agents = agentCount();
  Field(v, "built", isBuilt);
  Field(v, "polygonCount", polygons);
  Field(v, "agentCount", agents);
}

bool NavigationSurface::BuildNavMesh() {
  const std::string path = object().Path();
  NavGeometry geometry;
  CollectNavGeometry(object(), geometry);
  for (const std::string& shapeless : geometry.shapelessObstacles)
    log::Warn("NAV: [{}] obstacle has no size and no mesh renderer; it carves nothing from '{}'",
              shapeless, path);
  RecastLogContext ctx(path);
  NavMeshTile tile = BuildNavMeshTile(geometry, SettingsOf(*this), ctx);

  std::vector<NavigationAgent*> riders;
  // Agents leave while the old crowd still exists; after the reset there would be no slots left to
  // find them through.
  DetachAgents(&riders);
  runtime_.reset();
  std::string error = tile.error;
  if (tile.ok()) runtime_ = NavMeshRuntime::Create(tile, maxAgents, agentRadius, error);
  // Sent before the success check, because a failed build has also taken the old mesh away.
  if (system_) system_->MeshesChanged();
  if (!runtime_) {
    log::Error("NAV: [{}] navigation mesh build failed: {}", path, error);
    return false;
  }
  // Put the riders back at once, so they keep going without a frame's gap.
  for (NavigationAgent* agent : riders)
    agent->Join();
  return true;
}

std::string NavigationSurface::CheckFloor() const {
  NavGeometry geometry;
  CollectNavFloor(object(), geometry);
  return CheckNavGeometry(geometry, SettingsOf(*this));
}

void NavigationSurface::ClearNavMesh() {
  DetachAgents(nullptr);
  runtime_.reset();
  if (system_) system_->MeshesChanged();
}

int NavigationSurface::polygonCount() const {
  return runtime_ ? runtime_->polygonCount : 0;
}

int NavigationSurface::agentCount() const {
  if (!runtime_) return 0;
  int n = 0;
  // A filled slot adds 1 and an empty one 0, so slots holding A, null, B give 2.
  for (const NavigationAgent* a : runtime_->slots)
    n += a != nullptr;
  return n;
}

bool NavigationSurface::SamplePosition(const Vec3& point, const Vec3& halfExtents,
                                       Vec3& nearest) const {
  // Detour uses polygon reference 0 for no polygon, so any other value means a hit.
  return runtime_ && runtime_->FindNearest(point, halfExtents, nearest) != 0;
}

bool NavigationSurface::CalculatePath(const Vec3& from, const Vec3& to,
                                      std::vector<Vec3>& corners) const {
  corners.clear();
  if (!runtime_) return false;
  Vec3 start, end;
  const dtPolyRef startRef = runtime_->FindNearest(from, kPathEndExtents, start);
  const dtPolyRef endRef = runtime_->FindNearest(to, kPathEndExtents, end);
  if (!startRef || !endRef) return false;
  std::array<dtPolyRef, kMaxPathPolys> polys;
  int polyCount = 0;
  dtNavMeshQuery& q = *runtime_->query;
  // When the end is unreachable, Detour still succeeds with a path to the polygon nearest to it
  // and sets the partial flag.
  const dtStatus found = q.findPath(startRef, endRef, &start.x, &end.x, &runtime_->filter,
                                    polys.data(), &polyCount, kMaxPathPolys);
  if (dtStatusFailed(found) || polyCount == 0) return false;
  std::array<float, kMaxPathCorners * 3> points;
  int pointCount = 0;
  q.findStraightPath(&start.x, &end.x, polys.data(), polyCount, points.data(), nullptr, nullptr,
                     &pointCount, kMaxPathCorners);
  // Corners are packed as x, y, z, so corner 2 starts at float 6.
  for (int i = 0; i < pointCount; ++i)
    corners.push_back(ToVec3(&points[static_cast<size_t>(i) * 3]));
  // A partial path has filled `corners` by now, unlike the early returns above, which leave it
  // empty.
  return !dtStatusDetail(found, DT_PARTIAL_RESULT);
}

void NavigationSurface::OnEnabled() {
  system_ = world().GetSystem<NavigationSystem>();
  if (!system_) {
    if (!warnedNoSystem_)
      log::Warn("NAV: [{}] no NavigationSystem in the world; agents cannot use this surface",
                object().Path());
    warnedNoSystem_ = true;
    return;
  }
  system_->Add(*this);
}

// The mesh stays in place, so enabling again needs no rebuild; only the agents and the
// registration are dropped.
void NavigationSurface::OnDisabled() {
  DetachAgents(nullptr);
  if (system_) system_->Remove(*this);
  system_ = nullptr;
}

void NavigationSurface::OnFirstFrame() {
  if (buildOnStart) BuildNavMesh();
}

void NavigationSurface::StepCrowd(float dt) {
  if (!runtime_) return;
  // Slots, not a list: an agent that leaves mid-walk only clears its own slot.
  std::vector<NavigationAgent*>& slots = runtime_->slots;
  runtime_->agentCount = agentCount();
  runtime_->tuning = TuningFor(runtime_->agentCount);
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i]) slots[i]->BeforeCrowdStep();
  // A zero step leaves the crowd unmoved, yet both agent passes still run. The first pass covers
  // every slot before the update, so no agent moves while another still has settings to push.
  if (dt > 0) runtime_->crowd->update(dt, nullptr);
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i]) slots[i]->AfterCrowdStep(dt);
}

void NavigationSurface::DetachAgents(std::vector<NavigationAgent*>* out) {
  if (!runtime_) return;
  for (NavigationAgent* agent : runtime_->slots) {
    if (!agent) continue;
    agent->LeaveSurface();
    if (out) out->push_back(agent);
  }
}

}  // namespace cs
