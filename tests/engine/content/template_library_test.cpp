/*
 * Writes small JSON content files into a temporary folder, loads them through the real library and
 * scene manager, and checks either the objects that result or the exact problems reported. The
 * template tests go from file to Template to Instantiate, and then compare component fields and
 * references on the live objects. Two of them repeat the work with files parsed ahead on threads,
 * since both ways must give the same objects and the same errors. The scene tests share a fixture
 * with two listed scenes and tell which one is loaded by looking up object names in the world.
 */
#include "engine/content/template_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "content_fixture.h"
#include "engine/content/instantiate.h"
#include "engine/content/scene_manager.h"

namespace cs::test {
namespace {

using ::testing::HasSubstr;

// The base template that most tests nest or load directly. References are paths from the
// template's root: "." is the Enemy itself and "Hand" its child. An object field takes the object,
// while "target" takes the Target component on it. The tests count on these values, above all
// count 2 and hp 3, to tell untouched instances from overridden ones, so changing one means
// updating the checks.
const char* kEnemy = R"({
  "version": 1,
  "root": {
    "name": "Enemy", "tag": "Enemy",
    "components": [{"type": "Holder", "fields": {
      "count": 2, "speed": 3.5, "flag": true, "label": "grunt", "offset": [1, 2, 3],
      "tint": [1, 0, 0, 1], "mood": "ANGRY", "object": "Hand", "target": "Hand",
      "points": [".", "Hand"], "numbers": [4, 5], "flags": [true, false, true], "spawn": "enemy.json", "sound": "hit"}}],
    "children": [{"name": "Hand", "position": [0, 1, 0],
                  "components": [{"type": "Target", "fields": {"hp": 3}}]}]
  }
})";

// Keeps the registry, the library and the error list alive together, because the Template pointer
// that Load returns is used long after the call. Call Load once per instance: a second call would
// register the components again and replace the library the first result came from. Later files go
// through the library member directly.
struct Loaded {
  ComponentRegistry registry;
  std::unique_ptr<TemplateLibrary> library;
  std::vector<std::string> errors;
  /// `prefetchThreads` > 0: the folder's files are parsed ahead on that many threads.
  const Template* Load(const ContentFolder& folder, const std::string& path,
                       int prefetchThreads = 0) {
    RegisterTestComponents(registry);
    library = std::make_unique<TemplateLibrary>(registry, folder.dir());
    // Prefetching has to come before the load to make any difference; with 0 threads it is skipped
    // and the build reads each file when it needs it.
    if (prefetchThreads > 0) library->Prefetch(prefetchThreads);
    return library->Load(path, errors);
  }
};

// One object covers each kind of field the template writes, from plain numbers to arrays and
// references. The reference checks compare with the instance's own objects, so a pointer left
// aimed at the template would fail.
TEST(TemplateLibrary, LoadsFieldsReferencesAndSelfReferences) {
  ContentFolder folder;
  folder.Write("enemy.json", kEnemy);
  Loaded l;
  const Template* t = l.Load(folder, "enemy.json");
  ASSERT_NE(t, nullptr) << ::testing::PrintToString(l.errors);

  World world;
  SceneObject* e = Instantiate(world, *t, nullptr);
  auto* h = e->GetComponent<Holder>();
  ASSERT_NE(h, nullptr);
  SceneObject* hand = e->FindChild("Hand");
  EXPECT_EQ(e->tag(), "Enemy");
  EXPECT_EQ(h->count, 2);
  EXPECT_FLOAT_EQ(h->speed, 3.5f);
  EXPECT_TRUE(h->flag);
  EXPECT_EQ(h->label, "grunt");
  EXPECT_EQ(h->offset, Vec3(1, 2, 3));
  EXPECT_EQ(h->tint, (Color{1, 0, 0, 1}));
  EXPECT_EQ(h->mood, Mood::kAngry);
  EXPECT_EQ(h->object.get(), hand) << "template references land on the instance";
  EXPECT_EQ(h->target.get(), hand->GetComponent<Target>());
  ASSERT_EQ(h->points.size(), 2u);
  // The path "." in a list of points resolves to the root of the new instance.
  EXPECT_EQ(h->points[0].get(), e);
  EXPECT_EQ(h->numbers, (std::vector<int32_t>{4, 5}));
  ASSERT_EQ(h->flags.size(), 3u);
  EXPECT_TRUE(h->flags[0] && !h->flags[1] && h->flags[2]) << "arrays of flags load and copy";
  EXPECT_EQ(h->spawn.resolved, t) << "a template may name itself (a spawner of its own kind)";
  EXPECT_EQ(h->sound.name, "hit");
  EXPECT_EQ(hand->transform().localPosition(), Vec3(0, 1, 0));
  EXPECT_EQ(hand->GetComponent<Target>()->hp, 3);
}

