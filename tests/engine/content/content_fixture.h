/*
 * Gives the content tests an enum with JSON names, a component with one number, and a component
 * whose DescribeFields exposes a wide range of field kinds, so loading and copying can be checked
 * value by value. Tests register both components before they load JSON that names them.
 */
#pragma once
// Components and a throw-away content folder for the content tests.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../temp_folder.h"
#include "engine/content/template_library.h"
#include "engine/core/component_registry.h"
#include "engine/core/world.h"

namespace cs::test {

enum class Mood : int32_t { kCalm = 0, kAngry = 1 };

}  // namespace cs::test

template <>
struct cs::EnumTraits<cs::test::Mood> {
  // These names are the spellings JSON uses: "ANGRY" loads as Mood::kAngry, while an unlisted name
  // such as "SAD" is rejected.
  static constexpr EnumEntry kEntries[] = {{"CALM", 0}, {"ANGRY", 1}};
};

namespace cs::test {

class Target : public Component {
 public:
  CS_COMPONENT(Target)
  int32_t hp = 1;
  void DescribeFields(FieldVisitor& v) override { Field(v, "hp", hp); }
};

// One field of every kind, and a record of what it saw when it woke up.
class Holder : public Component {
 public:
  CS_COMPONENT(Holder)
  int32_t count = 0;
  float speed = 1;
  bool flag = false;
  std::string label;
  Vec3 offset{0};
  Color tint;
  Mood mood = Mood::kCalm;
  Ref<SceneObject> object;
  Ref<Target> target;
  std::vector<Ref<SceneObject>> points;
  std::vector<int32_t> numbers;
  // A std::vector<bool> packs its elements into bits and cannot hand out a bool& to one.
  std::vector<Bool> flags;
  TemplateRef spawn;
  Asset<AssetKind::kSound> sound;

  // Neither member below is a described field, so a copy starts them at their defaults and records
  // only its own wake-up.
  bool objectSetWhenCreated = false;
  int created = 0;

  void DescribeFields(FieldVisitor& v) override {
    Field(v, "count", count);
    Field(v, "speed", speed);
    Field(v, "flag", flag);
    Field(v, "label", label);
    Field(v, "offset", offset);
    Field(v, "tint", tint);
    Field(v, "mood", mood);
    Field(v, "object", object);
    Field(v, "target", target);
    Field(v, "points", points);
    Field(v, "numbers", numbers);
    Field(v, "flags", flags);
    Field(v, "spawn", spawn);
    Field(v, "sound", sound);
  }

 protected:
  void OnCreated() override {
    ++created;
    // Read inside the hook, so the flag tells whether references were already resolved at that
    // moment.
    objectSetWhenCreated = object.get() != nullptr;
  }
};

inline void RegisterTestComponents(ComponentRegistry& r) {
  r.Register<Target>();
  r.Register<Holder>();
}

// A content folder for one test.
using ContentFolder = TempFolder;

}  // namespace cs::test
