#pragma once
// MCache: the scene-wide holder of the four particle-effect templates (hit, explosion, blood,
// win) from which one-shot effects are made. The first one created is Instance().

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cs {
class SceneObject;
}

namespace curveshot {

class MCache : public cs::Component {
 public:
  CS_COMPONENT(MCache)

  static MCache* Instance();

  cs::TemplateRef fxHit;
  cs::TemplateRef fxExplosion;
  cs::TemplateRef fxBlood;
  cs::TemplateRef fxWin;

  void DescribeFields(cs::FieldVisitor& v) override;

  const cs::TemplateRef& FxHit() const { return fxHit; }
  const cs::TemplateRef& FxExplosion() const { return fxExplosion; }
  const cs::TemplateRef& FxBlood() const { return fxBlood; }
  const cs::TemplateRef& FxWin() const { return fxWin; }

  /// A one-shot effect: a copy of `effect` at the scene root with the template's own rotation,
  /// placed at `position`, destroyed after `lifetime` seconds of game time. Nullptr when the
  /// template is not set.
  static cs::SceneObject* SpawnOneShot(cs::World& world, const cs::TemplateRef& effect,
                                       const cs::Vec3& position, float lifetime);

 protected:
  void OnCreated() override;
};

}  // namespace curveshot
