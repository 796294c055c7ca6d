// Fuzzes the reader of the scene list (scenes.json): the input is the file's text. A list that
// reads is not empty; one that does not says why, naming the file.

#include <string>
#include <vector>

#include "engine/content/scene_manager.h"
#include "fuzz/fuzz_content.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  cs::fuzz::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cs::fuzz::FuzzContent& content = cs::fuzz::FuzzContent::Get();
  content.Write("scenes.json", cs::fuzz::AsText(data, size));
  std::vector<std::string> scenes, errors;
  const bool ok = cs::ReadSceneList(content.dir(), scenes, errors);
  if (ok && scenes.empty()) cs::fuzz::Fail("an empty scene list was accepted");
  if (ok != errors.empty()) cs::fuzz::Fail("the result disagrees with the problems reported");
  for (const std::string& e : errors)
    if (e.find("scenes.json: ") == std::string::npos)
      cs::fuzz::Fail("a problem that names no file: " + e);
  return 0;
}