// Override keys are paths inside the nested template, with "." for its root, while the Watcher's
// reference is a path from the level's root and so passes through the placed name: "Boss/Hand".
TEST(TemplateLibrary, NestedTemplatesTakeOverrides) {
  ContentFolder folder;
  folder.Write("enemy.json", kEnemy);
  folder.Write("level.json", R"({"version": 1, "root": {"name": "Level", "children": [
    {"template": "enemy.json", "name": "Boss", "position": [0, 0, 5],
     "overrides": {".": {"components": {"Holder": {"count": 9}}},
                   "Hand": {"active": false, "components": {"Target": {"hp": 30}}}}},
    {"template": "enemy.json"},
    {"name": "Watcher", "components": [{"type": "Holder", "fields": {"object": "Boss/Hand"}}]}
  ]}})");
  // The same level whether its files are read as the build needs them or parsed ahead.
  for (int prefetchThreads : {0, 3}) {
    SCOPED_TRACE(prefetchThreads ? "parsed ahead" : "read when needed");
    Loaded l;
    const Template* t = l.Load(folder, "level.json", prefetchThreads);
    ASSERT_NE(t, nullptr) << ::testing::PrintToString(l.errors);
    World world;
    SceneObject* level = Instantiate(world, *t, nullptr);
    SceneObject* boss = level->FindChild("Boss");
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->transform().localPosition(), Vec3(0, 0, 5));
    EXPECT_EQ(boss->GetComponent<Holder>()->count, 9);
    EXPECT_FALSE(boss->FindChild("Hand")->activeSelf());
    // The enemy's own reference to its Hand must still reach this Boss's Hand after the overrides,
    // so the hp of 30 is also seen through it.
    EXPECT_EQ(boss->FindChild("Hand")->GetComponent<Target>(),
              boss->GetComponent<Holder>()->target.get());
    EXPECT_EQ(boss->GetComponent<Holder>()->target->hp, 30);
    // The second enemy is placed without a name and keeps "Enemy" from its template. Its count of
    // 2 shows that the Boss's 9 was applied to one placement and not to the shared template.
    EXPECT_EQ(level->FindChild("Enemy")->GetComponent<Holder>()->count, 2) << "others untouched";
    EXPECT_EQ(level->FindChild("Watcher")->GetComponent<Holder>()->object.get(),
              boss->FindChild("Hand"));
  }
}

