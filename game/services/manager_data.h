#pragma once
// ManagerData: keeps the saved record (GameData) in the store as JSON text under "DataGame_".
//
// - Creation: the singleton step, then InitData(). Nothing is saved on destruction.
// - InitData(): an empty or missing text is a first run: the defaults are written at once. A
//   text that is not a GameData object (bad JSON, not an object, a member of the wrong type)
//   also starts from the defaults and rewrites them, with one error line naming the key, so a
//   damaged save costs the two toggle flags and never the game. Members missing from the text
//   take their defaults; members the record does not know are ignored (a newer build's save).
// - SaveData(): one committed write of the whole record. Also a command of the inspector.
// - Without a store (tests, tools) the record lives in memory only.

#include <span>
#include <string_view>

#include "game/services/game_data.h"
#include "game/services/singleton.h"

namespace curveshot {

class ManagerData : public Singleton<ManagerData> {
 public:
  CS_COMPONENT(ManagerData)

  static constexpr std::string_view KEY_DATA = "DataGame_";

  /// The record in memory; replaced on creation from the store.
  ::curveshot::GameData _gameData;

  ::curveshot::GameData& GameData() { return _gameData; }
  void SetGameData(const ::curveshot::GameData& data) { _gameData = data; }

  void DescribeFields(cs::FieldVisitor& v) override;
  bool OnMessage(std::string_view method) override;
  std::span<const std::string_view> commands() const override;

  /// Reads the record from the store (see above).
  void InitData();
  /// Writes the record under KEY_DATA. False when the store refused the write (logged).
  bool SaveData();

 protected:
  void OnCreated() override;
};

}  // namespace curveshot
