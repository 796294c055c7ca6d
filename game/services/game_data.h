#pragma once
// The plain records of the saved game. GameData is kept in the store as one JSON object under
// "DataGame_" by ManagerData; its members keep their names and order, since saves rely on them:
//   {"level":3,"money":12.5,"IsHapic":true,"IsSound":false}

#include <cstdint>

#include "engine/core/field.h"

namespace curveshot {

struct GameData {
  int32_t level = 0;    ///< nothing reads or writes it yet
  float money = 0;      ///< nothing reads or writes it yet
  bool IsHapic = true;  ///< the sliding vibration toggle's saved state
  bool IsSound = true;  ///< the sliding sound toggle's saved state

  void DescribeFields(cs::FieldVisitor& v) {
    Field(v, "level", level);
    Field(v, "money", money);
    Field(v, "IsHapic", IsHapic);
    Field(v, "IsSound", IsSound);
  }
};

/// A character's unlock progress. Nothing creates or uses it yet; it is part of the save format
/// that later content will fill.
struct CharDating {
  bool isUnlock = false;
  float progessUnlock = 0;
  float pointCurrent = 0;
  float pointMax = 0;

  void DescribeFields(cs::FieldVisitor& v) {
    Field(v, "isUnlock", isUnlock);
    Field(v, "progessUnlock", progessUnlock);
    Field(v, "pointCurrent", pointCurrent);
    Field(v, "pointMax", pointMax);
  }
};

}  // namespace curveshot
