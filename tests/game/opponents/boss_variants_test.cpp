// The boss templates: each boss of the campaign wears his own armour, but under it every one is
// the shipped boss.json, so that a level can swap one for another without its play changing. A
// variant loads, carries the same enemy, agent and body settings, and its hit zones sit and
// move exactly like the base boss's while he idles, runs and reels from a hit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/nav/navigation_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "game/opponents/enemy_controller.h"
#include "tests/game/opponents/stage_rig.h"

namespace curveshot::test {
namespace {

const char* const kVariants[] = {
    "templates/opponents/boss_chief.json",          "templates/opponents/boss_captain.json",
    "templates/opponents/boss_warlord.json",        "templates/opponents/boss_quartermaster.json",
    "templates/opponents/boss_pirate_captain.json", "templates/opponents/boss_emperor.json",
};

class BossVariantTest : public StageRig {
 protected:
  // Every collider of a boss: its path below the boss, and where and how big it is in the world.
  struct Zone {
    std::string path;
    bool enabled = false;
    bool trigger = false;
    cs::Collider::Geometry shape;
    cs::Vec3 position{0};
    cs::Quat rotation{1, 0, 0, 0};
    cs::Vec3 scale{1};
  };
  static std::vector<Zone> Zones(const EnemyController& boss) {
    std::vector<cs::Collider*> colliders;
    boss.object().GetComponentsInChildren(colliders, /*includeInactive=*/true);
    std::vector<Zone> zones;
    const std::string root = boss.object().Path();
    for (const cs::Collider* c : colliders) {
      const cs::Transform& t = c->transform();
      zones.push_back({c->object().Path().substr(root.size()), c->enabled(), c->isTrigger(),
                       c->geometry(), t.position(), t.rotation(), t.lossyScale()});
    }
    return zones;
  }
  static void ExpectSameZones(const EnemyController& base, const EnemyController& variant) {
    const std::vector<Zone> a = Zones(base), b = Zones(variant);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      SCOPED_TRACE(a[i].path);
      EXPECT_EQ(a[i].path, b[i].path);
      EXPECT_EQ(a[i].enabled, b[i].enabled);
      EXPECT_EQ(a[i].trigger, b[i].trigger);
      EXPECT_EQ(a[i].shape.kind, b[i].shape.kind);
      EXPECT_EQ(a[i].shape.center, b[i].shape.center);
      EXPECT_EQ(a[i].shape.size, b[i].shape.size);
      EXPECT_EQ(a[i].shape.radius, b[i].shape.radius);
      EXPECT_EQ(a[i].shape.height, b[i].shape.height);
      EXPECT_LT(glm::distance(a[i].position, b[i].position), 1e-5f);
      EXPECT_GT(std::abs(glm::dot(a[i].rotation, b[i].rotation)), 1 - 1e-6f);
      EXPECT_LT(glm::distance(a[i].scale, b[i].scale), 1e-6f);
    }
  }
};

TEST_F(BossVariantTest, EachVariantIsTheBaseBossUnderItsArmour) {
  for (const char* path : kVariants) {
    SCOPED_TRACE(path);
    ClearStage();
    auto* base = Spawn("templates/opponents/boss.json", enemies, {0, 0, 12})
                     ->GetComponent<EnemyController>();
    auto* variant = Spawn(path, enemies, {0, 0, 12})->GetComponent<EnemyController>();
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->eEnemyType, base->eEnemyType);
    EXPECT_EQ(variant->hP, base->hP);
    EXPECT_EQ(variant->damageChest, base->damageChest);
    EXPECT_EQ(variant->damageHand, base->damageHand);
    EXPECT_EQ(variant->speedMove, base->speedMove);
    EXPECT_EQ(variant->f_ForceBack, base->f_ForceBack);
    EXPECT_EQ(variant->matDie.name, base->matDie.name);
    ASSERT_TRUE(variant->imgHP) << "the bar a level's fight shows and empties";
    EXPECT_TRUE(variant->imgHP->object().IsDescendantOf(variant->object()));
    const cs::NavigationAgent& va = *variant->agent;
    const cs::NavigationAgent& ba = *base->agent;
    EXPECT_EQ(va.radius, ba.radius);
    EXPECT_EQ(va.height, ba.height);
    EXPECT_EQ(va.acceleration, ba.acceleration);
    EXPECT_EQ(va.angularSpeed, ba.angularSpeed);
    EXPECT_EQ(variant->rb->isKinematic(), base->rb->isKinematic());
    EXPECT_EQ(variant->transform().lossyScale(), base->transform().lossyScale());
    EXPECT_EQ(variant->object().GetComponentInChildren<cs::Animator>()->controller.name,
              base->object().GetComponentInChildren<cs::Animator>()->controller.name);

    // Waiting, running, hit and reeling: the zones ride the same bones through the same poses.
    const auto both = [&](auto&& step) {
      step(*base);
      step(*variant);
    };
    for (int frame = 0; frame < 150; ++frame) {
      if (frame == 40) both([](EnemyController& e) { e.StartMovePlayer(); });
      if (frame == 90) both([](EnemyController& e) { e.SetHP(e.HP() - e.DamageHand()); });
      Frames(1);
      if (frame % 10 == 0) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        ExpectSameZones(*base, *variant);
        if (HasFailure()) return;
      }
    }
    EXPECT_EQ(variant->object().GetComponentInChildren<cs::Animator>()->currentStateName(),
              "stunned");
  }
}

TEST_F(BossVariantTest, TheEmperorWearsWhatNoOtherBossDoes) {
  // The finale's boss must not read as one more armoured grunt: his crown and cape are his alone.
  const auto wears = [&](const char* path, const char* part) {
    cs::SceneObject* boss = Spawn(path, enemies, {0, 0, 12});
    cs::SceneObject* o = boss->Find(part);
    const bool shown = o && o->activeInHierarchy() && o->GetComponent<cs::MeshRenderer>();
    world.DestroyNow(boss);
    return shown;
  };
  const char* crown = "Model/Hips/Spine/Chest/Neck/Head/Crown";
  const char* cape = "Model/Hips/Spine/Chest/Cape";
  EXPECT_TRUE(wears("templates/opponents/boss_emperor.json", crown));
  EXPECT_TRUE(wears("templates/opponents/boss_emperor.json", cape));
  for (const char* path : kVariants) {
    if (std::string(path).find("emperor") != std::string::npos) continue;
    SCOPED_TRACE(path);
    EXPECT_FALSE(wears(path, crown));
    EXPECT_FALSE(wears(path, cape));
  }
  EXPECT_FALSE(wears("templates/opponents/boss.json", crown));
}

}  // namespace
}  // namespace curveshot::test
