/*
 * Checks that copying a live object tree gives a separate tree with the same field values, active
 * states and local placement. Each test builds a source in a World, calls Instantiate and compares
 * the copy's children and components with the source's. Holder notes what it sees in its creation
 * hook, which exposes the order between filling fields and running hooks.
 */
#include "engine/content/instantiate.h"

#include <gtest/gtest.h>

#include "content_fixture.h"
#include "engine/core/world.h"

namespace cs::test {
namespace {

TEST(Instantiate, ReferencesInsideTheCopyPointAtTheCopyAndOutsideOnesStay) {
  World world;
  SceneObject* outside = world.CreateObject("Outside");
  SceneObject* source = world.CreateObject("Enemy");
  SceneObject* hand = world.CreateObject("Hand", source);
  Target* handTarget = hand->AddComponent<Target>();
  handTarget->hp = 7;
  Holder* h = source->AddComponent<Holder>();
  h->object = hand;
  h->target = handTarget;
  // The list mixes three cases: hand is inside the copied tree and gets re-pointed, outside is
  // beyond it and is kept, and null stays null.
  h->points = {hand, outside, nullptr};
  h->numbers = {1, 2, 3};
  h->label = "boss";
  h->mood = Mood::kAngry;

  SceneObject* copy = Instantiate(world, *source, nullptr);
  SceneObject* copyHand = copy->FindChild("Hand");
  ASSERT_NE(copyHand, nullptr);
  // If the lookup returned the source's own child, the pointer checks below would pass without any
  // re-pointing.
  ASSERT_NE(copyHand, hand);
  auto* ch = copy->GetComponent<Holder>();
  ASSERT_NE(ch, h);
  EXPECT_EQ(ch->object.get(), copyHand) << "a reference to a child points at the copy's child";
  EXPECT_EQ(ch->target.get(), copyHand->GetComponent<Target>());
  EXPECT_EQ(ch->target->hp, 7);
  ASSERT_EQ(ch->points.size(), 3u);
  EXPECT_EQ(ch->points[0].get(), copyHand);
  EXPECT_EQ(ch->points[1].get(), outside) << "a reference outside stays";
  EXPECT_EQ(ch->points[2].get(), nullptr);
  EXPECT_EQ(ch->numbers, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ch->label, "boss");
  EXPECT_EQ(ch->mood, Mood::kAngry);
  EXPECT_TRUE(ch->objectSetWhenCreated) << "hooks run after fields and references are in place";
  // The source's Holder already counted its own creation, so 1 here also shows that the counter is
  // not carried over.
  EXPECT_EQ(ch->created, 1);
}

TEST(Instantiate, ACopyOfADeactivatedObjectKeepsItsState) {
  World world;
  SceneObject* level = world.CreateObject("Level");
  SceneObject* enemy = world.CreateObject("Enemy", level);
  enemy->SetActive(false);
  auto* h = level->AddComponent<Holder>();
  h->count = 5;
  h->SetEnabled(false);
  level->transform().SetLocalPosition({1, 2, 3});
  level->SetActive(false);  // like a spare kept for replays

  SceneObject* copy = Instantiate(world, *level, nullptr);
  EXPECT_FALSE(copy->activeSelf());
  auto* ch = copy->GetComponent<Holder>();
  EXPECT_EQ(ch->created, 0) << "nothing runs inside an inactive copy";
  EXPECT_EQ(ch->count, 5);
  EXPECT_FALSE(ch->enabled());
  EXPECT_FALSE(copy->FindChild("Enemy")->activeSelf());
  EXPECT_EQ(copy->transform().localPosition(), Vec3(1, 2, 3));
  // Activation runs the creation hook although the component is still disabled; being disabled
  // does not hold that hook back.
  copy->SetActive(true);
  EXPECT_EQ(ch->created, 1);
}

TEST(Instantiate, UnderAParentAtAWorldPose) {
  World world;
  SceneObject* parent = world.CreateObject("Holder");
  parent->transform().SetPosition({10, 0, 0});
  SceneObject* source = world.CreateObject("Disc");
  source->transform().SetLocalPosition({1, 1, 1});
  SceneObject* kept = Instantiate(world, *source, parent);
  EXPECT_EQ(kept->parent(), parent);
  // The parent's (10, 0, 0) plus the source's local (1, 1, 1) gives (11, 1, 1).
  EXPECT_EQ(kept->transform().position(), Vec3(11, 1, 1)) << "local placement kept";
  // A given pose replaces the source's own placement, so y reads 5 rather than 1.
  SceneObject* placed = Instantiate(world, *source, parent, {0, 5, 0}, QuatFromEuler({0, 90, 0}));
  EXPECT_NEAR(placed->transform().position().y, 5, 1e-5);
  EXPECT_NEAR(placed->transform().eulerAngles().y, 90, 1e-3);
}

}  // namespace
}  // namespace cs::test
