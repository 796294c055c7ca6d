/*
 * Loads the saved record into memory when the component is created and writes it back whole as
 * JSON. Loading falls back to defaults and saves them when the stored text is empty or unreadable.
 */
#include "game/services/manager_data.h"

#include <string>

#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "engine/store/record_json.h"
#include "engine/store/store_system.h"

namespace curveshot {
namespace {
constexpr std::string_view kCommands[] = {"SaveData"};
}  // namespace

void ManagerData::DescribeFields(cs::FieldVisitor& v) {
  Singleton::DescribeFields(v);
  Field(v, "_gameData", _gameData);
}

bool ManagerData::OnMessage(std::string_view method) {
  if (method != "SaveData") return false;
  SaveData();
  return true;
}

std::span<const std::string_view> ManagerData::commands() const {
  return kCommands;
}

void ManagerData::OnCreated() {
  Singleton::OnCreated();
  // Runs for a duplicate instance too, because the base step only schedules its object for
  // destruction.
  InitData();
}

void ManagerData::InitData() {
  const cs::KeyValueStore* store = cs::StoreSystem::Of(world());
  // A missing store and a missing key both end as empty text; without a store, the SaveData below
  // returns false and the defaults stay in memory.
  const std::string text = store ? store->GetString(KEY_DATA, "") : std::string();
  ::curveshot::GameData parsed;
  if (text.empty()) {
    _gameData = parsed;
    SaveData();
    return;
  }
  std::string error;
  if (!cs::RecordFromJson(text, parsed, error)) {
    cs::log::Error(
        "ManagerData: the saved record under '{}' cannot be read ({}); starting from "
        "the defaults",
        KEY_DATA, error);
    _gameData = ::curveshot::GameData();
    SaveData();
    return;
  }
  _gameData = parsed;
}

bool ManagerData::SaveData() {
  cs::KeyValueStore* store = cs::StoreSystem::Of(world());
  if (!store) return false;
  return store->SetString(KEY_DATA, cs::RecordToJson(_gameData));
}

}  // namespace curveshot
