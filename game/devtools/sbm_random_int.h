#pragma once
// SBMRandomInt: an animator state behaviour that, each time its state is entered, sets the
// integer parameter `parameterName` to a uniform random value in minValue … maxValue
// (inclusive), drawn from the world's random source, so that one state can pick between
// variants (two idles, two cheers).

#include <string>

#include "engine/anim/state_behaviour.h"
#include "engine/core/random.h"

namespace curveshot {

class SBMRandomInt final : public cs::StateBehaviour {
 public:
  CS_STATE_BEHAVIOUR(SBMRandomInt)

  std::string parameterName = "RandomInt";
  int32_t minValue = 0;
  int32_t maxValue = 1;

  /// One draw in minValue … maxValue (maxValue when the range is empty).
  int32_t Draw(cs::Random& random) const;

  void DescribeFields(cs::FieldVisitor& v) override;
  void OnStateEnter(cs::Animator& animator, std::string_view state) override;
};

}  // namespace curveshot
