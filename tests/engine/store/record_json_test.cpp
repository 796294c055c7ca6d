/*
 * Checks the conversion of plain structs to JSON text and back. A struct lists its fields once in
 * DescribeFields, and that one list serves both RecordToJson and RecordFromJson. Progress and
 * Played supply a record with many field kinds and values unlike the defaults, so a field dropped
 * in either direction makes the comparison fail. The remaining tests fix the written shape and the
 * rules for reading: absent fields keep what the record held, unknown keys are skipped, and a
 * failed read leaves the record as it was.
 */
#include "engine/store/record_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"

namespace cs {

// Declared outside the unnamed namespace together with its EnumTraits, because a template of
// namespace cs cannot be specialized from inside a namespace nested in it.
enum class Medal : int32_t { kNone, kBronze, kGold };

template <>
struct EnumTraits<Medal> {
  // The numbers must match the enumerators, since the JSON holds the name: kGold is 2 and is
  // written as "gold". The order here is also the order of the names listed in the error for an
  // unknown value.
  static constexpr EnumEntry kEntries[] = {{"none", 0}, {"bronze", 1}, {"gold", 2}};
};

namespace {

struct Progress {
  int32_t level = 1;
  bool tutorialDone = false;
  float volume = 0.8f;
  std::string name = "player";
  Vec2 touch{0, 0};
  Vec3 aim{0, 1, 0};
  Vec4 extra{0, 0, 0, 0};
  Color tint;
  Quat turn{1, 0, 0, 0};
  Medal medal = Medal::kNone;
  std::vector<int32_t> shots;
  std::vector<Medal> medals;
  std::vector<Vec3> path;
  std::vector<std::string> names;

