// Contact events: enter once per overlap start and exit once per end for every kind of motion,
// collisions with the floor, bodies made of child colliders, and handlers that destroy things.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "physics_rig.h"

namespace cs {
namespace {

using test::ContactLog;
using test::PhysicsRig;

// Two parties of a contact, each with a log; `move` runs before each frame.
struct Scene {
  // The first entry in this log must be the enter that names b's object.
  ContactLog* a = nullptr;
  ContactLog* b = nullptr;
  // Left empty when physics alone moves the parties. The frame number starts at 0.
  std::function<void(int frame)> move;
};

struct Motion {
  const char* name;
  // Builds the objects in a fresh rig and attaches the logs before the first frame, so no early
  // contact is missed.
  std::function<Scene(PhysicsRig&)> build;
  // Has to be long enough for the parties to meet and to part again, as the exit is checked too.
  int frames;
};

// Each motion runs in its own rig, and both sides must hear one enter and one exit, with the enter
// first and the exit last.
TEST(Contacts, TriggerEnterOnceAndExitOnceForEachMotion) {
  const std::vector<Motion> motions = {
      {"moving trigger passes a static trigger",
       [](PhysicsRig& r) {
         SceneObject* gate = r.Object("Gate", {0, 0, 0});
         r.Box(gate, {1, 1, 1}, true);
         SceneObject* ball = r.Object("Ball", {-3, 0, 0});
         r.Sphere(ball, 0.25f, true);
         return Scene{r.Log(gate), r.Log(ball), [ball](int) {
                        Transform& t = ball->transform();
                        // The two touch while the centres are less than 0.5 + 0.25 = 0.75 m apart.
                        // Sixty steps of 0.1 m carry the ball from -3 to 3, through that range and
                        // out of it.
                        t.SetPosition(t.position() + Vec3(0.1f, 0, 0));
                      }};
       },
       60},
      {"solid collider without a body passes a static trigger",
       [](PhysicsRig& r) {
         SceneObject* gate = r.Object("Gate", {0, 0, 0});
         r.Box(gate, {1, 1, 1}, true);
         SceneObject* crate = r.Object("Crate", {0, 0, -3});
         // Solid, unlike the ball above. Because the gate is a trigger, the pair must still report
         // trigger events and no collisions.
         r.Box(crate, {0.5f, 0.5f, 0.5f});
         return Scene{r.Log(gate), r.Log(crate), [crate](int) {
                        Transform& t = crate->transform();
                        t.SetPosition(t.position() + Vec3(0, 0, 0.1f));
                      }};
       },
       60},
      {"fast trigger crosses a thin trigger within one step",
       [](PhysicsRig& r) {
         SceneObject* wall = r.Object("Wall", {0, 0, 0});
         r.Box(wall, {0.2f, 2, 2}, true);
         SceneObject* disc = r.Object("Disc", {-2, 0, 0});
         r.Sphere(disc, 0.1f, true);
         // 5 m in one frame: neither sub-step's pose (x = 0.5 and 3) is inside the wall.
         return Scene{r.Log(wall), r.Log(disc), [disc](int frame) {
                        // The disc rests outside for five frames before it jumps, and four more
                        // frames follow the jump, so a late or repeated event would still be
                        // counted.
                        if (frame == 5) disc->transform().SetPosition({3, 0, 0});
                      }};
       },
       10},
      {"fast kinematic body crosses a thin trigger within one step",
       [](PhysicsRig& r) {
         SceneObject* wall = r.Object("Wall", {0, 0, 0});
         r.Box(wall, {0.2f, 2, 2}, true);
         SceneObject* disc = r.Object("Disc", {-2, 0, 0});
         r.Sphere(disc, 0.1f, true);
         // The same jump as in the case before, but here the collider belongs to a kinematic body,
         // without gravity, and is not moved on its own.
         r.Body(disc, false, true);
         return Scene{r.Log(wall), r.Log(disc), [disc](int frame) {
                        if (frame == 5) disc->transform().SetPosition({3, 0, 0});
                      }};
       },
       10},
      {"dynamic body falls through a trigger",
       [](PhysicsRig& r) {
         SceneObject* slab = r.Object("Slab", {0, 0, 0});
         r.Box(slab, {4, 0.5f, 4}, true);
         SceneObject* stone = r.Object("Stone", {0, 3, 0});
         r.Sphere(stone, 0.25f);
         r.Body(stone, true);
         // Gravity does the moving. The stone has left the slab once its centre is below -0.5: the
         // slab's underside is at -0.25 and the radius is 0.25.
         return Scene{r.Log(slab), r.Log(stone), {}};
       },
       90},
      {"moving trigger passes a sleeping body",
       [](PhysicsRig& r) {
         SceneObject* sleeper = r.Object("Sleeper", {0, 0, 0});
         r.Box(sleeper, {1, 1, 1});
         r.Body(sleeper);  // no gravity, no speed: asleep after two seconds
         SceneObject* scan = r.Object("Scan", {-3, 0, 0});
         r.Sphere(scan, 0.25f, true);
         return Scene{r.Log(sleeper), r.Log(scan), [sleeper, scan](int frame) {
                        if (frame == 200) {
                          // Proves the premise of this case: if the body were still awake, the
                          // pass would not show that a sleeping one is noticed.
                          EXPECT_TRUE(sleeper->GetComponent<Rigidbody>()->isSleeping());
                        }
                        if (frame < 200) return;
                        Transform& t = scan->transform();
                        // Seventy frames of 0.1 m take the scan from -3 to 4, right through the
                        // sleeper, which stays at the origin.
                        t.SetPosition(t.position() + Vec3(0.1f, 0, 0));
                      }};
       },
       270},
      {"triggers on two animated bones meet and part",
       [](PhysicsRig& r) {
         SceneObject* rigA = r.Object("RigA", {-2, 0, 0});
         SceneObject* handA = r.Object("HandA", {-2, 1, 0}, rigA);
         r.Sphere(handA, 0.3f, true);
         SceneObject* rigB = r.Object("RigB", {2, 0, 0});
         SceneObject* handB = r.Object("HandB", {2, 1, 0}, rigB);
         r.Sphere(handB, 0.3f, true);
         return Scene{r.Log(handA), r.Log(handB), [handA, handB](int frame) {
                        // The hands start 4 m apart and close by 0.1 m a frame, so they meet at
                        // the centre after 40 frames and are back where they started after 80.
                        // They overlap while less than 0.6 m apart, twice the radius.
                        const float dx = frame < 40 ? 0.05f : -0.05f;
                        Transform& a = handA->transform();
                        Transform& b = handB->transform();
                        // Only the local position changes and the parent stays put, as when an
                        // animation moves a bone; the collider has to follow that too.
                        a.SetLocalPosition(a.localPosition() + Vec3(dx, 0, 0));
                        b.SetLocalPosition(b.localPosition() - Vec3(dx, 0, 0));
                      }};
       },
       80},
  };
  for (const Motion& m : motions) {
    SCOPED_TRACE(m.name);
    PhysicsRig rig;
    Scene scene = m.build(rig);
    for (int f = 0; f < m.frames; ++f) {
      if (scene.move) scene.move(f);
      rig.Frames(1);
    }
    for (const ContactLog* log : {scene.a, scene.b}) {
      SCOPED_TRACE(log->object().name());
      EXPECT_EQ(log->Count("TriggerEnter"), 1);
      EXPECT_EQ(log->Count("TriggerExit"), 1);
      EXPECT_EQ(log->Count("CollisionEnter"), 0);
      ASSERT_FALSE(log->entries.empty());
      // A result of 0 from rfind with start position 0 means that the entry begins with this text.
      EXPECT_EQ(log->entries.front().rfind("TriggerEnter:", 0), 0u) << "enter comes first";
      EXPECT_EQ(log->entries.back().rfind("TriggerExit:", 0), 0u) << "exit comes last";
    }
    EXPECT_EQ(scene.a->entries.front(), "TriggerEnter:" + scene.b->object().name());
  }
}

TEST(Contacts, StayIsReportedOncePerFrameWhileTouchingFromTheFrameAfterEnter) {
  PhysicsRig rig;
  SceneObject* zone = rig.Object("Zone", {0, 0, 0});
  rig.Box(zone, {2, 2, 2}, true);
  SceneObject* ball = rig.Object("Ball", {-3, 0, 0});
  rig.Sphere(ball, 0.25f, true);
  ContactLog* log = rig.Log(zone);
  // One frame with the ball still outside, so that the enter belongs to the next frame and not to
  // the start of the world.
  rig.Frames(1);
  ball->transform().SetPosition({0, 0, 0});
  rig.Frames(1);
  // Compares the whole log, which also shows that the frame of the enter reports no stay.
  EXPECT_EQ(log->entries, std::vector<std::string>{"TriggerEnter:Ball"});
  rig.world.time().SetTimeScale(0);  // frames without any physics step still report stays
  rig.Frames(3);
  rig.world.time().SetTimeScale(1);
  rig.Frames(2);
  // Three frames with time stopped and two with it running make five stays; the enter's own frame
  // adds none.
  EXPECT_EQ(log->Count("TriggerStay"), 5);
  EXPECT_EQ(log->Count("TriggerEnter"), 1);
}

TEST(Contacts, DynamicBodyLandsOnTheFloorOnceAndRests) {
  struct Case {
    const char* name;
    bool colliderOnChild;  // the body's shape comes from a child object's collider
  };
  for (const Case& c : {Case{"collider on the body's object", false},
                        Case{"collider on a child of the body", true}}) {
    SCOPED_TRACE(c.name);
    PhysicsRig rig;
    SceneObject* floor = rig.Object("Floor", {0, -0.5f, 0});
    rig.Box(floor, {10, 1, 10});
    SceneObject* crate = rig.Object("Crate", {0, 2, 0});
    // Positions given to Object are in world space, so the child sits exactly where the crate is
    // and both cases drop the same shape from the same height.
    SceneObject* shape = c.colliderOnChild ? rig.Object("Shape", {0, 2, 0}, crate) : crate;
    rig.Box(shape, {1, 1, 1});
    Rigidbody* body = rig.Body(crate, true);
    ContactLog* floorLog = rig.Log(floor);
    ContactLog* crateLog = rig.Log(crate);
    // When the crate carries the collider itself, this is the crate's log again, and the loop
    // below simply checks it twice.
    ContactLog* shapeLog = c.colliderOnChild ? rig.Log(shape) : crateLog;
    rig.Frames(240);
    // Has to hold before the stays are counted, otherwise the next 30 frames would say nothing
    // about a sleeping body.
    ASSERT_TRUE(body->isSleeping()) << "at rest for long enough";
    const int staysBefore = floorLog->Count("CollisionStay");
    rig.Frames(30);
    EXPECT_EQ(floorLog->Count("CollisionStay"), staysBefore + 30) << "asleep, still touching";
    for (const ContactLog* log : {floorLog, crateLog, shapeLog}) {
      SCOPED_TRACE(log->object().name());
      EXPECT_EQ(log->Count("CollisionEnter"), 1);
      EXPECT_EQ(log->Count("CollisionExit"), 0);
      EXPECT_GT(log->Count("CollisionStay"), 100);
      EXPECT_EQ(log->Count("TriggerEnter"), 0);
    }
    EXPECT_EQ(floorLog->entries.front(), std::string("CollisionEnter:") + shape->name())
        << "the floor hears of the collider's own object";
    // Holds in both cases: the object with the body hears of the floor even when the collider that
    // touches it is on the child.
    EXPECT_EQ(crateLog->last.otherObject.get(), floor);
    EXPECT_NEAR(crateLog->last.normal.y, 1, 1e-3) << "the normal points at the crate";
    EXPECT_NEAR(floorLog->last.normal.y, -1, 1e-3) << "and at the floor for the floor";
    // The floor's top is at -0.5 + 0.5 = 0, so a crate 1 m high rests with its centre at 0.5.
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f) << "the pose was written back";
    EXPECT_NEAR(shape->transform().position().y, 0.5f, 0.03f);
  }
}

// Switching a collider off ends its contacts silently. A handler that keeps a list of who is
// inside cannot rely on an exit to remove such a collider, and it may hear a second enter without
// an exit in between.
TEST(Contacts, DisabledColliderLeavesWithoutExitAndEntersAgainWhenEnabled) {
  PhysicsRig rig;
  SceneObject* zone = rig.Object("Zone", {0, 0, 0});
  rig.Box(zone, {2, 2, 2}, true);
  SceneObject* ball = rig.Object("Ball", {3, 0, 0});
  SphereCollider* collider = rig.Sphere(ball, 0.25f, true);
  ContactLog* log = rig.Log(zone);
  rig.Frames(1);
  ball->transform().SetPosition({0, 0, 0});
  rig.Frames(2);
  collider->SetEnabled(false);
  rig.Frames(3);
  EXPECT_FALSE(collider->inWorld());
  EXPECT_EQ(log->Count("TriggerExit"), 0);
  // Taken after three frames without the collider; the log must not grow from here, so stays have
  // ended as well.
  const size_t seen = log->entries.size();
  rig.Frames(2);
  EXPECT_EQ(log->entries.size(), seen) << "nothing is heard of it while it is out";
  collider->SetEnabled(true);
  // Two colliders that never move are static to each other: the ball has to move to be seen.
  ball->transform().SetPosition({0.1f, 0, 0});
  rig.Frames(1);
  // One enter from before the collider was switched off and one from after, with no exit between
  // them.
  EXPECT_EQ(log->Count("TriggerEnter"), 2);
  ball->SetActive(false);
  rig.Frames(1);
  EXPECT_EQ(log->Count("TriggerExit"), 0) << "deactivating its object is the same";
}

// The drum's handler destroys either the drum or the disc in the middle of delivery, while the
// contact with the second drum is still to be told. The journal records what every object heard,
// in order across all of them.
TEST(Contacts, HandlerMayDestroyEitherSideWithoutCrashOrSecondNotification) {
  struct Case {
    const char* name;
    bool destroySelf;
    bool now;                           // DestroyNow instead of the deferred Destroy
    std::vector<std::string> expected;  // the journal without stays
  };
  // Each contact is told to the blade, then to the disc whose body it belongs to, then to the
  // drum. The first drum is gone after its enter, so only the second gets exits when the disc
  // leaves.
  const std::vector<std::string> survivorDrum2 = {
      "Blade TriggerEnter:Drum",  "Disc TriggerEnter:Drum",  "Drum TriggerEnter:Blade",
      "Blade TriggerEnter:Drum2", "Disc TriggerEnter:Drum2", "Drum2 TriggerEnter:Blade",
      "Blade TriggerExit:Drum2",  "Disc TriggerExit:Drum2",  "Drum2 TriggerExit:Blade"};
  // Once the disc is on its way out, nobody hears of it any more, in this frame or later.
  const std::vector<std::string> discGone = {"Blade TriggerEnter:Drum", "Disc TriggerEnter:Drum",
                                             "Drum TriggerEnter:Blade"};
  const std::vector<Case> cases = {
      {"itself, deferred", true, false, survivorDrum2},
      {"itself, now", true, true, survivorDrum2},
      {"the other, deferred", false, false, discGone},
      {"the other, now", false, true, discGone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> journal;  // outlives the logs of destroyed objects
    PhysicsRig rig;
    // The disc's trigger sits on a child, so the body's object hears its contacts too.
    SceneObject* disc = rig.Object("Disc", {-2, 0, 0});
    SceneObject* blade = rig.Object("Blade", {-2, 0, 0}, disc);
    rig.Sphere(blade, 0.2f, true);
    rig.Body(disc, false, true);
    SceneObject* drum = rig.Object("Drum", {0, 0, 0});
    rig.Box(drum, {1, 1, 1}, true);
    // Overlaps the first drum, so the disc meets both in one frame. The drums do not report each
    // other, as neither moves.
    SceneObject* drum2 = rig.Object("Drum2", {0.3f, 0, 0});
    rig.Box(drum2, {1, 1, 1}, true);
    for (SceneObject* o : {disc, blade, drum, drum2})
      rig.Log(o)->journal = &journal;
    // A Ref becomes empty when its object is destroyed, so the disc can be asked for later even in
    // the cases that destroy it.
    const Ref<SceneObject> discRef = disc;
    const Ref<SceneObject> victim = c.destroySelf ? drum : disc;
    int handled = 0;
    drum->GetComponent<ContactLog>()->onContact = [&](ContactLog&, std::string_view,
                                                      const Contact&) {
      ++handled;
      // The immediate form removes the object while its contact is still being delivered; the
      // deferred form leaves that to later. The expected journal is the same for both.
      if (c.now)
        rig.world.DestroyNow(victim.get());
      else
        rig.world.Destroy(victim.get());
    };
    disc->transform().SetPosition({0, 0, 0});
    rig.Frames(5);
    if (SceneObject* d = discRef.get()) d->transform().SetPosition({5, 0, 0});  // ends the rest
    rig.Frames(5);
    // The drum hears nothing after its first contact, whether it was destroyed itself or lost the
    // disc.
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(victim) << "destroyed";
    // Stays only reflect how many frames the contact lasted; without them the journal holds just
    // the enters and exits, in order.
    std::erase_if(journal, [](const std::string& e) { return e.find("Stay:") != e.npos; });
    EXPECT_EQ(journal, c.expected);
  }
}

TEST(Contacts, CollidersOfOneBodyOrOneObjectNeverTouchEachOther) {
  PhysicsRig rig;
  SceneObject* enemy = rig.Object("Enemy", {0, 0, 0});
  rig.Box(enemy, {1, 2, 1});
  SceneObject* chest = rig.Object("Chest", {0, 0.5f, 0}, enemy);
  rig.Sphere(chest, 0.4f, true);
  // The hand overlaps the enemy's box, and the chest lies inside it, so the overlaps are there and
  // have to be ignored.
  SceneObject* hand = rig.Object("Hand", {0.5f, 0.5f, 0}, enemy);
  rig.Sphere(hand, 0.3f, true);
  rig.Body(enemy, false, true);
  SceneObject* prop = rig.Object("Prop", {5, 0, 0});
  rig.Box(prop, {1, 1, 1});
  // A second collider on the same object, overlapping the first. The prop has no body, so only the
  // shared object ties the two together.
  rig.Sphere(prop, 0.8f, true);
  // One log is enough for the enemy, because the object with the body also hears the contacts of
  // colliders on its children.
  ContactLog* enemyLog = rig.Log(enemy);
  ContactLog* propLog = rig.Log(prop);
  for (int f = 0; f < 30; ++f) {
    // Both keep moving, because colliders at rest would report nothing anyway and the test would
    // prove little. The enemy gets no further than x = 0.29, far from the prop at 5, so the two
    // never meet and any entry would come from an object's own colliders.
    enemy->transform().SetPosition({0.01f * f, 0, 0});
    prop->transform().SetPosition({5, 0.01f * f, 0});
    rig.Frames(1);
  }
  EXPECT_TRUE(enemyLog->entries.empty());
  EXPECT_TRUE(propLog->entries.empty());
}

}  // namespace
}  // namespace cs
