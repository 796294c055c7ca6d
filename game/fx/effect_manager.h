#pragma once
// EffectManager: a pool of visual effects by kind. Inactive copies of the authored effect
// templates are made on creation; PlayEffect hands one out placed and active and hides it again
// after a while.
//
// - Creation: for each entry of _effects in order, CountInit + 1 copies (none if CountInit < 0)
//   are made under the manager and deactivated. Entries of the same kind share one list.
// - PlayEffect walks the kind's list from its first copy and hands out the first whose own
//   active flag is off. With none free it warns "PLEASE ADD MORE POOL: <kind>" and duplicates
//   the list's first copy (active, as that copy is). The pool never shrinks and never destroys
//   its copies.
// - A non-zero `time` hides the copy after that many seconds of game time (scaled, so slow
//   motion stretches it). The timer does not know whether the copy was handed out again in the
//   meantime: an early hide and a quick reuse is cut short by the first timer.
// - A kind not listed in _effects, or one whose list is empty, has no answer: an error line and
//   nullptr.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/field.h"
#include "engine/core/math.h"
#include "game/services/singleton.h"

namespace curveshot {

/// Kinds of pooled effect. The first two are the pool's original kinds; the rest serve the
/// game's own effects.
enum class TypeEffect : int32_t {
  Eff_Dunk_Success = 0,
  Eff_Dunk_Perfect = 1,
  Eff_Blood = 2,
  Eff_Hit = 3,
  Eff_Explosion = 4,
  Eff_Win = 5,
};

}  // namespace curveshot

template <>
struct cs::EnumTraits<curveshot::TypeEffect> {
  static constexpr EnumEntry kEntries[] = {{"Eff_Dunk_Success", 0}, {"Eff_Dunk_Perfect", 1},
                                           {"Eff_Blood", 2},        {"Eff_Hit", 3},
                                           {"Eff_Explosion", 4},    {"Eff_Win", 5}};
};

namespace curveshot {

/// One authored entry of the effect pool.
struct EffectObject {
  std::string Name;  ///< label = the kind's name; not authored (see RefreshLabels)
  TypeEffect Type = TypeEffect::Eff_Dunk_Success;
  cs::TemplateRef Obj;    ///< the effect to copy
  int32_t CountInit = 0;  ///< copies made in advance, minus one [Limit: >= 0]

  void DescribeFields(cs::FieldVisitor& v) {
    Field(v, "Type", Type);
    Field(v, "Obj", Obj);
    Field(v, "CountInit", CountInit, {-2147483648.0, 999});
  }
};

class EffectManager : public Singleton<EffectManager> {
 public:
  CS_COMPONENT(EffectManager)

  std::vector<EffectObject> _effects;  ///< the authored entries, in order

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;
  bool OnMessage(std::string_view method) override;
  std::span<const std::string_view> commands() const override;

  /// An active copy of the kind at `pos`, hidden again after `time` seconds of game time
  /// unless `time` is 0. Nullptr when the pool has no copy of the kind to give (logged).
  cs::SceneObject* PlayEffect(TypeEffect type, const cs::Vec3& pos, float time = 1);
  /// Deactivates every active copy of the kind.
  void HideEffectOne(TypeEffect type);
  /// Deactivates every copy of every kind listed in _effects.
  void HideEffectAll();
  /// The timed hide: deactivates `obj` after `time` seconds of game time.
  void WatingHideEffect(cs::SceneObject* obj, float time);
  /// Makes the copies; runs on creation.
  void Init();
  /// Sets each entry's label to its kind's name (an authoring step).
  void RefreshLabels();

  /// Every copy of the kind, in order of creation (empty for an unlisted kind).
  std::span<const cs::Ref<cs::SceneObject>> CopiesOf(TypeEffect type) const;

 protected:
  void OnCreated() override;

 private:
  std::vector<cs::Ref<cs::SceneObject>>* ListOf(TypeEffect type);

  std::vector<std::pair<TypeEffect, std::vector<cs::Ref<cs::SceneObject>>>> _mapper;
};

}  // namespace curveshot
