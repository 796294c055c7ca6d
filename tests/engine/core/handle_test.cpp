/*
 * Checks what a Ref gives back as its target lives and dies in a World: the target's pointer while
 * it exists, and null once it is destroyed. The tests reach destruction by three routes: a
 * deferred Destroy carried out by RunFrame, an immediate DestroyNow, and the destruction of a
 * parent. Each test builds its own World, so slots and objects never carry over between them.
 */
#include <vector>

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
  // Both refs were made for the same slot, so equality has to tell its two occupants apart.
  EXPECT_FALSE(old == fresh);
}

TEST(Handle, RefsResolveAcrossTheTableGrowing) {
  World world;
  SceneObject* first = world.CreateObject("First");
  Ref<SceneObject> firstRef = first;
  // Enough targets that the slot table is reallocated several times over.
  std::vector<Ref<SceneObject>> refs;
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 5000; ++i) {
    objects.push_back(world.CreateObject("O"));
    refs.emplace_back(objects.back());
  }
  EXPECT_EQ(firstRef.get(), first);
  // Samples indices 0, 997, 1994, 2991, 3988 and 4985, spread over the growth; the newest, 4999,
  // is checked on its own below.
  for (size_t i = 0; i < objects.size(); i += 997)
    EXPECT_EQ(refs[i].get(), objects[i]) << i;
  EXPECT_EQ(refs.back().get(), objects.back());
  world.DestroyNow(objects.back());
  EXPECT_EQ(refs.back().get(), nullptr);
  EXPECT_EQ(firstRef.get(), first);
}

TEST(Handle, ChildrenDieWithTheirParent) {
  World world;
  SceneObject* p = world.CreateObject("P");
  Ref<SceneObject> child = world.CreateObject("C", p);
  Ref<SceneObject> grandchild = world.CreateObject("G", child.get());
  world.DestroyNow(p);
  EXPECT_EQ(child.get(), nullptr);
  EXPECT_EQ(grandchild.get(), nullptr);
  EXPECT_EQ(world.rootCount(), 0u);
}

}  // namespace
}  // namespace cs
