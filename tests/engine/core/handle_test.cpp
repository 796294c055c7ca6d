/*
 * Checks that a Ref reads as null once its object or component is gone, whether through a deferred
 * destroy, an immediate one or the destruction of a parent, and that it stays null when the slot
 * is used again.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace cs {
namespace {

class Marker : public Component {
 public:
  CS_COMPONENT(Marker)
};

TEST(Handle, ReadsNullOnceTheTargetIsDestroyed) {
  World world;
  SceneObject* a = world.CreateObject("A");
  Ref<SceneObject> objectRef = a;
  Ref<Marker> componentRef = a->AddComponent<Marker>();
  Ref<SceneObject> nullRef;
  EXPECT_EQ(nullRef.get(), nullptr);
  EXPECT_EQ(objectRef.get(), a);

  world.Destroy(a);
  EXPECT_EQ(objectRef.get(), a) << "a deferred destroy waits for the end of the frame";
  world.RunFrame(1.0f / 60);
  EXPECT_EQ(objectRef.get(), nullptr);
  EXPECT_EQ(componentRef.get(), nullptr);
  EXPECT_FALSE(objectRef);
}

TEST(Handle, AReusedSlotDoesNotRevive) {
  World world;
  SceneObject* a = world.CreateObject("A");
  Ref<SceneObject> old = a;
  world.DestroyNow(a);
  // The freed slot is the first one handed out again.
  SceneObject* b = world.CreateObject("B");
  Ref<SceneObject> fresh = b;
  EXPECT_EQ(old.get(), nullptr);
  EXPECT_EQ(fresh.get(), b);
  // Both refer to the same slot, so they must differ in more than the slot; otherwise old would
  // now lead to B.
  EXPECT_FALSE(old == fresh);
}

TEST(Handle, ChildrenDieWithTheirParent) {
  World world;
  SceneObject* p = world.CreateObject("P");
  // Held as Refs, because raw pointers could not be checked after DestroyNow.
  Ref<SceneObject> child = world.CreateObject("C", p);
  Ref<SceneObject> grandchild = world.CreateObject("G", child.get());
  world.DestroyNow(p);
  EXPECT_EQ(child.get(), nullptr);
  EXPECT_EQ(grandchild.get(), nullptr);
  EXPECT_EQ(world.rootCount(), 0u);
}

}  // namespace
}  // namespace cs