  // The strings are the keys in the JSON. Renaming one makes older text lose that field without an
  // error, as an unknown key is ignored and a missing one keeps its default. A new member must be
  // added here too, or it is neither written nor read.
  void DescribeFields(FieldVisitor& v) {
    Field(v, "level", level);
    Field(v, "tutorialDone", tutorialDone);
    Field(v, "volume", volume);
    Field(v, "name", name);
    Field(v, "touch", touch);
    Field(v, "aim", aim);
    Field(v, "extra", extra);
    Field(v, "tint", tint);
    Field(v, "turn", turn);
    Field(v, "medal", medal);
    Field(v, "shots", shots);
    Field(v, "medals", medals);
    Field(v, "path", path);
    Field(v, "names", names);
  }
  // Compares member by member, floats included, with no tolerance, so the round trip has to be
  // exact.
  bool operator==(const Progress&) const = default;
};

Progress Played() {
  Progress p;
  // The lowest int32_t, written as a subtraction because 2147483648 does not fit an int, so its
  // negation would have a wider type.
  p.level = -2147483647 - 1;
  p.tutorialDone = true;
  // 0.1f has no exact binary form, so it survives only if enough digits are written to get the
  // same float back.
  p.volume = 0.1f;
  p.name = "Ada \"the\" Thrower 🎯";
  p.touch = {0.25f, 1e-7f};
  p.aim = {-1.5f, 2, 3.3f};
  p.extra = {1, 2, 3, 4};
  p.tint = {0.1f, 0.2f, 0.3f, 0.5f};
  p.turn = Quat(0.5f, 0.5f, -0.5f, 0.5f);
  p.medal = Medal::kGold;
  p.shots = {3, 0, 2147483647};
  p.medals = {Medal::kBronze, Medal::kNone};
  p.path = {{1, 2, 3}, {4, 5, 6}};
  p.names = {"", "b"};
  return p;
}

TEST(StoreRecordJson, EveryFieldKindRoundTripsExactly) {
  Progress played = Played();
  Progress read;
  std::string error;
  ASSERT_TRUE(RecordFromJson(RecordToJson(played), read, error)) << error;
  EXPECT_EQ(read, played);
  EXPECT_TRUE(error.empty());
}

// Saves written today must read in every later build, so the shape is pinned here.
TEST(StoreRecordJson, TheShapeIsPlainJsonInDescriptionOrder) {
  struct Small {
    int32_t level = 3;
    Medal medal = Medal::kGold;
    std::vector<int32_t> shots = {1, 2};
    Vec2 at{0.5f, 0.1f};
    void DescribeFields(FieldVisitor& v) {
      Field(v, "level", level);
      Field(v, "medal", medal);
      Field(v, "shots", shots);
      Field(v, "at", at);
    }
  } small;
  // The enum appears as its name, the vector as an array, and 0.1f as 0.1, not as the longer
  // digits it has once widened to double.
  EXPECT_EQ(RecordToJson(small), R"({"level":3,"medal":"gold","shots":[1,2],"at":[0.5,0.1]})");
}

TEST(StoreRecordJson, MissingFieldsKeepDefaultsAndUnknownKeysAreIgnored) {
  Progress read;
  std::string error;
  ASSERT_TRUE(
      RecordFromJson(R"({"level": 5, "addedLater": {"x": [1]}, "medals": []})", read, error))
      << error;
  // Only level differs from a fresh Progress: the empty "medals" equals the default, and the
  // nested "addedLater" is skipped whole.
  Progress expected;
  expected.level = 5;
  EXPECT_EQ(read, expected);
}

TEST(StoreRecordJson, BadInputIsAnErrorNamingTheFieldAndChangesNothing) {
  // Errors give a path to the value, with array positions counted from 0: in [1, "y", 3] the "y"
  // is /aim/1. The two range cases lie beyond what an int32_t holds, -2147483649 by exactly one.
  // When several fields are bad, the first is described and the others are counted.
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {R"([1, 2])", "record: /: expected an object of field values"},
      {R"({"level": )", "not valid JSON: parse error at line 1, column 11"},
      {R"({"level": "five"})", "record: /level: expected a whole number, got string"},
      {R"({"level": 1.5})", "record: /level: expected a whole number, got number"},
      {R"({"level": 3000000000})", "record: /level: number out of the 32-bit range"},
      {R"({"level": -2147483649})", "record: /level: number out of the 32-bit range"},
      {R"({"tutorialDone": 1})", "record: /tutorialDone: expected true or false, got number"},
      {R"({"name": null})", "record: /name: expected a string, got null"},
      {R"({"aim": [1, 2]})", "record: /aim: expected an array of 3 numbers, got 2 values"},
      {R"({"tint": "red"})", "record: /tint: expected an array of 4 numbers, got string"},
      {R"({"aim": [1, "y", 3]})", "record: /aim/1: expected a number"},
      {R"({"medal": "platinum"})",
       "record: /medal: unknown value 'platinum' (one of: none, bronze, gold)"},
      {R"({"medal": true})", "record: /medal: expected an enum name, got boolean"},
      // The first fields read fine; the record must still come back untouched.
      {R"({"level": 9, "name": "x", "shots": [1, true]})",
       "record: /shots/1: expected a whole number, got boolean"},
      {R"({"path": [[1, 2, 3], [4, 5]]})",
       "record: /path/1: expected an array of 3 numbers, got 2 values"},
      {R"({"level": "x", "name": 2})",
       "record: /level: expected a whole number, got string (and 1 more)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Starts from non-default values, so both a partial write and a reset to defaults would be
    // noticed. In the case with "level": 9, the level is fine but /shots/1 is not, and the record
    // must still hold the level from Played.
    Progress record = Played();
    std::string error;
    EXPECT_FALSE(RecordFromJson(c.json, record, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(record, Played());
  }
}

TEST(StoreRecordJson, ReferencesAreNotPlainData) {
  // A reference may sit in a description, but reading a value for it is refused with an error at
  // its path.
  struct WithRef {
    int32_t level = 0;
    Ref<SceneObject> target;
    void DescribeFields(FieldVisitor& v) {
      Field(v, "level", level);
      Field(v, "target", target);
    }
  } record;
  std::string error;
  EXPECT_FALSE(RecordFromJson(R"({"target": "Root/Enemy"})", record, error));
  EXPECT_NE(error.find("record: /target: references cannot be read"), std::string::npos) << error;
}

// A save must never fail (or throw) because a string holds bytes that are not UTF-8.
TEST(StoreRecordJson, TextThatIsNotUtf8IsReplacedNotThrown) {
  Progress p;
  p.name = "bad \xff\xfe bytes";
  std::string json;
  ASSERT_NO_THROW(json = RecordToJson(p));
  Progress read;
  std::string error;
  ASSERT_TRUE(RecordFromJson(json, read, error)) << error;
  // Each of the two bad bytes becomes its own U+FFFD, which is EF BF BD in UTF-8; the text around
  // them is unchanged.
  EXPECT_EQ(read.name, "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes");
}

}  // namespace
}  // namespace cs
