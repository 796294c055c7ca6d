#include "game/fx/m_cache.h"

#include "engine/content/instantiate.h"
#include "engine/content/template_library.h"
#include "engine/core/scene_object.h"
#include "game/devtools/auto_destroy.h"

namespace curveshot {

namespace {
// The first cache created; a destroyed one reads as null, so a later one takes over.
cs::Ref<MCache> g_instance;
}  // namespace

MCache* MCache::Instance() {
  return g_instance.get();
}

void MCache::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "fxHit", fxHit);
  cs::Field(v, "fxExplosion", fxExplosion);
  cs::Field(v, "fxBlood", fxBlood);
  cs::Field(v, "fxWin", fxWin);
}

void MCache::OnCreated() {
  if (!g_instance) g_instance = this;
}

cs::SceneObject* MCache::SpawnOneShot(cs::World& world, const cs::TemplateRef& effect,
                                      const cs::Vec3& position, float lifetime) {
  if (!effect.resolved) return nullptr;
  // At the scene root with the template's own rotation: effects never follow what they hit.
  const cs::Quat rotation = effect.resolved->root().transform().localRotation();
  cs::SceneObject* copy = cs::Instantiate(world, *effect.resolved, nullptr, position, rotation);
  copy->AddComponent<AutoDestroy>()->DestroyAffter(lifetime);
  return copy;
}

}  // namespace curveshot