// Additions go on the nested root and, through an override, on its child. The enemy has a Holder
// only on its root and a Target only on its Hand, so a Target on the Boss or a Holder on the Hand
// can only come from the additions.
TEST(TemplateLibrary, NestedTemplatesTakeAddedComponents) {
  ContentFolder folder;
  folder.Write("enemy.json", kEnemy);
  folder.Write("level.json", R"({"version": 1, "root": {"name": "Level", "children": [
    {"template": "enemy.json", "name": "Boss",
     "addComponents": [{"type": "Target", "fields": {"hp": 7}}],
     "overrides": {"Hand": {"addComponents": [
       {"type": "Holder", "enabled": false, "fields": {"object": "Boss", "target": "Boss/Hand"}}]}}}
  ]}})");
  Loaded l;
  const Template* t = l.Load(folder, "level.json");
  ASSERT_NE(t, nullptr) << ::testing::PrintToString(l.errors);
  World world;
  SceneObject* level = Instantiate(world, *t, nullptr);
  SceneObject* boss = level->FindChild("Boss");
  ASSERT_NE(boss, nullptr);
  ASSERT_NE(boss->GetComponent<Target>(), nullptr);
  EXPECT_EQ(boss->GetComponent<Target>()->hp, 7);
  EXPECT_EQ(boss->GetComponent<Holder>()->count, 2) << "the template's own component stays first";
  SceneObject* hand = boss->FindChild("Hand");
  auto* added = hand->GetComponent<Holder>();
  ASSERT_NE(added, nullptr);
  EXPECT_FALSE(added->enabled());
  EXPECT_EQ(added->object.get(), boss) << "references are paths from the placing file's root";
  EXPECT_EQ(added->target.get(), hand->GetComponent<Target>());
  // The added Holder refers to the Target already on the Hand, whose hp stays 3; the added Target
  // with hp 7 sits on the Boss.
  EXPECT_EQ(hand->GetComponent<Target>()->hp, 3);

  // A second file nesting the same enemy gets none of the additions.
  folder.Write("plain.json",
               R"({"version": 1, "root": {"children": [{"template": "enemy.json"}]}})");
  // This uses the same library that has just built level.json, so an addition that had leaked into
  // its enemy.json would show up here. A new library would hide that.
  const Template* plain = l.library->Load("plain.json", l.errors);
  ASSERT_NE(plain, nullptr) << ::testing::PrintToString(l.errors);
  SceneObject* other = Instantiate(world, *plain, nullptr)->FindChild("Enemy");
  EXPECT_EQ(other->GetComponent<Target>(), nullptr);
  EXPECT_EQ(other->FindChild("Hand")->GetComponent<Holder>(), nullptr);

  // Problems inside an addition are reported where they are written; a plain node has no
  // "addComponents" (its "components" already adds).
  folder.Write("broken.json", R"({"version": 1, "root": {"children": [
    {"template": "enemy.json", "overrides": {"Hand": {"addComponents": [{"type": "Laser"}]}}},
    {"addComponents": []}]}})");
  // A fresh list, so that the match below sees just the two problems of this file, in order. Both
  // are expected from one load: the first does not stop the search for the second.
  std::vector<std::string> errors;
  EXPECT_EQ(l.library->Load("broken.json", errors), nullptr);
  EXPECT_THAT(errors, ::testing::ElementsAre(
                          HasSubstr("broken.json: /root/children/0/overrides/Hand/addComponents/0/"
                                    "type: unknown component type 'Laser'"),
                          HasSubstr("broken.json: /root/children/1/addComponents: unknown key "
                                    "'addComponents'")));
}

