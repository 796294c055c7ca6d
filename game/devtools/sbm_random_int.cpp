#include "game/devtools/sbm_random_int.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"

namespace curveshot {

void SBMRandomInt::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "parameterName", parameterName);
  Field(v, "minValue", minValue);
  Field(v, "maxValue", maxValue);
}

int32_t SBMRandomInt::Draw(cs::Random& random) const {
  // The upper bound is exclusive in the engine's range; + 1 in 64 bits so INT32_MAX cannot wrap.
  const int64_t upper = static_cast<int64_t>(maxValue) + 1;
  if (upper > INT32_MAX || maxValue < minValue) return maxValue;
  return random.Range(minValue, static_cast<int32_t>(upper));
}

void SBMRandomInt::OnStateEnter(cs::Animator& animator, std::string_view) {
  animator.SetInteger(parameterName, Draw(animator.world().random()));
}

}  // namespace curveshot
