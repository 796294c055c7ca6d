/*
 * Fills a ComponentRegistry with the engine's component types, one Register call per type.
 * TemplateLibrary later asks its registry to create a component from the "type" string of a JSON
 * entry, and reports a type it gets no component for as an error in the content file. The calls
 * therefore have to run before the first template that names these types is loaded.
 */
#include "engine/content/builtin_components.h"

#include "engine/anim/animator.h"
#include "engine/audio/sound_player.h"
#include "engine/core/component_registry.h"
#include "engine/nav/navigation_agent.h"
#include "engine/nav/navigation_obstacle.h"
#include "engine/nav/navigation_surface.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/distance_fog.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"

namespace cs {

void RegisterEngineComponents(ComponentRegistry& registry) {
  registry.Register<MeshRenderer>();
  registry.Register<Camera>();
  registry.Register<Light>();
  registry.Register<DistanceFog>();
  registry.Register<TrailRenderer>();
  registry.Register<ParticleSystem>();
  registry.Register<NavigationSurface>();
  registry.Register<NavigationAgent>();
  registry.Register<NavigationObstacle>();
  registry.Register<Animator>();
  // The collider shapes are separate component types, so each needs its own call; content names
  // the shape it wants as the type.
  registry.Register<BoxCollider>();
  registry.Register<SphereCollider>();
  registry.Register<CapsuleCollider>();
  registry.Register<MeshCollider>();
  registry.Register<Rigidbody>();
  registry.Register<SoundPlayer>();
  registry.Register<RectTransform>();
  registry.Register<Canvas>();
  registry.Register<CanvasGroup>();
  registry.Register<LayoutGroup>();
  registry.Register<SafeArea>();
  registry.Register<UiImage>();
  registry.Register<Text>();
  registry.Register<Button>();
}

}  // namespace cs
