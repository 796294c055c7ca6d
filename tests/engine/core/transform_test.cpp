/*
 * Tests how objects in a scene tree derive world placement from local values, and that cached
 * results stay right when an ancestor changes. The early tests use hand-computed numbers; the
 * later ones recompute each placement from local values and compare it with what the transform
 * returns. Tree supplies a small branched hierarchy for the change tables. Which caches were read
 * before a change matters, so the tests deliberately read some nodes and leave others.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace cs {
namespace {

// The tolerance is absolute, 1e-4 per component, for positions and for angles in degrees alike.
void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

TEST(Transform, EulerAnglesRoundTrip) {
  const Vec3 cases[] = {{0, 0, 0},  {0, 90, 0},  {30, 45, 60}, {350, 10, 270},
                        {89, 0, 0}, {0, 180, 0}, {10, 200, 5}, {45, 0, 90}};
  for (const Vec3& e : cases) {
    const Quat q = QuatFromEuler(e);
    const Quat back = QuatFromEuler(EulerFromQuat(q));
    // q and -q are the same rotation, so only the size of the dot product counts. Comparing
    // rotations also accepts a different set of angles that means the same turn.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5) << e.x << "," << e.y << "," << e.z;
  }
  ExpectNear(EulerFromQuat(QuatFromEuler({30, 45, 60})), {30, 45, 60}, "exact angles back");
  ExpectNear(EulerFromQuat(QuatFromEuler({-90, 0, 0})), {270, 0, 0}, "wrapped to [0, 360)");
}

TEST(Transform, LeftHandedYawTurnsForwardToTheRight) {
  World world;
  Transform& t = world.CreateObject("A")->transform();
  t.SetEulerAngles({0, 90, 0});
  ExpectNear(t.forward(), {1, 0, 0}, "yaw 90 looks along +X");
  t.SetEulerAngles({90, 0, 0});
  ExpectNear(t.forward(), {0, -1, 0}, "pitch 90 looks down");
}

TEST(Transform, WorldAndLocalSpacesUnderARotatedScaledParent) {
  World world;
  SceneObject* parent = world.CreateObject("P");
  SceneObject* child = world.CreateObject("C", parent);
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetEulerAngles({0, 90, 0});
  parent->transform().SetLocalScale({2, 2, 2});
  // Traced through the parent: scale 2 makes it (0,0,2), yaw 90 turns that to (2,0,0), and the
  // parent's position gives (12,0,0).
  child->transform().SetLocalPosition({0, 0, 1});

  ExpectNear(child->transform().position(), {12, 0, 0}, "child world position");
  ExpectNear(parent->transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1}, "inverse point");
  // A direction ignores position and scale: the result has length 1, not 2.
  ExpectNear(parent->transform().TransformDirection({0, 0, 1}), {1, 0, 0}, "direction");

  // The offset from the parent is (0,4,0); yaw leaves Y alone and dividing by the scale of 2 gives
  // local (0,2,0).
  child->transform().SetPosition({10, 4, 0});
  ExpectNear(child->transform().localPosition(), {0, 2, 0}, "world setter converts to local");

  // Moving the parent moves the cached child.
  parent->transform().SetPosition({0, 0, 0});
  ExpectNear(child->transform().position(), {0, 4, 0}, "cached world matrix refreshed");
}

TEST(Transform, ReparentKeepsWorldPlacementOrLocalOnRequest) {
  World world;
  SceneObject* a = world.CreateObject("A");
  SceneObject* b = world.CreateObject("B");
  a->transform().SetPosition({5, 0, 0});
  b->transform().SetPosition({1, 2, 3});
  b->transform().SetEulerAngles({0, 30, 0});

  // To stay at (1,2,3) under a parent at (5,0,0), the local position becomes (-4,2,3). The next
  // call keeps that local value, which at the root level is then the world position.
  b->SetParent(a, true);
  ExpectNear(b->transform().position(), {1, 2, 3}, "kept world position");
  ExpectNear(b->transform().eulerAngles(), {0, 30, 0}, "kept world rotation");

  b->SetParent(nullptr, false);
  ExpectNear(b->transform().position(), {-4, 2, 3}, "kept local position");
}

TEST(Transform, RefusesCyclesAndFindsByPath) {
  World world;
  SceneObject* a = world.CreateObject("A");
  SceneObject* b = world.CreateObject("B", a);
  SceneObject* c = world.CreateObject("C", b);
  // A refused request leaves a at the root. If it were accepted, a walk up the parents would never
  // end.
  a->SetParent(c);
  EXPECT_EQ(a->parent(), nullptr) << "an object cannot become its own descendant";
  // A search from the world starts with the root's name, while one from an object starts with its
  // children.
  EXPECT_EQ(world.Find("A/B/C"), c);
  EXPECT_EQ(a->Find("B/C"), c);
  EXPECT_EQ(world.Find("A/X"), nullptr);
  EXPECT_EQ(c->Path(), "A/B/C");
}

// ---- Cached world placement against a fresh walk ---------------------------------------------

// The world placement recomputed from the local values alone, root first.
Mat4 LocalMatrix(const Transform& t) {
  // Scaling the columns of the rotation matrix applies scale first, then rotation; the fourth
  // column adds the translation.
  Mat4 m = glm::mat4_cast(t.localRotation());
  m[0] *= t.localScale().x;
  m[1] *= t.localScale().y;
  m[2] *= t.localScale().z;
  m[3] = Vec4(t.localPosition(), 1);
  return m;
}
// Recurses up to the root and multiplies parent by local on the way back, reading no world value
// from any transform.
Mat4 FreshMatrix(const SceneObject& o) {
  return o.parent() ? FreshMatrix(*o.parent()) * LocalMatrix(o.transform())
                    : LocalMatrix(o.transform());
}
// Multiplied as quaternions instead of being taken from the matrix, because non-uniform scale
// above a rotated child shears the matrix.
Quat FreshRotation(const SceneObject& o) {
  return o.parent() ? FreshRotation(*o.parent()) * o.transform().localRotation()
                    : o.transform().localRotation();
}

// Every node of the tree agrees with the walk: matrix, position, rotation, scale.
void ExpectCachesAgree(SceneObject& root, const std::string& when) {
  const Transform& t = root.transform();
  const Mat4 fresh = FreshMatrix(root);
  const Mat4& cached = t.localToWorld();
  // The tolerance grows with the entry: 1e-4 around 0, but 1.1e-3 around 10, as float error does.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      EXPECT_NEAR(cached[c][r], fresh[c][r], 1e-4f * (1 + std::abs(fresh[c][r])))
          << root.Path() << " matrix[" << c << "][" << r << "] " << when;
  ExpectNear(t.position(), Vec3(fresh[3]), (root.Path() + " position " + when).c_str());
  EXPECT_NEAR(std::abs(glm::dot(t.rotation(), FreshRotation(root))), 1.0f, 1e-5f)
      << root.Path() << " rotation " << when;
  // Goes down from the given node only, so a branch moved out of this tree needs a call of its
  // own.
  for (size_t i = 0; i < root.childCount(); ++i)
    ExpectCachesAgree(*root.child(i), when);
}

// A root with two branches: A/B/C/D (a chain) and A/E/F.
struct Tree {
  // Members are initialised in declaration order: the world has to come first, and each object
  // after its parent.
  World world;
  SceneObject* a = world.CreateObject("A");
  SceneObject* b = world.CreateObject("B", a);
  SceneObject* c = world.CreateObject("C", b);
  SceneObject* d = world.CreateObject("D", c);
  SceneObject* e = world.CreateObject("E", a);
  SceneObject* f = world.CreateObject("F", e);
  Tree() {
    // k runs from 1 to 6, giving each node its own offset and turn, so a skipped ancestor changes
    // the result. B, for example, gets position (2, 1, -2) and angles (20, 50, 10).
    float k = 1;
    for (SceneObject* o : {a, b, c, d, e, f}) {
      o->transform().SetLocalPosition({k, 0.5f * k, -k});
      o->transform().SetLocalEulerAngles({10 * k, 25 * k, 5 * k});
      k += 1;
    }
    // Uneven scale above F makes its world matrix more than rotation and translation.
    e->transform().SetLocalScale({2, 1, 0.5f});
  }
  // Reads only the deepest nodes, so that the caches above them are cleaned from below.
  void ReadLeaves() {
    (void)d->transform().rotation();
    (void)f->transform().localToWorld();
  }
};

TEST(Transform, CachedWorldPlacementAgreesWithAFreshWalkAfterEveryChange) {
  struct Case {
    const char* name;
    std::function<void(Tree&)> change;
  };
  const Case cases[] = {
      {"root moved",
       [](Tree& t) {
         t.a->transform().SetLocalPosition({3, -2, 7});
       }},
      {"middle turned",
       [](Tree& t) {
         t.b->transform().SetLocalEulerAngles({0, 90, 30});
       }},
      {"leaf turned in world space",
       [](Tree& t) {
         t.d->transform().SetRotation(QuatFromEuler({45, 10, 0}));
       }},
      {"non-uniform scale above a branch",
       [](Tree& t) {
         t.b->transform().SetLocalScale({1, 3, 0.25f});
       }},
      {"scale to zero and back",
       [](Tree& t) {
         // A zero scale leaves a matrix that cannot be inverted. Reading the leaves meanwhile
         // fills their caches with collapsed values, which must be gone once the scale is back.
         t.c->transform().SetLocalScale(Vec3(0));
         t.ReadLeaves();
         t.c->transform().SetLocalScale(Vec3(1.5f));
       }},
      {"world setters under a scaled parent",
       [](Tree& t) {
         // E's scale of (2, 1, 0.5) and the turns above it have to be undone to find the local
         // values.
         t.f->transform().SetPositionAndRotation({1, 2, 3}, QuatFromEuler({0, 200, 0}));
         ExpectNear(t.f->transform().position(), {1, 2, 3}, "world position set");
       }},
      {"look at",
       [](Tree& t) {
         t.c->transform().LookAt({10, 0, 10});
       }},
      {"re-parent keeping the world placement", [](Tree& t) { t.c->SetParent(t.f, true); }},
      {"re-parent keeping the local placement", [](Tree& t) { t.e->SetParent(t.d, false); }},
      {"re-parent to the root level", [](Tree& t) { t.b->SetParent(nullptr, true); }},
      {"deactivate, move, activate",
       [](Tree& t) {
         t.b->SetActive(false);
         t.a->transform().SetLocalEulerAngles({0, 0, 90});
         t.ReadLeaves();
         t.b->SetActive(true);
       }},
      {"ancestor changed twice with a read between",
       [](Tree& t) {
         // After the read below, C and D are still stale from this first change while A and B are
         // current, so the second change meets a half-clean branch.
         t.a->transform().SetLocalPosition({1, 1, 1});
         (void)t.b->transform().position();  // cleans A and B only
         t.a->transform().SetLocalEulerAngles({0, 45, 0});
       }},
      {"same value again",
       [](Tree& t) {
         // This is the position B already has from the Tree constructor.
         t.b->transform().SetLocalPosition({2, 1, -2});
       }},
  };
  for (const Case& c : cases) {
    // Once with every cache clean before the change, once with only the leaves read, once cold.
    for (int warm = 0; warm < 3; ++warm) {
      // A new tree for each pass, so that no change or cached value carries over. Pass 0 reads
      // nothing beforehand, pass 1 every node, and pass 2 only D and F.
      Tree tree;
      if (warm == 1) ExpectCachesAgree(*tree.a, "before");
      if (warm == 2) tree.ReadLeaves();
      c.change(tree);
      if (warm == 2) tree.ReadLeaves();
      ExpectCachesAgree(*tree.a, std::string("after ") + c.name);
      // One case moves B to the root level, where the walk from A no longer reaches it.
      if (!tree.b->parent()) ExpectCachesAgree(*tree.b, std::string("after ") + c.name);
    }
  }
}

TEST(Transform, DeepChainsFollowEveryAncestor) {
  World world;
  std::vector<SceneObject*> chain{world.CreateObject("0")};
  for (int i = 1; i < 200; ++i) {
    chain.push_back(world.CreateObject(std::to_string(i), chain.back()));
    chain.back()->transform().SetLocalPosition({0, 0.1f, 0});
    chain.back()->transform().SetLocalEulerAngles({0, 1.5f, 0.5f});
  }
  ExpectCachesAgree(*chain[0], "built");
  // Turns the root, a node in the upper part and the last but one of the 200.
  for (size_t i : {size_t{0}, size_t{57}, size_t{198}}) {
    chain[i]->transform().SetLocalEulerAngles({3, 0, 0});
    (void)chain[150]->transform().rotation();  // part of the chain clean, part dirty
    ExpectCachesAgree(*chain[0], "after turning " + std::to_string(i));
  }
}

TEST(Transform, ChangeCountMovesExactlyWhenTheWorldPlacementMay) {
  struct Case {
    const char* name;
    std::function<void(Tree&)> change;
    bool self, child, sibling;  // whose count moves: B's, its child C's, its sibling E's
  };
  const Case cases[] = {
      {"same local position",
       [](Tree& t) {
         // Equal to the position set in the loop below, before the counts are taken.
         t.b->transform().SetLocalPosition({2, 1, 0});
       },
       false, false, false},
      {"same rotation",
       [](Tree& t) {
         t.b->transform().SetLocalEulerAngles({20, 50, 10});
       },
       false, false, false},
      {"same scale", [](Tree& t) { t.b->transform().SetLocalScale(Vec3(1)); }, false, false, false},
      {"new scale", [](Tree& t) { t.b->transform().SetLocalScale(Vec3(2)); }, true, true, false},
      {"minus zero for zero",
       [](Tree& t) {
         // -0.0f == 0.0f holds, so a plain float comparison would miss this change.
         t.b->transform().SetLocalPosition({2, 1, -0.0f});
       },
       true, true, false},
      {"moved twice unread",
       [](Tree& t) {
         t.b->transform().SetLocalPosition({5, 0, 0});
         t.b->transform().SetLocalPosition({2, 1, 0});  // back where it was, still counted
       },
       true, true, false},
      {"parent moved",
       [](Tree& t) {
         t.a->transform().SetLocalPosition({0, 9, 0});
       },
       true, true, true},
      {"re-parented", [](Tree& t) { t.b->SetParent(t.e, false); }, true, true, false},
      {"deactivated", [](Tree& t) { t.b->SetActive(false); }, false, false, false},
  };
  for (const Case& c : cases) {
    Tree tree;
    // Replaces Z = -2 from the constructor with 0, giving the minus zero case a zero to start
    // from.
    tree.b->transform().SetLocalPosition({2, 1, 0});
    ExpectCachesAgree(*tree.a, "before");  // read: the next change counts
    const uint32_t self = tree.b->transform().changeCount();
    const uint32_t child = tree.c->transform().changeCount();
    const uint32_t sibling = tree.e->transform().changeCount();
    c.change(tree);
    // Only whether the count moved is checked, not by how much, so two unread moves may count as
    // one or as two.
    EXPECT_EQ(tree.b->transform().changeCount() != self, c.self) << c.name;
    EXPECT_EQ(tree.c->transform().changeCount() != child, c.child) << c.name;
    EXPECT_EQ(tree.e->transform().changeCount() != sibling, c.sibling) << c.name;
    EXPECT_NE(tree.b->transform().changeCount(), 0u) << "0 is the readers' 'not read yet'";
  }
}

}  // namespace
}  // namespace cs