// Each case is a broken file and the messages it must give, in order. Problems in a nested file
// come before the line of the file that nests it: in the cycle case bad.json nests loop.json,
// which nests bad.json again, and the errors run from the innermost outwards.
TEST(TemplateLibrary, ReportsEveryProblemWithFileAndPointer) {
  struct Case {
    const char* name;
    std::string text;  // written as bad.json
    std::vector<std::string> expected;
  };
  // Leaves the outer object open, which is why each text built on it ends with one more closing
  // brace than its root needs.
  const std::string head = R"({"version": 1, "root": )";
  // The expected texts are matched as substrings, so the JSON case can stop before the parser's
  // own wording. In the last case "position" stands first in the text but is reported after the
  // components. The unsigned case uses 2^64 - 1, which would become -1 if cut down to 32 bits.
  const std::vector<Case> cases = {
      {"unknown component type",
       head + R"({"components": [{"type": "Laser"}]}})",
       {"bad.json: /root/components/0/type: unknown component type 'Laser'"}},
      {"unknown field",
       head + R"({"components": [{"type": "Target", "fields": {"hq": 1}}]}})",
       {"bad.json: /root/components/0/fields/hq: unknown field 'hq'"}},
      {"wrong type",
       head + R"({"components": [{"type": "Target", "fields": {"hp": "ten"}}]}})",
       {"bad.json: /root/components/0/fields/hp: expected a whole number, got string"}},
      {"bad enum",
       head + R"({"components": [{"type": "Holder", "fields": {"mood": "SAD"}}]}})",
       {"bad.json: /root/components/0/fields/mood: unknown value 'SAD' (one of: CALM, ANGRY)"}},
      {"dangling reference",
       head + R"({"components": [{"type": "Holder", "fields": {"object": "Nope"}}]}})",
       {"bad.json: /root/components/0/fields/object: dangling reference 'Nope': no such object"}},
      {"reference to an object without the component",
       head + R"({"components": [{"type": "Holder", "fields": {"target": "."}}]}})",
       {"bad.json: /root/components/0/fields/target: object '.' has no Target"}},
      {"missing nested template",
       head + R"({"children": [{"template": "gone.json"}]}})",
       {"gone.json: /: cannot read: No such file or directory",
        "bad.json: /root/children/0/template: nested template 'gone.json' did not load"}},
      {"cycle of nested templates",
       head + R"({"children": [{"template": "loop.json"}]}})",
       {"loop.json: /root/children/0/template: cycle of nested templates: bad.json -> "
        "loop.json -> bad.json",
        "loop.json: /root/children/0/template: nested template 'bad.json' did not load",
        "bad.json: /root/children/0/template: nested template 'loop.json' did not load"}},
      {"not JSON", "{\"version\": 1, \"root\": {", {"bad.json: /: not valid JSON: "}},
      {"no version", R"({"root": {}})", {"bad.json: /version: expected \"version\": 1"}},
      {"a float beyond the float range",
       head + R"({"components": [{"type": "Holder", "fields": {"speed": 1e300}}]}})",
       {"bad.json: /root/components/0/fields/speed: number out of the range of a float"}},
      {"an unsigned number that would wrap",
       head + R"({"components": [{"type": "Target", "fields": {"hp": 18446744073709551615}}]}})",
       {"bad.json: /root/components/0/fields/hp: number out of the 32-bit range"}},
      {"typo in a node key",
       head + R"({"chilren": []}})",
       {"bad.json: /root/chilren: unknown key 'chilren'"}},
      {"several problems at once",
       head + R"({"position": [1, 2], "components": [{"type": "Laser"},
                  {"type": "Target", "fields": {"hp": 1.5}}]}})",
       {"bad.json: /root/components/0/type: unknown component type 'Laser'",
        "bad.json: /root/components/1/fields/hp: expected a whole number, got number",
        "bad.json: /root/position: expected [x, y, z]"}},
  };
  // Parsed ahead or not, a file is reported the same way (one that does not parse is read
  // again by the build, which says why).
  for (int prefetchThreads : {0, 2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(prefetchThreads ? "parsed ahead" : "read when needed");
      ContentFolder folder;
      folder.Write("bad.json", c.text);
      // Written for every case, though only the cycle case nests it.
      folder.Write("loop.json",
                   R"({"version": 1, "root": {"children": [{"template": "bad.json"}]}})");
      Loaded l;
      EXPECT_EQ(l.Load(folder, "bad.json", prefetchThreads), nullptr) << c.name;
      // The count must match exactly, so an extra message fails too. It is an ASSERT because the
      // loop below indexes the errors by the expected count; a mismatch ends the whole test, with
      // the remaining cases not run.
      ASSERT_EQ(l.errors.size(), c.expected.size())
          << c.name << ": " << ::testing::PrintToString(l.errors);
      for (size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_THAT(l.errors[i], HasSubstr(c.expected[i])) << c.name;
    }
  }
}

// The folder is empty, so the message matters: the path must be refused for leaving the folder,
// not reported as a file that cannot be read.
TEST(TemplateLibrary, RefusesPathsOutsideTheContentFolder) {
  ContentFolder folder;
  Loaded l;
  EXPECT_EQ(l.Load(folder, "../../etc/passwd"), nullptr);
  ASSERT_EQ(l.errors.size(), 1u);
  EXPECT_THAT(l.errors[0], HasSubstr("must stay inside the content folder"));
}

// ---- Scenes ---------------------------------------------------------------------------------

