// A stage authored as a template file: the navigation components load by their type and field
// names, and each instantiated copy builds its own mesh and runs its own agents.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/builtin_components.h"
#include "engine/content/instantiate.h"
#include "engine/content/template_library.h"
#include "engine/core/component_registry.h"
#include "nav_rig.h"

namespace cs::test {
namespace {

// Writes the stage below to a temporary folder, loads it once as a template and instantiates it
// twice, 30 m apart. Each copy is moved into place before the first frame, because buildOnStart
// builds its mesh in that frame from where the floor then stands. After that both enemies walk
// past their walls at the same time.
constexpr const char* kStage = R"({"version": 1, "root": {"name": "Stage", "children": [
  {"name": "Floor", "scale": [1.2, 1, 3], "components": [
    {"type": "MeshRenderer", "fields": {"mesh": "plane"}},
    {"type": "NavigationSurface", "fields": {"agentRadius": 0.4, "cellSize": 0.25,
                                             "buildOnStart": true}}]},
  {"name": "Wall", "position": [-1.5, 1, 0], "scale": [9, 2, 1], "components": [
    {"type": "MeshRenderer", "fields": {"mesh": "box"}},
    {"type": "NavigationObstacle"}]},
  {"name": "Enemy", "position": [-3, 0, -8], "components": [
    {"type": "NavigationAgent", "fields": {"speed": 2, "stoppingDistance": 0.5}}]}]}})";

TEST(NavigationContent, EachCopyOfAStageTemplateWalksItsOwnFloor) {
  std::string dir = (std::filesystem::temp_directory_path() / "curveshot-nav-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before Load reads it.
  std::ofstream(dir + "/stage.json") << kStage;
  ComponentRegistry registry;
  RegisterEngineComponents(registry);
  TemplateLibrary library(registry, dir);
  std::vector<std::string> errors;
  const Template* stage = library.Load("stage.json", errors);
  // Removed before the check on errors, so a failed load leaves no folder behind.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(errors.empty()) << errors.front();

  NavRig rig;
  std::vector<NavigationAgent*> enemies;
  for (float x : {0.0f, 30.0f}) {
    SceneObject* copy = Instantiate(rig.world, *stage);
    copy->transform().SetPosition({x, 0, 0});
    auto* surface = copy->Find("Floor")->GetComponent<NavigationSurface>();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->agentRadius, 0.4f);
    enemies.push_back(copy->Find("Enemy")->GetComponent<NavigationAgent>());
    EXPECT_EQ(enemies.back()->stoppingDistance, 0.5f);
  }
  rig.Frames(1);  // the surfaces build on their first frame
  for (size_t i = 0; i < enemies.size(); ++i) {
    ASSERT_NE(enemies[i]->surface(), nullptr);
    // Comparing the objects themselves shows that each enemy joined the floor under its own parent
    // and not the other copy's.
    EXPECT_EQ(&enemies[i]->surface()->object(), enemies[i]->object().parent()->Find("Floor"));
    // The same goal in each stage, shifted with the copy: x is -3 for the first and 27 for the
    // second.
    enemies[i]->SetDestination({30.0f * static_cast<float>(i) - 3, 0, 8});
  }
  EXPECT_GT(rig.RunUntil([&] { return enemies[0]->arrived() && enemies[1]->arrived(); }, 1200), 0);
}

}  // namespace
}  // namespace cs::test
