// Bullet's memory: once a world is built, play that brings things together, holds them still,
// pulls them apart and brings them back takes nothing more from the heap.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics_rig.h"

namespace cs {
namespace {

using test::PhysicsRig;

// A stage as the game has them: a floor, the player, and figures on kinematic bodies with hit
// zones on swinging bones, walking in from a ring; a disc flying through them fast enough to be
// swept.
struct Stage : PhysicsRig {
  struct Figure {
    SceneObject* root;
    SceneObject* arm;
  };
  static constexpr int kFigures = 12;
  std::vector<Figure> figures;
  SceneObject* disc = nullptr;

  Stage() {
    Box(Object("Floor", {0, -0.5f, 0}), {40, 1, 40});
    Box(Object("Player", {0, 1, 0}), {1, 2, 1});
    for (int i = 0; i < kFigures; ++i) {
      SceneObject* root = Object("Figure", Place(i, 12));
      Box(root, {0.6f, 1.8f, 0.6f});
      Body(root, false, true);
      SceneObject* chest = Object("Chest", {0, 1.3f, 0}, root);
      Box(chest, {0.5f, 0.6f, 0.4f}, true);
      SceneObject* arm = Object("Arm", {0.4f, 1.4f, 0}, root);
      Sphere(Object("Hand", {0, -0.6f, 0}, arm), 0.12f, true);
      figures.push_back({root, arm});
    }
    disc = Object("Disc", {-15, 1, 0});
    Sphere(disc, 0.3f, true);
  }

  // Where figure `i` stands at `radius` from the player.
  static Vec3 Place(int i, float radius) {
    const float a = 6.2831853f * static_cast<float>(i) / kFigures;
    return {radius * std::sin(a), 0.9f, radius * std::cos(a)};
  }

  // One frame of play at `radius`: the figures' arms swing and the disc crosses the stage.
  void Play(int frame, float radius) {
    for (int i = 0; i < kFigures; ++i) {
      Figure& f = figures[static_cast<size_t>(i)];
      f.root->transform().SetPosition(Place(i, radius));
      f.arm->transform().SetLocalEulerAngles({40 * std::sin(0.2f * frame + i), 0, 0});
    }
    const float x = -15 + std::fmod(2.5f * static_cast<float>(frame), 30.0f);
    disc->transform().SetPosition({x, 1, 0.5f});
    Frames(1);
  }
};

TEST(PhysicsMemory, FiguresClosingInStoppingAndLeavingTakeNothingFromTheHeap) {
  Stage stage;
  stage.Frames(1);  // the level is built
  const uint64_t before = PhysicsWorld::BulletAllocationCount();
  int frame = 0;
  RaycastHit hit;
  for (int round = 0; round < 2; ++round) {
    // In from the ring until they crowd the player and each other.
    for (float r = 12; r > 0.9f; r -= 0.08f)
      stage.Play(frame++, r);
    // Held there while their arms swing: boxes that stopped moving change broadphase trees.
    for (int i = 0; i < 60; ++i)
      stage.Play(frame++, 0.9f);
    EXPECT_TRUE(stage.physics.Raycast({0, 5, 5}, {0, -1, -0.2f}, 20, hit));
    // And back out, so that their pairs and contacts go, to come again in the next round.
    for (float r = 0.9f; r < 12; r += 0.2f)
      stage.Play(frame++, r);
  }
  EXPECT_EQ(PhysicsWorld::BulletAllocationCount() - before, 0u)
      << "Bullet allocations in " << frame << " frames of play";
}

}  // namespace
}  // namespace cs
