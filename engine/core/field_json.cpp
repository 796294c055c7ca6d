#include "engine/core/field_json.h"

#include <charconv>
#include <cmath>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace cs {

double ShortestDouble(float value) {
  if (!std::isfinite(value)) return 0.0;
  if (value == 0) return 0.0;  // -0 would print as "-0.0" and differ from a fresh 0
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  double out = value;
  std::from_chars(buffer, end, out);
  return out;
}

nlohmann::ordered_json Vec3ToJson(const Vec3& v) {
  return {ShortestDouble(v.x), ShortestDouble(v.y), ShortestDouble(v.z)};
}

static nlohmann::ordered_json FloatsToJson(const float* f, int n) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (int i = 0; i < n; ++i)
    out.push_back(ShortestDouble(f[i]));
  return out;
}

nlohmann::ordered_json FieldToJson(const FieldRef& field) {
  switch (field.kind) {
    case FieldKind::kBool:
      return field.as<bool>();
    case FieldKind::kInt:
      return field.as<int32_t>();
    case FieldKind::kFloat:
      return ShortestDouble(field.as<float>());
    case FieldKind::kString:
      return field.as<std::string>();
    case FieldKind::kVec2:
      return FloatsToJson(&field.as<Vec2>().x, 2);
    case FieldKind::kVec3:
      return FloatsToJson(&field.as<Vec3>().x, 3);
    case FieldKind::kVec4:
      return FloatsToJson(&field.as<Vec4>().x, 4);
    case FieldKind::kColor:
      return FloatsToJson(&field.as<Color>().r, 4);
    case FieldKind::kQuat: {
      const Quat& q = field.as<Quat>();
      const float xyzw[4] = {q.x, q.y, q.z, q.w};
      return FloatsToJson(xyzw, 4);
    }
    case FieldKind::kEnum: {
      const int32_t value = field.as<int32_t>();
      const std::string_view name = EnumName(field.enumEntries, value);
      return name.empty() ? nlohmann::ordered_json(value)
                          : nlohmann::ordered_json(std::string(name));
    }
    case FieldKind::kObjectRef: {
      const SceneObject* o = field.as<Ref<SceneObject>>().get();
      return o ? o->Path() : std::string();
    }
    case FieldKind::kComponentRef: {
      const auto* c = static_cast<const Component*>(field.as<RefBase>().target());
      return c ? c->object().Path() : std::string();
    }
    case FieldKind::kArray: {
      nlohmann::ordered_json out = nlohmann::ordered_json::array();
      const size_t n = field.array->size(field.data);
      for (size_t i = 0; i < n; ++i)
        out.push_back(FieldToJson(field.array->element(field.data, i)));
      return out;
    }
  }
  return nullptr;
}

void JsonFieldWriter::Visit(std::string_view name, const FieldRef& field) {
  json_[std::string(name)] = FieldToJson(field);
}

}  // namespace cs
