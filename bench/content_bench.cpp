// Content costs: parsing a level-sized template, and instantiating it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "alloc_counter.h"
#include "engine/content/instantiate.h"
#include "engine/content/template_library.h"
#include "engine/core/component_registry.h"
#include "engine/core/world.h"

namespace cs {
namespace {

// Writes a synthetic level to a temporary file and times two costs apart: loading it through a
// TemplateLibrary, and building its objects in a World. The two component types exist for their
// mix of field kinds, which the JSON builder fills in by name. Each benchmark makes its own
// Content first, since that writes the file and registers both types before a library loads from
// them.
class Stats : public Component {
 public:
  CS_COMPONENT(Stats)
  int32_t hp = 1;
  float speed = 3;
  Vec3 home{0};
  Ref<SceneObject> partner;
  // These names are the keys LevelJson writes under "fields", so rename them in both places.
  void DescribeFields(FieldVisitor& v) override {
    Field(v, "hp", hp);
    Field(v, "speed", speed);
    Field(v, "home", home);
    Field(v, "partner", partner);
  }
};

class Tagger : public Component {
 public:
  CS_COMPONENT(Tagger)
  std::string label = "x";
  std::vector<int32_t> marks;
  void DescribeFields(FieldVisitor& v) override {
    Field(v, "label", label);
    Field(v, "marks", marks);
  }
};

// A level of 300 objects (the root, 6 stages, 293 props), each object
// with two components, half of them referencing a neighbour.
std::string LevelJson() {
  nlohmann::json stages = nlohmann::json::array();
  // Starts at 1 for the root, which is assembled last.
  int made = 1;
  for (int s = 0; s < 6; ++s) {
    nlohmann::json props = nlohmann::json::array();
    // The last stage has one prop fewer so the total comes out even: 5 * 49 + 48 = 293 props, plus
    // 6 stages and the root, is 300.
    for (int p = 0; p < (s == 5 ? 48 : 49); ++p, ++made) {
      nlohmann::json fields = {{"hp", p}, {"speed", 2.5}, {"home", {p, 0, s}}};
      // Prop 0 has no predecessor and keeps a null partner. The path starts below the root: prop 3
      // of stage 2 names "Stage 2/Prop 2".
      if (p > 0)
        fields["partner"] = "Stage " + std::to_string(s) + "/Prop " + std::to_string(p - 1);
      props.push_back(
          {{"name", "Prop " + std::to_string(p)},
           {"position", {p * 0.5, 0, s * 10}},
           {"components",
            {{{"type", "Stats"}, {"fields", fields}},
             {{"type", "Tagger"}, {"fields", {{"label", "prop"}, {"marks", {1, 2}}}}}}}});
    }
    ++made;
    stages.push_back({{"name", "Stage " + std::to_string(s)},
                      {"components", {{{"type", "Stats"}}, {{"type", "Tagger"}}}},
                      {"children", props}});
  }
  // Tops the level up if the counts above are lowered; at present made is already 300 and this
  // adds nothing.
  while (made < 300) {
    stages.push_back({{"name", "Extra " + std::to_string(made++)},
                      {"components", {{{"type", "Stats"}}, {{"type", "Tagger"}}}}});
  }
  nlohmann::json doc = {{"version", 1},
                        {"root",
                         {{"name", "Level"},
                          {"components", {{{"type", "Stats"}}, {{"type", "Tagger"}}}},
                          {"children", stages}}}};
  return doc.dump(1);
}

struct Content {
  std::filesystem::path dir;
  ComponentRegistry registry;
  Content() {
    // The process id keeps simultaneous runs out of each other's directory, which the destructor
    // deletes whole.
    dir = std::filesystem::temp_directory_path() / ("curveshot-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // size is read or it is loaded.
    std::ofstream(dir / "level.json") << LevelJson();
    registry.Register<Stats>();
    registry.Register<Tagger>();
  }
  ~Content() { std::filesystem::remove_all(dir); }
};

void BM_LoadLevelTemplate(benchmark::State& state) {
  Content c;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(c.dir / "level.json"));
  for (auto _ : state) {
    // A new library per pass, so no template held from an earlier pass can answer the Load; its
    // construction is timed too.
    TemplateLibrary library(c.registry, c.dir.string());
    std::vector<std::string> errors;
    benchmark::DoNotOptimize(library.Load("level.json", errors));
    if (!errors.empty()) state.SkipWithError(errors.front().c_str());
  }
}
BENCHMARK(BM_LoadLevelTemplate)->Unit(benchmark::kMillisecond);

void BM_InstantiateLevel(benchmark::State& state) {
  Content c;
  TemplateLibrary library(c.registry, c.dir.string());
  std::vector<std::string> errors;
  const Template* level = library.Load("level.json", errors);
  if (!level) {
    state.SkipWithError("level did not load");
    return;
  }
  World world;
  for (auto _ : state) {
    SceneObject* copy = Instantiate(world, *level, nullptr);
    // Teardown is left out of the timing, yet done every pass so that copies do not pile up in the
    // world.
    state.PauseTiming();
    world.DestroyNow(copy);
    state.ResumeTiming();
  }
  // Fixed figures that follow LevelJson: 300 objects with two components each.
  state.counters["objects"] = 300;
  state.counters["components"] = 600;
}
BENCHMARK(BM_InstantiateLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cs
