#pragma once
// A world with a physics system, helpers to place colliders and bodies, and a component that
// writes down every contact it hears.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace cs::test {

inline constexpr float kFrame = 1.0f / 60;

/// Writes "<Event>:<other object>" for each contact hook; `onContact` may act on it. With a
/// `journal`, also "<own object> <Event>:<other object>" there (it outlives the component).
class ContactLog : public Component {
 public:
  CS_COMPONENT(ContactLog)
  std::vector<std::string> entries;
  std::vector<std::string>* journal = nullptr;
  std::function<void(ContactLog&, std::string_view event, const Contact&)> onContact;

  int Count(std::string_view event) const {
    int n = 0;
    for (const std::string& e : entries)
      if (e.substr(0, e.find(':')) == event) ++n;
    return n;
  }
  Contact last;

 protected:
  void Note(std::string_view event, const Contact& c) {
    SceneObject* other = c.otherObject.get();
    entries.push_back(std::string(event) + ":" + (other ? other->name() : "?"));
    if (journal) journal->push_back(object().name() + " " + entries.back());
    last = c;
    if (onContact) onContact(*this, event, c);
  }
  void OnTriggerEnter(const Contact& c) override { Note("TriggerEnter", c); }
  void OnTriggerStay(const Contact& c) override { Note("TriggerStay", c); }
  void OnTriggerExit(const Contact& c) override { Note("TriggerExit", c); }
  void OnCollisionEnter(const Contact& c) override { Note("CollisionEnter", c); }
  void OnCollisionStay(const Contact& c) override { Note("CollisionStay", c); }
  void OnCollisionExit(const Contact& c) override { Note("CollisionExit", c); }
};

struct PhysicsRig {
  World world;
  PhysicsWorld& physics = world.AddSystem(std::make_unique<PhysicsWorld>());

  void Frames(int n, float seconds = kFrame) {
    for (int i = 0; i < n; ++i)
      world.RunFrame(seconds);
  }

  SceneObject* Object(const char* name, const Vec3& position, SceneObject* parent = nullptr) {
    SceneObject* o = world.CreateObject(name, parent);
    o->transform().SetPosition(position);
    return o;
  }
  BoxCollider* Box(SceneObject* o, const Vec3& size, bool trigger = false) {
    auto* c = o->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetTrigger(trigger);
    return c;
  }
  SphereCollider* Sphere(SceneObject* o, float radius, bool trigger = false) {
    auto* c = o->AddComponent<SphereCollider>();
    c->SetRadius(radius);
    c->SetTrigger(trigger);
    return c;
  }
  /// A body without gravity unless asked, so that tests control every force.
  Rigidbody* Body(SceneObject* o, bool gravity = false, bool kinematic = false) {
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetUseGravity(gravity);
    rb->SetKinematic(kinematic);
    return rb;
  }
  ContactLog* Log(SceneObject* o) { return o->AddComponent<ContactLog>(); }
};

}  // namespace cs::test
