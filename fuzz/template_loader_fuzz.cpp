// Fuzzes the template and scene loader: the input is the text of one template or scene file,
// loaded beside the shipped content (so it may nest real templates) with every component type
// of the game registered. A loaded file is then copied as the game copies it, with references
// re-pointed at the copy.
//
// Besides crashes, it holds the loader to its word: a file that does not load says why, each
// problem names the file and a JSON pointer, and a file that loads reports nothing.

#include <string>
#include <vector>

#include "engine/content/instantiate.h"
#include "engine/content/template_library.h"
#include "engine/core/world.h"
#include "fuzz/fuzz_content.h"

namespace {

constexpr const char* kInput = "fuzz_input.json";

void CheckProblems(const std::vector<std::string>& errors) {
  for (const std::string& e : errors)
    if (e.find(": /") == std::string::npos)
      cs::fuzz::Fail("a problem without a JSON pointer: " + e);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  cs::fuzz::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cs::fuzz::FuzzContent& content = cs::fuzz::FuzzContent::Get();
  content.Write(kInput, cs::fuzz::AsText(data, size));
  // A fresh library each run: its cache would otherwise carry one input's templates into the
  // next, and a crash would not reproduce from its input alone.
  cs::TemplateLibrary library(content.registry(), content.dir());
  std::vector<std::string> errors;
  const cs::Template* loaded = library.Load(kInput, errors);
  CheckProblems(errors);
  if (!loaded) {
    if (errors.empty()) cs::fuzz::Fail("the file did not load and no problem was reported");
    return 0;
  }
  if (!errors.empty()) cs::fuzz::Fail("the file loaded but problems were reported: " + errors[0]);
  // The copy is made under an inactive holder, as a scene is staged: no hook runs, but every
  // field and reference is copied and remapped.
  cs::World world;
  cs::SceneObject* holder = world.CreateObject("Staging");
  holder->SetActive(false);
  cs::Instantiate(world, loaded->holder(), holder);
  world.DestroyAll();
  return 0;
}
