// Fuzzes the reading of the saved record (GameData, the "DataGame_" text of the store): the
// input is the stored text. A text that reads must write back to a text that reads to the same
// record and writes the same text again; one that does not must leave the record exactly as it
// was.

#include <string>

#include "engine/store/record_json.h"
#include "fuzz/fuzz_content.h"
#include "game/services/game_data.h"

namespace {

bool Same(const curveshot::GameData& a, const curveshot::GameData& b) {
  // By value: a save may write -0 (a number that underflowed) as 0, which is the same money.
  // JSON has no NaN, so == is exact for everything a text can hold.
  return a.level == b.level && a.money == b.money && a.IsHapic == b.IsHapic &&
         a.IsSound == b.IsSound;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  cs::fuzz::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Not the defaults, so that members the text lacks are seen to keep their values.
  const curveshot::GameData before{7, 2.5f, false, true};
  curveshot::GameData record = before;
  std::string error;
  if (!cs::RecordFromJson(cs::fuzz::AsText(data, size), record, error)) {
    if (error.empty()) cs::fuzz::Fail("a failed read gave no message");
    if (!Same(record, before)) cs::fuzz::Fail("a failed read changed the record");
    return 0;
  }
  const std::string written = cs::RecordToJson(record);
  curveshot::GameData reread;
  if (!cs::RecordFromJson(written, reread, error))
    cs::fuzz::Fail("the record's own text does not read back: " + written + ": " + error);
  if (!Same(reread, record)) cs::fuzz::Fail("the record changed on a round trip: " + written);
  if (cs::RecordToJson(reread) != written)
    cs::fuzz::Fail("the record's text changed on a second round trip: " + written);
  return 0;
}
