// Records as fields: a plain struct that describes its own fields, alone or in a list, read from
// template files, copied by instantiate with its references re-pointed, and written back out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "content_fixture.h"
#include "engine/content/instantiate.h"
#include "engine/core/field_json.h"
#include "engine/store/record_json.h"

namespace cs::test {
namespace {

using ::testing::HasSubstr;

// Not a Component: a non-virtual DescribeFields is enough for it to be visited as a field. The
// default count is 5 rather than 0, so a kept default can be told from a zeroed value.
struct Entry {
  std::string label;
  int32_t count = 5;
  Ref<SceneObject> spot;
  TemplateRef spawn;
  void DescribeFields(FieldVisitor& v) {
    Field(v, "label", label);
    Field(v, "count", count);
    Field(v, "spot", spot);
    Field(v, "spawn", spawn);
  }
};

class Roster : public Component {
 public:
  CS_COMPONENT(Roster)
  Entry main;
  // The list elements and the single record above go through the same Entry::DescribeFields.
  std::vector<Entry> entries;
  void DescribeFields(FieldVisitor& v) override {
    Field(v, "main", main);
    Field(v, "entries", entries);
  }
};

// Keeps the registry and the library alive while a test uses the returned template. Members are
// destroyed in reverse order, so the library goes before the registry it was built on.
struct Loaded {
  ComponentRegistry registry;
  std::unique_ptr<TemplateLibrary> library;
  std::vector<std::string> errors;
  const Template* Load(const ContentFolder& folder, const std::string& path) {
    registry.Register<Roster>();
    library = std::make_unique<TemplateLibrary>(registry, folder.dir());
    return library->Load(path, errors);
  }
};

// `fields` must be the text of a whole JSON object, because it is spliced in as the value of
// "fields". References in it can name the children "Gate" and "Tower".
std::string RosterFile(const std::string& fields) {
  return R"({"version": 1, "root": {"name": "Camp", "components": [{"type": "Roster", "fields": )" +
         fields + R"(}], "children": [{"name": "Gate"}, {"name": "Tower"}]}})";
}

TEST(RecordField, ReadsRecordsAndListsOfThemWithDefaultsForMissingMembers) {
  ContentFolder folder;
  // The second entry is an empty object, so all its members must come from the defaults.
  folder.Write("camp.json", RosterFile(R"({"main": {"label": "boss", "spot": "Tower"},
      "entries": [{"label": "a", "count": 2, "spot": "Gate", "spawn": "camp.json"}, {}]})"));
  Loaded l;
  const Template* t = l.Load(folder, "camp.json");
  ASSERT_NE(t, nullptr) << ::testing::PrintToString(l.errors);

  World world;
  SceneObject* camp = Instantiate(world, *t, nullptr);
  const Roster& r = *camp->GetComponent<Roster>();
  EXPECT_EQ(r.main.label, "boss");
  EXPECT_EQ(r.main.count, 5) << "a missing member keeps its default";
  EXPECT_EQ(r.main.spot.get(), camp->FindChild("Tower")) << "references land on the copy";
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[0].count, 2);
  EXPECT_EQ(r.entries[0].spot.get(), camp->FindChild("Gate"));
  EXPECT_EQ(r.entries[0].spawn.resolved, t) << "a record may name its own template";
  EXPECT_EQ(r.entries[1].label, "");

  // A copy of the live copy re-points again, and the values are the same.
  SceneObject* again = Instantiate(world, *camp, nullptr);
  // In camp this reference already pointed at a live Gate, so it has to move a second time, to the
  // Gate under the new root.
  const Roster& r2 = *again->GetComponent<Roster>();
  EXPECT_EQ(r2.entries[0].spot.get(), again->FindChild("Gate"));
  EXPECT_EQ(r2.main.label, "boss");

  // Collects the live fields through the same DescribeFields that loading uses. References come
  // out as paths that include the top object: the file said "Gate", the dump says "Camp/Gate".
  // Unset references become empty strings.
  FieldCollector fields;
  camp->GetComponent<Roster>()->DescribeFields(fields);
  EXPECT_EQ(FieldToJson(*fields.Find("entries")).dump(),
            R"([{"label":"a","count":2,"spot":"Camp/Gate","spawn":"camp.json"},)"
            R"({"label":"","count":5,"spot":"","spawn":""}])");
}

TEST(RecordField, BadRecordsNameTheMemberByItsPointer) {
  struct Case {
    const char* fields;
    const char* message;
  };
  // The pointer runs through the record down to the member, with list positions counted from 0: a
  // typo in the second entry gives entries/1/cuont. The last message stops after the pointer,
  // since a substring is enough for the match.
  const Case cases[] = {
      {R"({"main": 3})", "/root/components/0/fields/main: expected an object, got number"},
      {R"({"entries": [{}, {"cuont": 1}]})",
       "/root/components/0/fields/entries/1/cuont: unknown field 'cuont'"},
      {R"({"entries": [{"count": "x"}]})",
       "/root/components/0/fields/entries/0/count: expected a whole number, got string"},
      {R"({"main": {"spot": "Nowhere"}})", "/root/components/0/fields/main/spot"},
  };
  for (const Case& c : cases) {
    ContentFolder folder;
    folder.Write("camp.json", RosterFile(c.fields));
    Loaded l;
    EXPECT_EQ(l.Load(folder, "camp.json"), nullptr) << c.fields;
    EXPECT_THAT(::testing::PrintToString(l.errors), HasSubstr(c.message)) << c.fields;
  }
}

struct Save {
  struct Slot {
    int32_t level = 1;
    void DescribeFields(FieldVisitor& v) { Field(v, "level", level); }
  };
  std::vector<Slot> slots;
  void DescribeFields(FieldVisitor& v) { Field(v, "slots", slots); }
};

TEST(RecordField, ASavedRecordSkipsMembersANewerBuildWrote) {
  Save save;
  std::string error;
  // A template with an unknown member fails to load, but here "stars" is passed over and the read
  // still succeeds. The empty second slot keeps its default level of 1.
  ASSERT_TRUE(RecordFromJson(R"({"slots": [{"level": 4, "stars": 3}, {}]})", save, error)) << error;
  ASSERT_EQ(save.slots.size(), 2u);
  EXPECT_EQ(save.slots[0].level, 4);
  EXPECT_EQ(save.slots[1].level, 1);
  // Skipped members are not remembered, so "stars" is missing from the text written back.
  EXPECT_EQ(RecordToJson(save), R"({"slots":[{"level":4},{"level":1}]})");
}

}  // namespace
}  // namespace cs::test
