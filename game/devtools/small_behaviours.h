#pragma once
// Small behaviours that scene objects carry; none holds a game rule.
//
// - HideByTime: on its first frame schedules HideObject (by name) after _timeHide seconds of
//   game time; HideObject deactivates the object. With 0 it hides at the next tween update,
//   the frame after its first frame at the latest.
// - VisibleEvent: when the renderer on its object stops being visible to every camera (the
//   renderer's visibility of the last drawn frames), calls the action set with SetAction, if
//   any. Headless nothing is ever drawn, so nothing is ever seen to disappear.
// - ProcessLook: every frame turns its object's forward axis to the main camera (billboards,
//   world-space bars).
// - StaticBatchingInStart: on its first frame asks for one call after _delayStart seconds of
//   real time; that call combines the static meshes under its object into static batches.
// - PEDestoryTimed: no behaviour (empty hooks).
// - Common: a singleton with nothing of its own.

#include <functional>
#include <span>
#include <string_view>

#include "engine/core/component.h"
#include "game/services/singleton.h"

namespace curveshot {

class HideByTime final : public cs::Component {
 public:
  CS_COMPONENT(HideByTime)

  float _timeHide = 0;  ///< [Units: s]

  void HideObject();
  void DescribeFields(cs::FieldVisitor& v) override;
  bool OnMessage(std::string_view method) override;

 protected:
  void OnFirstFrame() override;
};

class VisibleEvent final : public cs::Component {
 public:
  CS_COMPONENT(VisibleEvent)

  void SetAction(std::function<void()> action) { _myAction = std::move(action); }

  /// Called by the visibility check when the renderer is no longer seen (tests call it too).
  void OnBecameInvisible();

 protected:
  void OnLateUpdate() override;

 private:
  std::function<void()> _myAction;
  bool wasVisible_ = false;
};

class ProcessLook final : public cs::Component {
 public:
  CS_COMPONENT(ProcessLook)

 protected:
  void OnLateUpdate() override;
};

class StaticBatchingInStart final : public cs::Component {
 public:
  CS_COMPONENT(StaticBatchingInStart)

  float _delayStart = 0;  ///< [Units: s]

  void DescribeFields(cs::FieldVisitor& v) override;
  /// Static batches made by the delayed call; -1 until it has run.
  int batchesMade() const { return batchesMade_; }

 protected:
  void OnFirstFrame() override;

 private:
  int batchesMade_ = -1;
};

class PEDestoryTimed final : public cs::Component {
 public:
  CS_COMPONENT(PEDestoryTimed)
};

class Common final : public Singleton<Common> {
 public:
  CS_COMPONENT(Common)
};

/// Values nothing in the game reads yet; kept for content and tools that name them.
struct Static {
  static inline int32_t score = 0;
  static inline float PosXScreen = 0;
  static inline bool IsCanSlowJumpSlowMotion = false;
};
struct Tag {
  static constexpr std::string_view Tag_HandOpponent = "HandOpponent";
  static constexpr std::string_view Tag_BasketNet = "BasketNet";
};
struct Constrains {
  static constexpr float TimeRunToBasketballHoop = 2.0f;
  static constexpr int32_t TotalRound = 3;
};

}  // namespace curveshot
