// The saved record under "DataGame_": written on the first run, read back, and a damaged one
// replaced by the defaults rather than losing the game.
#include "game/services/manager_data.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/store/store_system.h"
#include "game/fx/sound_manager.h"
#include "game/services/saved_keys.h"
#include "tests/engine/temp_folder.h"

namespace curveshot::test {
namespace {

// Runs ManagerData against a key-value store in a temporary folder and compares the exact JSON
// text the store holds. A DataRig may first seed that folder as an earlier run would, and Create
// then makes the component, which reads its record, or writes the defaults, as it is added. The
// text below is the expected first-run record, so a changed member order, number format or default
// value shows up as a plain string mismatch.
constexpr const char* kDefaults = R"({"level":0,"money":0.0,"IsHapic":true,"IsSound":true})";

// A world with the store of `dir`, where `stored` (unless null) was saved under "DataGame_" by
// an earlier run.
struct DataRig {
  explicit DataRig(const std::string& dir, const char* stored = nullptr) {
    // The result of this Open is a temporary that is destroyed at the end of the statement, before
    // the next line opens the folder again. The component therefore reads text that went through
    // the disk, as after a restart.
    if (stored) cs::KeyValueStore::Open(dir).store->SetString(saved_keys::kDataGame, stored);
    world.AddSystem(std::make_unique<cs::StoreSystem>(cs::KeyValueStore::Open(dir).store));
  }
  // The new object is active, so the creation step runs inside AddComponent and the store can be
  // checked as soon as this returns.
  ManagerData& Create() { return *world.CreateObject("ManagerData")->AddComponent<ManagerData>(); }
  std::string Stored() { return Store().GetString(saved_keys::kDataGame, "<missing>"); }
  cs::KeyValueStore& Store() { return *cs::StoreSystem::Of(world); }
  cs::World world;
};

TEST(ManagerData, AFirstRunWritesTheDefaultRecordAtOnce) {
  // Declared before the rig so that it is destroyed after the world, which holds the store open in
  // this folder.
  cs::test::TempFolder dir;
  DataRig rig(dir.dir());
  ManagerData& data = rig.Create();
  EXPECT_EQ(rig.Stored(), kDefaults);
  EXPECT_EQ(data.GameData().level, 0);
  EXPECT_TRUE(data.GameData().IsHapic);
  EXPECT_TRUE(data.GameData().IsSound);
}

TEST(ManagerData, AStoredRecordIsReadAndWrittenBackInTheSameShape) {
  cs::test::TempFolder dir;
  // 12.5 has an exact binary form, so it can come back as the same text after passing through a
  // float.
  const char* saved = R"({"level":3,"money":12.5,"IsHapic":true,"IsSound":false})";
  DataRig rig(dir.dir(), saved);
  ManagerData& data = rig.Create();
  EXPECT_EQ(data.GameData().level, 3);
  EXPECT_FLOAT_EQ(data.GameData().money, 12.5f);
  EXPECT_FALSE(data.GameData().IsSound);
  EXPECT_EQ(rig.Stored(), saved) << "reading does not rewrite";
  data.SaveData();
  EXPECT_EQ(rig.Stored(), saved) << "members in order, no wrapper, no version";
}

TEST(ManagerData, StoredTextsThatAreNotARecordStartFromTheDefaults) {
  // The brackets balance, 5000 opened and 5000 closed, so the text is wrong only in its depth and
  // in the type of "level". The string must outlive `cases`, which keeps just its c_str() pointer.
  const std::string deep = "{\"level\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
  struct Case {
    const char* stored;
    bool error;            // one error line naming the key
    const char* expected;  // what the store holds afterwards
  };
  // Rejected text is replaced as a whole by kDefaults; accepted text stays as it was, even with
  // members missing, because reading does not write. The numeric cases are valid JSON but out of
  // range: 1e999 is beyond the largest double, and 99999999999 is above 2147483647, the 32-bit
  // maximum.
  const Case cases[] = {
      {"", false, kDefaults},  // a first run, not an error
      {"{", true, kDefaults},
      {"null", true, kDefaults},
      {"[]", true, kDefaults},
      {"42", true, kDefaults},
      {R"({"level":"three"})", true, kDefaults},
      {R"({"IsSound":1})", true, kDefaults},
      {R"({"money":1e999})", true, kDefaults},
      {R"({"level":99999999999})", true, kDefaults},
      {deep.c_str(), true, kDefaults},  // deep enough to overflow a recursive reader
      // Missing members take their defaults; unknown ones are a newer build's and are skipped.
      {R"({"IsSound":false})", false, R"({"IsSound":false})"},
      {R"({"level":2,"gems":5,"IsHapic":false})", false, R"({"level":2,"gems":5,"IsHapic":false})"},
  };
  for (const Case& c : cases) {
    cs::test::TempFolder dir;
    DataRig rig(dir.dir(), c.stored);
    // Capturing starts after the rig is built, so the count covers what creating the component
    // logs and not what opening the store logs.
    cs::LogCapture log;
    rig.Create();
    int errors = 0;
    for (const cs::LogLine& line : log.lines())
      if (line.level == cs::LogLevel::kError) ++errors;
    EXPECT_EQ(errors, c.error ? 1 : 0) << c.stored;
    if (c.error) {
      EXPECT_TRUE(log.Contains(cs::LogLevel::kError, "'DataGame_'")) << c.stored;
    }
    EXPECT_EQ(rig.Stored(), c.expected) << c.stored;
  }
}

TEST(ManagerData, MissingMembersTakeTheirDefaults) {
  cs::test::TempFolder dir;
  // The unknown member holds an array, so skipping it means stepping over a nested value and not
  // just one token.
  DataRig rig(dir.dir(), R"({"IsSound":false,"unknown":[1,2]})");
  ManagerData& data = rig.Create();
  EXPECT_FALSE(data.GameData().IsSound);
  EXPECT_TRUE(data.GameData().IsHapic);
  EXPECT_EQ(data.GameData().level, 0);
}

TEST(ManagerData, ASettingsFlagIsSavedAtOnceAndLeavesTheRealSwitchAlone) {
  cs::test::TempFolder dir;
  DataRig rig(dir.dir());
  ManagerData& data = rig.Create();
  // This static is shared by the whole test process, so it is set here instead of relying on what
  // an earlier test left behind.
  SoundManager::AllowSound = true;
  data.GameData().IsSound = !data.GameData().IsSound;  // what the sliding toggle does
  ASSERT_TRUE(data.SaveData());
  EXPECT_EQ(rig.Stored(), R"({"level":0,"money":0.0,"IsHapic":true,"IsSound":false})");
  EXPECT_TRUE(SoundManager::AllowSound) << "sound still plays";
  // -1 is the fallback for an absent key, so getting it back shows that saving the record wrote no
  // switch value under kSound.
  EXPECT_EQ(rig.Store().GetInt(saved_keys::kSound, -1), -1) << "the real switch's key is untouched";
  EXPECT_TRUE(data.OnMessage("SaveData")) << "also a command of the inspector";
}

TEST(ManagerData, WithoutAStoreTheRecordLivesInMemory) {
  cs::World world;
  // No StoreSystem was added to this world, so creation has to manage without one and SaveData
  // reports false.
  ManagerData& data = *world.CreateObject("ManagerData")->AddComponent<ManagerData>();
  EXPECT_TRUE(data.GameData().IsSound);
  EXPECT_FALSE(data.SaveData());
}

TEST(SavedKeys, ASavedToggleKeyIsThePrefixAndTheObjectNameAndReadsOnWhenMissing) {
  EXPECT_EQ(saved_keys::DataToogleKey("Music"), "DataToogleMusic");
  EXPECT_EQ(saved_keys::DataToogleKey(""), "DataToogle");
  cs::test::TempFolder dir;
  cs::StoreResult store = cs::KeyValueStore::Open(dir.dir());
  EXPECT_EQ(store.store->GetInt(saved_keys::DataToogleKey("Vibrate"), 1), 1);
}

}  // namespace
}  // namespace curveshot::test