const char* kSceneList = R"({"version": 1, "scenes": ["a.json", "b.json"]})";
// The Manager refers to the Camera, a top-level neighbour listed after it, so references can only
// be resolved once the scene's objects are all known.
const char* kSceneA = R"({"version": 1, "objects": [
  {"name": "Manager", "components": [{"type": "Holder", "fields": {"object": "Camera"}}]},
  {"name": "Camera"}]})";
const char* kSceneB = R"({"version": 1, "objects": [{"name": "Menu"}]})";

// The order in the constructor matters: the files must exist before the scene list is read, and
// the library before the manager, which is handed a reference to it. The world owns the manager
// and is declared after the library, so it is destroyed first. The list order sets the indices: 0
// is a.json and 1 is b.json.
struct Scenes {
  ContentFolder folder;
  ComponentRegistry registry;
  std::unique_ptr<TemplateLibrary> library;
  World world;
  SceneManager* manager = nullptr;
  Scenes() {
    folder.Write("scenes.json", kSceneList);
    folder.Write("a.json", kSceneA);
    folder.Write("b.json", kSceneB);
    RegisterTestComponents(registry);
    library = std::make_unique<TemplateLibrary>(registry, folder.dir());
    std::vector<std::string> list, errors;
    EXPECT_TRUE(ReadSceneList(folder.dir(), list, errors));
    manager = &world.AddSystem(std::make_unique<SceneManager>(*library, list));
  }
};

// Goes from scene 0 to scene 1 and then to an index past the two-entry list. The Keeper is made by
// hand between the loads, so it belongs to neither scene file.
TEST(SceneManager, LoadsByIndexKeepingPersistentObjects) {
  Scenes s;
  std::vector<std::string> errors;
  ASSERT_TRUE(s.manager->LoadScene(s.world, 0, errors)) << ::testing::PrintToString(errors);
  SceneObject* manager = s.world.Find("Manager");
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetComponent<Holder>()->object.get(), s.world.Find("Camera"))
      << "references between top-level objects point inside the loaded scene";
  EXPECT_TRUE(manager->GetComponent<Holder>()->objectSetWhenCreated);
  s.world.CreateObject("Keeper")->SetPersistent(true);

  ASSERT_TRUE(s.manager->LoadScene(s.world, 1, errors));
  EXPECT_EQ(s.world.Find("Manager"), nullptr);
  EXPECT_NE(s.world.Find("Menu"), nullptr);
  EXPECT_NE(s.world.Find("Keeper"), nullptr) << "persistent objects survive scene loads";
  EXPECT_EQ(s.manager->currentScene(), 1);
  EXPECT_FALSE(s.manager->LoadScene(s.world, 5, errors));
  EXPECT_NE(s.world.Find("Menu"), nullptr) << "a failed load keeps the scene on screen";
}

// Scene 1 is loaded at once first, so there is an old scene to keep. The asynchronous load then
// advances only as the world runs frames.
TEST(SceneManager, AsyncLoadReportsProgressOverLaterFrames) {
  Scenes s;
  std::vector<std::string> errors;
  ASSERT_TRUE(s.manager->LoadScene(s.world, 1, errors));
  const SceneLoad& load = s.manager->LoadSceneAsync(0);
  float last = load.progress();
  int frames = 0;
  // The limit of 10 frames makes a load that never finishes fail the check below instead of
  // hanging the test.
  while (!load.isDone() && frames < 10) {
    // Checked before the frame runs, because the last frame of the loop is the one that swaps the
    // scenes.
    EXPECT_NE(s.world.Find("Menu"), nullptr) << "the old scene stays until the swap";
    s.world.RunFrame(1.0f / 60);
    EXPECT_GE(load.progress(), last);
    last = load.progress();
    ++frames;
  }
  EXPECT_TRUE(load.isDone());
  EXPECT_FALSE(load.failed());
  EXPECT_GT(frames, 1) << "spread over several frames";
  EXPECT_EQ(load.progress(), 1.0f);
  EXPECT_EQ(s.world.Find("Menu"), nullptr);
  EXPECT_NE(s.world.Find("Manager"), nullptr);
  // No object of this name may be left behind in the world once the load is done.
  EXPECT_EQ(s.world.Find("Loading scene"), nullptr);
}

}  // namespace
}  // namespace cs::test
