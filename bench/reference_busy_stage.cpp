// The busy stage's frame done straight on Bullet, Detour and GLM, with no engine layer: what the
// same work costs when written by hand for this one scene. It runs in the game's benchmark
// program (see game_bench_main.cpp) so that each report gives engine/reference for the frame.
//
// The inventory (enemies, bones, hit zones, discs, other colliders, physics steps per frame) is
// counted on the real busy stage before the reference is built, so both sides do the same
// amount of work:
// - navigation: one Detour crowd on the stage's floor (built by Recast with the obstacle carved
//   out), every enemy an agent chasing the player's point, positions and facing written back;
// - animation: every enemy's bones posed from a keyframed run cycle and chained to world
//   matrices;
// - aim and discs: the curve's 16 points and 15 dot matrices, discs moved along their curves,
//   the ball swung on its pivot;
// - physics: kinematic bodies and triggers moved to their bones and paths each sub-step, one
//   Bullet step per sub-step, touching trigger pairs gathered and compared with the last step's.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "bench/alloc_counter.h"
#include "bench/started_session.h"
#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/nav/navigation_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_controller.h"

namespace cs::bench {
namespace {

// ---- Inventory of the real busy stage ---------------------------------------------------------

struct Inventory {
  int enemies = 0;
  int bonesPerEnemy = 0;
  int triggersPerEnemy = 0;
  int discs = 0;
  int otherColliders = 0;  // the player's body, the ball's box and sensor
  int stepsPerFrame = 0;
};

template <class T>
std::vector<T*> Live(World& world) {
  std::vector<T*> all;
  for (size_t i = 0; i < world.rootCount(); ++i)
    world.root(i)->GetComponentsInChildren(all);
  std::erase_if(all, [](T* c) { return !c->enabled(); });
  return all;
}

// The busy stage brought up as BM_FrameBusyStage does it, counted, and thrown away.
Inventory CountBusyStage() {
  auto session = StartedBusyStage();

  World& world = session->world();
  Inventory inv;
  const std::vector<NavigationAgent*> agents = Live<NavigationAgent>(world);
  inv.enemies = static_cast<int>(agents.size());
  if (!agents.empty()) {
    std::vector<Animator*> animators;
    agents[0]->object().GetComponentsInChildren(animators);
    if (!animators.empty()) inv.bonesPerEnemy = static_cast<int>(animators[0]->boneCount());
    std::vector<Collider*> zones;
    agents[0]->object().GetComponentsInChildren(zones);
    for (const Collider* c : zones)
      inv.triggersPerEnemy += c->enabled() && c->isTrigger();
  }
  inv.discs = static_cast<int>(
      curveshot::GameManager::Instance()->CurrentLevel()->TrsBullet()->childCount());
  int colliders = 0;
  for (const Collider* c : Live<Collider>(world))
    colliders += c->object().activeInHierarchy();
  inv.otherColliders = colliders - inv.enemies * inv.triggersPerEnemy - inv.discs;
  PhysicsWorld& physics = *world.GetSystem<PhysicsWorld>();
  const int64_t steps = physics.stepCount();
  session->Frames(60);
  inv.stepsPerFrame = static_cast<int>((physics.stepCount() - steps + 30) / 60);
  return inv;
}

// ---- Navigation: Recast build, Detour crowd ----------------------------------------------------

struct DetourFreeAll {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

// A flat floor of `half` extents round the origin, `hole` (a box on it) carved out, for agents of
// `radius`: the stage's floor and the ball's base, at the stage's build settings.
std::unique_ptr<dtNavMesh, DetourFreeAll> BuildFloor(glm::vec2 half, glm::vec3 holeMin,
                                                     glm::vec3 holeMax, float radius) {
  const float verts[] = {-half.x, 0, -half.y, -half.x, 0, half.y,
                         half.x,  0, half.y,  half.x,  0, -half.y};
  const int tris[] = {0, 1, 2, 0, 2, 3};
  rcConfig cfg{};
  cfg.cs = 0.3f;
  cfg.ch = 0.1f;
  cfg.walkableSlopeAngle = 45;
  cfg.walkableHeight = static_cast<int>(std::ceil(2.0f / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(0.4f / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(radius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  const float bmin[] = {-half.x, -1, -half.y}, bmax[] = {half.x, 3, half.y};
  rcVcopy(cfg.bmin, bmin);
  rcVcopy(cfg.bmax, bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  rcContext ctx(false);
  rcHeightfield* hf = rcAllocHeightfield();
  rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
  unsigned char areas[2] = {0, 0};
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, 4, tris, 2, areas);
  rcRasterizeTriangles(&ctx, verts, 4, tris, areas, 2, *hf, cfg.walkableClimb);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
  rcFreeHeightField(hf);
  rcMarkBoxArea(&ctx, &holeMin.x, &holeMax.x, RC_NULL_AREA, *chf);
  rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
  rcBuildDistanceField(&ctx, *chf);
  rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
  rcContourSet* cset = rcAllocContourSet();
  rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
  rcPolyMesh* pmesh = rcAllocPolyMesh();
  rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh);
  rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
  rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
  rcFreeCompactHeightfield(chf);
  rcFreeContourSet(cset);
  for (int i = 0; i < pmesh->npolys; ++i)
    if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->flags[i] = 1;
  dtNavMeshCreateParams p{};
  p.verts = pmesh->verts;
  p.vertCount = pmesh->nverts;
  p.polys = pmesh->polys;
  p.polyAreas = pmesh->areas;
  p.polyFlags = pmesh->flags;
  p.polyCount = pmesh->npolys;
  p.nvp = pmesh->nvp;
  p.detailMeshes = dmesh->meshes;
  p.detailVerts = dmesh->verts;
  p.detailVertsCount = dmesh->nverts;
  p.detailTris = dmesh->tris;
  p.detailTriCount = dmesh->ntris;
  p.walkableHeight = 2.0f;
  p.walkableRadius = radius;
  p.walkableClimb = 0.4f;
  rcVcopy(p.bmin, pmesh->bmin);
  rcVcopy(p.bmax, pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  const bool built = dtCreateNavMeshData(&p, &data, &size);
  rcFreePolyMesh(pmesh);
  rcFreePolyMeshDetail(dmesh);
  if (!built) std::abort();
  std::unique_ptr<dtNavMesh, DetourFreeAll> mesh(dtAllocNavMesh());
  if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) std::abort();
  return mesh;
}

// ---- Animation: a keyframed run cycle on a bone tree ------------------------------------------

constexpr int kKeys = 5;  // keys of each bone's rotation track, over one cycle

struct Rig {
  std::vector<int> parent;  // -1 for the root; parents come before their children
  std::vector<glm::vec3> offset;
  std::vector<std::array<glm::quat, kKeys>> keys;
};

Rig MakeRig(int bones) {
  Rig rig;
  for (int b = 0; b < bones; ++b) {
    // A spine with limbs hanging off it, like the stick figure: every fourth bone starts a limb.
    rig.parent.push_back(b == 0 ? -1 : (b % 4 == 1 ? 0 : b - 1));
    rig.offset.emplace_back(0.05f * static_cast<float>(b % 3), 0.3f, 0.02f);
    std::array<glm::quat, kKeys> k;
    for (int i = 0; i < kKeys; ++i)
      k[static_cast<size_t>(i)] = glm::angleAxis(
          0.6f * std::sin(6.2831853f * static_cast<float>(i) / (kKeys - 1) + static_cast<float>(b)),
          glm::vec3(1, 0, 0));
    rig.keys.push_back(k);
  }
  return rig;
}

void Pose(const Rig& rig, float phase, const glm::mat4& root, glm::mat4* world) {
  const float at = phase * (kKeys - 1);
  const int k = std::min(static_cast<int>(at), kKeys - 2);
  const float t = at - static_cast<float>(k);
  for (size_t b = 0; b < rig.parent.size(); ++b) {
    const glm::quat q =
        glm::slerp(rig.keys[b][static_cast<size_t>(k)], rig.keys[b][static_cast<size_t>(k + 1)], t);
    const glm::mat4 local = glm::translate(glm::mat4(1), rig.offset[b]) * glm::mat4_cast(q);
    world[b] = rig.parent[b] < 0 ? root * local : world[rig.parent[b]] * local;
  }
}

glm::vec3 Bezier(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float t) {
  const float u = 1 - t;
  return u * u * a + 2 * u * t * b + t * t * c;
}

btTransform ToBt(const glm::mat4& m) {
  btTransform t;
  t.setFromOpenGLMatrix(&m[0][0]);
  return t;
}

// ---- The reference scene ------------------------------------------------------------------------

class ReferenceStage {
 public:
  explicit ReferenceStage(const Inventory& inv) : inv_(inv), rig_(MakeRig(inv.bonesPerEnemy)) {
    broadphase_.m_deferedcollide = true;
    dynamics_.setForceUpdateAllAabbs(false);
    dynamics_.setGravity(btVector3(0, -9.81f, 0));
    BuildNavigation();
    BuildBodies();
    bones_.resize(static_cast<size_t>(inv.enemies * inv.bonesPerEnemy));
    pairs_.reserve(1024);
    lastPairs_.reserve(1024);
  }

  ~ReferenceStage() {
    for (auto& o : objects_)
      dynamics_.removeCollisionObject(o.get());
  }

  void Frame() {
    const float dt = 1.0f / 120.0f;  // the frame at the held aim's time scale of 0.5
    time_ += dt;
    const auto t0 = Clock::now();
    Aim();
    MoveDiscsAndBall();
    crowd_->update(dt, nullptr);
    PlaceEnemies(dt);
    const auto t1 = Clock::now();
    Animate();
    const auto t2 = Clock::now();
    for (int s = 0; s < inv_.stepsPerFrame; ++s)
      Step();
    const auto t3 = Clock::now();
    logic_ += t1 - t0;
    anim_ += t2 - t1;
    physics_ += t3 - t2;
  }

  using Clock = std::chrono::steady_clock;
  Clock::duration logic_{}, anim_{}, physics_{};

 private:
  void BuildNavigation() {
    // The busy floor: 20 m by 45 m, centred 4.5 m ahead of the player; the ball's base on it.
    mesh_ = BuildFloor({10, 22.5f}, {2.6f, -0.1f, -2.9f}, {3.4f, 0.2f, -2.1f}, 0.5f);
    crowd_.reset(dtAllocCrowd());
    crowd_->init(32, 0.5f, mesh_.get());
    dtObstacleAvoidanceParams a{};
    a.velBias = 0.5f;
    a.weightDesVel = 2.0f;
    a.weightCurVel = 0.75f;
    a.weightSide = 0.75f;
    a.weightToi = 2.5f;
    a.horizTime = 2.5f;
    a.gridSize = 33;
    a.adaptiveDivs = 5;
    a.adaptiveRings = 2;
    a.adaptiveDepth = 2;
    crowd_->setObstacleAvoidanceParams(0, &a);
    const dtNavMeshQuery* q = crowd_->getNavMeshQuery();
    const float ext[] = {5, 5, 5};
    const float goal[] = {0, 0, -4.5f};  // the player, in the floor's frame
    float goalOnMesh[3];
    dtPolyRef goalRef = 0;
    q->findNearestPoly(goal, ext, crowd_->getFilter(0), &goalRef, goalOnMesh);
    for (int i = 0; i < inv_.enemies; ++i) {
      dtCrowdAgentParams p{};
      p.radius = 0.35f;
      p.height = 1.8f;
      p.maxAcceleration = 10;
      p.maxSpeed = 1;
      p.collisionQueryRange = p.radius * 8;
      p.pathOptimizationRange = p.radius * 30;
      p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                      DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
      const float at[] = {-9.0f + 2.0f * static_cast<float>(i % 10), 0,
                          13.5f + static_cast<float>(i % 3)};
      const int slot = crowd_->addAgent(at, &p);
      crowd_->requestMoveTarget(slot, goalRef, goalOnMesh);
    }
    roots_.assign(static_cast<size_t>(inv_.enemies), glm::mat4(1));
    yaw_.assign(static_cast<size_t>(inv_.enemies), 180.0f);
  }

  btCollisionObject& Add(btCollisionShape* shape, int flags, const btTransform& at) {
    auto o = std::make_unique<btRigidBody>(0, nullptr, shape);
    o->setCollisionFlags(flags);
    o->setWorldTransform(at);
    dynamics_.addRigidBody(o.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    objects_.push_back(std::move(o));
    return *objects_.back();
  }

  void BuildBodies() {
    const int trigger =
        btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
    btTransform at = btTransform::getIdentity();
    for (int i = 0; i < inv_.enemies; ++i) {
      // The enemy's kinematic body (its own capsule is off) and its hit zones on the bones.
      bodies_.push_back(&Add(&emptyShape_, btCollisionObject::CF_KINEMATIC_OBJECT, at));
      for (int z = 0; z < inv_.triggersPerEnemy; ++z)
        zones_.push_back(
            &Add(z == 0 ? static_cast<btCollisionShape*>(&chest_) : &hand_, trigger, at));
    }
    for (int d = 0; d < inv_.discs; ++d)
      discs_.push_back(&Add(&disc_, trigger, at));
    // The player's body, the ball's reach box, and its sensor (the last one, which swings).
    for (int o = 0; o < inv_.otherColliders; ++o) {
      btTransform p = btTransform::getIdentity();
      p.setOrigin(btVector3(o == 0 ? 0.0f : 3.0f, 0.9f, o == 0 ? 0.0f : 7.2f));
      others_.push_back(&Add(o == 0 ? static_cast<btCollisionShape*>(&player_) : &chest_,
                             o == 0 ? btCollisionObject::CF_STATIC_OBJECT : trigger, p));
    }
  }

  void Aim() {
    const glm::vec3 a(0, 1, 0), b(0.2f * std::sin(time_), 1.5f, 6), c(0, 1, 12);
    for (int i = 0; i < 16; ++i)
      curve_[static_cast<size_t>(i)] = Bezier(a, b, c, static_cast<float>(i) / 15.0f);
    for (int i = 0; i < 15; ++i)
      dots_[static_cast<size_t>(i)] =
          glm::scale(glm::translate(glm::mat4(1), curve_[static_cast<size_t>(i)]), glm::vec3(0.1f));
  }

  void MoveDiscsAndBall() {
    for (size_t d = 0; d < discs_.size(); ++d) {
      const float t = std::fmod(time_ * 0.1f + 0.2f * static_cast<float>(d), 1.0f);
      const glm::vec3 p =
          Bezier({0, 1, 0}, {-2.0f + 2.0f * static_cast<float>(d), 1, 8}, {0, 1, 16}, t);
      discTargets_[d] =
          glm::rotate(glm::translate(glm::mat4(1), p), time_ * 12, glm::vec3(0, 1, 0));
    }
    const float swing = std::sin(time_ * 2) * 1.2f;
    ballTarget_ = glm::translate(glm::rotate(glm::translate(glm::mat4(1), glm::vec3(3, 3.3f, 6.5f)),
                                             swing, glm::vec3(1, 0, 0)),
                                 glm::vec3(0, -2, 0));
  }

  void PlaceEnemies(float dt) {
    for (int i = 0; i < inv_.enemies; ++i) {
      const dtCrowdAgent* ag = crowd_->getAgent(i);
      float& yaw = yaw_[static_cast<size_t>(i)];
      if (ag->vel[0] * ag->vel[0] + ag->vel[2] * ag->vel[2] > 1e-4f) {
        const float want = glm::degrees(std::atan2(ag->vel[0], ag->vel[2]));
        const float turn = std::remainder(want - yaw, 360.0f);
        yaw += std::clamp(turn, -540 * dt, 540 * dt);
      }
      roots_[static_cast<size_t>(i)] = glm::rotate(
          glm::translate(glm::mat4(1), glm::vec3(ag->npos[0], ag->npos[1], ag->npos[2] + 4.5f)),
          glm::radians(yaw), glm::vec3(0, 1, 0));
    }
  }

  void Animate() {
    const size_t n = static_cast<size_t>(inv_.bonesPerEnemy);
    for (size_t i = 0; i < roots_.size(); ++i)
      Pose(rig_, std::fmod(time_ * 1.5f + 0.1f * static_cast<float>(i), 1.0f), roots_[i],
           &bones_[i * n]);
  }

  void Step() {
    const size_t n = static_cast<size_t>(inv_.bonesPerEnemy);
    for (size_t i = 0; i < bodies_.size(); ++i) {
      bodies_[i]->setWorldTransform(ToBt(roots_[i]));
      dynamics_.updateSingleAabb(bodies_[i]);
      for (int z = 0; z < inv_.triggersPerEnemy; ++z) {
        // Chest, then the hands: bones a third and two thirds down the tree.
        const size_t bone = std::min(n - 1, static_cast<size_t>(z) * n / 3 + 2);
        btCollisionObject& o = *zones_[i * static_cast<size_t>(inv_.triggersPerEnemy) + z];
        o.setWorldTransform(ToBt(bones_[i * n + bone]));
        dynamics_.updateSingleAabb(&o);
      }
    }
    for (size_t d = 0; d < discs_.size(); ++d) {
      discs_[d]->setWorldTransform(ToBt(discTargets_[d]));
      dynamics_.updateSingleAabb(discs_[d]);
    }
    if (!others_.empty()) {
      others_.back()->setWorldTransform(ToBt(ballTarget_));
      dynamics_.updateSingleAabb(others_.back());
    }
    dynamics_.stepSimulation(1.0f / 120.0f, 0, 1.0f / 120.0f);
    // Touching pairs, sorted, against the last step's: the enter and exit events.
    std::swap(pairs_, lastPairs_);
    pairs_.clear();
    for (int m = 0; m < dispatcher_.getNumManifolds(); ++m) {
      const btPersistentManifold* pm = dispatcher_.getManifoldByIndexInternal(m);
      if (pm->getNumContacts() == 0) continue;
      pairs_.push_back({pm->getBody0(), pm->getBody1()});
    }
    std::sort(pairs_.begin(), pairs_.end());
    changes_ = 0;
    for (const auto& p : pairs_)
      changes_ += !std::binary_search(lastPairs_.begin(), lastPairs_.end(), p);
    benchmark::DoNotOptimize(changes_);
  }

  Inventory inv_;
  Rig rig_;
  float time_ = 0;

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld dynamics_{&dispatcher_, &broadphase_, &solver_, &config_};
  btCompoundShape emptyShape_{true, 2};
  btBoxShape chest_{btVector3(0.28f, 0.4f, 0.22f)};
  btSphereShape hand_{0.11f};
  btSphereShape disc_{0.4f};
  btCapsuleShape player_{0.35f, 1.1f};
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<btCollisionObject*> bodies_, zones_, discs_, others_;
  std::vector<std::pair<const void*, const void*>> pairs_, lastPairs_;
  int changes_ = 0;

  std::unique_ptr<dtNavMesh, DetourFreeAll> mesh_;
  std::unique_ptr<dtCrowd, DetourFreeAll> crowd_;
  std::vector<glm::mat4> roots_;
  std::vector<float> yaw_;
  std::vector<glm::mat4> bones_;
  std::array<glm::vec3, 16> curve_{};
  std::array<glm::mat4, 15> dots_{};
  std::array<glm::mat4, 8> discTargets_{};
  glm::mat4 ballTarget_{1};
};

void BM_ReferenceBusyStage(benchmark::State& state) {
  static const Inventory inv = CountBusyStage();
  if (inv.enemies == 0 || inv.bonesPerEnemy == 0 || inv.discs > 8 || inv.stepsPerFrame == 0) {
    state.SkipWithError("the busy stage did not come up as expected");
    return;
  }
  ReferenceStage stage(inv);
  for (int i = 0; i < 120; ++i)
    stage.Frame();
  stage.logic_ = stage.anim_ = stage.physics_ = {};
  uint64_t allocations = 0;
  for (auto _ : state) {
    const uint64_t before = AllocationCount();
    stage.Frame();
    allocations += AllocationCount() - before;
  }
  const double frames = static_cast<double>(state.iterations());
  auto us = [frames](ReferenceStage::Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / frames;
  };
  state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
  state.counters["nav+aim us"] = us(stage.logic_);
  state.counters["anim us"] = us(stage.anim_);
  state.counters["physics us"] = us(stage.physics_);
  state.SetLabel(std::to_string(inv.enemies) + " enemies x " + std::to_string(inv.bonesPerEnemy) +
                 " bones, " + std::to_string(inv.triggersPerEnemy) + " zones each, " +
                 std::to_string(inv.discs) + " discs, " + std::to_string(inv.otherColliders) +
                 " other colliders, " + std::to_string(inv.stepsPerFrame) + " step/frame");
}
BENCHMARK(BM_ReferenceBusyStage)->Unit(benchmark::kMicrosecond)->Iterations(800);

}  // namespace
}  // namespace cs::bench
