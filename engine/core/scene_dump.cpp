/*
 * Walks the world's roots depth first and builds one flat array of objects, each parent ahead of
 * its children. The JSON does not nest objects; the hierarchy shows only in each path. Ordered
 * JSON keeps keys in insertion order, so the order of statements here is the order in the output.
 */
#include "engine/core/scene_dump.h"

#include "engine/core/field_json.h"
#include "engine/core/world.h"

namespace cs {
namespace {

void DumpObject(SceneObject& o, nlohmann::ordered_json& objects) {
  nlohmann::ordered_json components = nlohmann::ordered_json::array();
  for (size_t i = 0; i < o.componentCount(); ++i) {
    Component* c = o.component(i);
    // A component whose destroy was requested comes back null, so the array can be shorter than
    // componentCount().
    if (!c) continue;
    JsonFieldWriter fields, state;
    c->DescribeFields(fields);
    c->DescribeState(state);
    nlohmann::ordered_json entry = {{"type", std::string(c->typeName())},
                                    {"enabled", c->enabled()},
                                    {"fields", std::move(fields.json())}};
    // Left out when the component describes no state, whereas "fields" is present even when empty.
    if (!state.json().empty()) entry["state"] = std::move(state.json());
    components.push_back(std::move(entry));
  }
  const Transform& t = o.transform();
  objects.push_back({{"path", o.Path()},
                     {"name", o.name()},
                     {"tag", o.tag()},
                     {"activeSelf", o.activeSelf()},
                     {"activeInHierarchy", o.activeInHierarchy()},
                     {"position", Vec3ToJson(t.position())},
                     {"rotation", Vec3ToJson(t.eulerAngles())},
                     {"scale", Vec3ToJson(t.lossyScale())},
                     {"components", std::move(components)}});
  for (size_t i = 0; i < o.childCount(); ++i)
    DumpObject(*o.child(i), objects);
}

}  // namespace

std::string DumpScene(World& world) {
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  for (size_t i = 0; i < world.rootCount(); ++i)
    DumpObject(*world.root(i), objects);
  const Vec2 screen = world.input().screenSize();
  nlohmann::ordered_json line;
  line["frame"] = world.time().frameCount();
  line["timeScale"] = ShortestDouble(world.time().timeScale());
  // Two numbers in braces become a JSON array, x first, not an object.
  line["screen"] = {ShortestDouble(screen.x), ShortestDouble(screen.y)};
  line["objects"] = std::move(objects);
  return line.dump();
}

}  // namespace cs
