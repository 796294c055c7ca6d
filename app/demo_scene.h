#pragma once
// A small built-in scene that exercises the engine until the game scene replaces it: a lit
// floor with props, a ring of spinning markers and a thrower seen from behind and above. Hold to
// slow time to half speed and show 15 creeping aim dots, release to throw a disc that trails a
// streak, flies for a second and vanishes, with a burst of sparks at the hand.

#include <array>
#include <cstdint>

#include "engine/core/component.h"

namespace cs {
class ComponentRegistry;
class World;
class StateFields;
}  // namespace cs

namespace cs::app {

/// Spins its object about +Y; "Reverse" (a UI button's call) turns it the other way.
class DemoSpinner : public Component {
 public:
  CS_COMPONENT(DemoSpinner)
  float degreesPerSecond = 90;  ///< [Units: deg/s] game time
  void DescribeFields(FieldVisitor& v) override { Field(v, "degreesPerSecond", degreesPerSecond); }
  bool OnMessage(std::string_view method) override;

 protected:
  void OnUpdate() override;
};

/// Flies straight ahead, then destroys its object.
class DemoDisc : public Component {
 public:
  CS_COMPONENT(DemoDisc)
  float speed = 12;    ///< [Units: m/s]
  float lifetime = 1;  ///< [Units: s] game time
  void DescribeFields(FieldVisitor& v) override {
    Field(v, "speed", speed);
    Field(v, "lifetime", lifetime);
  }
  void DescribeState(FieldVisitor& v) override { Field(v, "age", age_); }

 protected:
  void OnUpdate() override;

 private:
  float age_ = 0;
};

/// Reads the primary touch: hold slows time, drag turns the aim, release throws a DemoDisc.
/// A touch that goes down on the UI is the UI's, not a throw.
class DemoThrower : public Component {
 public:
  CS_COMPONENT(DemoThrower)
  static constexpr int kDotCount = 15;
  float aimTimeScale = 0.5f;      ///< time scale while the finger is held
  float degreesPerPixel = 0.25f;  ///< [Units: deg/px] how far a horizontal drag turns the aim
  TemplateRef disc;               ///< what a throw creates
  TemplateRef burst;              ///< the effect shown at the hand on each throw
  TemplateRef dot;                ///< one aim dot; kDotCount copies show the aim while held
  Ref<SceneObject> target;        ///< what the player faces when idle
  int32_t throws = 0;
  int32_t levelIndex = 0;  ///< shown in the trace; the program sets it from --level
  void DescribeFields(FieldVisitor& v) override {
    Field(v, "aimTimeScale", aimTimeScale);
    Field(v, "degreesPerPixel", degreesPerPixel);
    Field(v, "disc", disc);
    Field(v, "burst", burst);
    Field(v, "dot", dot);
    Field(v, "target", target);
    Field(v, "throws", throws);
    Field(v, "levelIndex", levelIndex);
  }

 protected:
  void OnCreated() override;
  void OnDestroyed() override;
  void OnUpdate() override;
  void OnApplicationQuit() override;
  void OnApplicationPause(bool paused) override;

 private:
  void SaveThrows();
  void ShowDots(bool shown);

  float pressX_ = 0;
  int32_t savedThrows_ = 0;
  float dotPhase_ = 0;  // [0, 1) how far the dots have crept along the aim
  bool onUi_ = false;   // the held touch went down on the UI
  std::array<Ref<SceneObject>, kDotCount> dots_;
};

void RegisterDemoComponents(ComponentRegistry& registry);

}  // namespace cs::app
