/*
 * Pushes the authored look onto the world's main camera and light on the first frame. Apply writes
 * straight to those shared objects and remembers nothing of their old values, so whatever it skips
 * stays as it was.
 */
#include "game/fx/level_atmosphere.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/distance_fog.h"
#include "engine/render/light.h"

namespace curveshot {

void LevelAtmosphere::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "skyColor", skyColor);
  cs::Field(v, "fogColor", fogColor);
  cs::Field(v, "fogStart", fogStart);
  cs::Field(v, "fogEnd", fogEnd);
  cs::Field(v, "ambientColor", ambientColor);
  cs::Field(v, "sunColor", sunColor);
  cs::Field(v, "sunIntensity", sunIntensity);
}

void LevelAtmosphere::OnFirstFrame() {
  Apply();
}

void LevelAtmosphere::Apply() {
  if (cs::Camera* camera = cs::Camera::Main(world())) {
    camera->clearColor = skyColor;
    cs::DistanceFog* fog = camera->object().GetComponent<cs::DistanceFog>();
    if (fogEnd > 0) {
      if (!fog) fog = camera->object().AddComponent<cs::DistanceFog>();
      fog->color = fogColor;
      fog->startDistance = fogStart;
      fog->endDistance = fogEnd;
      fog->SetEnabled(true);
    } else if (fog) {
      // Disabled rather than removed, so a later level with fog finds the component again and only
      // sets its values.
      fog->SetEnabled(false);
    }
  }
  if (cs::Light* sun = world().FindComponent<cs::Light>()) {
    sun->ambientColor = ambientColor;
    // Alpha only decides whether the colour is used; the light itself is given alpha 1.
    if (sunColor.a > 0) sun->color = {sunColor.r, sunColor.g, sunColor.b, 1};
    if (sunIntensity > 0) sun->intensity = sunIntensity;
  }
}

}  // namespace curveshot
