/*
 * Pins down two properties of the game's enums: how a tag is matched against text, and which
 * numbers and names the enumerators carry. The tests are tables of fixed expectations with no
 * shared state, so they can run in any order.
 */
#include "game/flow/enums/enums.h"

#include <gtest/gtest.h>

namespace curveshot {
namespace {

TEST(Enums, TagTestIsExactAndCaseSensitive) {
  struct Case {
    const char* text;
    ETagName tag;
    bool expected;
  };
  // A match needs the same letters, case and length: a trailing space is enough to fail, and an
  // empty text doesn't match Player.
  const Case cases[] = {{"Bullet", ETagName::Bullet, true},
                        {"bullet", ETagName::Bullet, false},
                        {"Bullet ", ETagName::Bullet, false},
                        {"Hostage", ETagName::Hostage, true},
                        {"Hostage", ETagName::Bullet, false},
                        {"", ETagName::Player, false},
                        {"TargetExplosion", ETagName::TargetExplosion, true}};
  for (const Case& c : cases)
    EXPECT_EQ(HasTag(c.text, c.tag), c.expected) << c.text;
}

TEST(Enums, NumbersStayAsAuthored) {
  // Templates and saved data carry these numbers; a renumbering would silently change meaning.
  EXPECT_EQ(static_cast<int32_t>(EUIGameplayType::BOSS_BATTLE), 2);
  // The cast exposes the underlying number, so inserting or reordering enumerators ahead of these
  // breaks the test.
  EXPECT_EQ(static_cast<int32_t>(EStatusLevel::FAIL), 2);
  EXPECT_EQ(static_cast<int32_t>(EComponentCollider::HAND_RIGHT), 2);
  EXPECT_EQ(static_cast<int32_t>(TypeStateGame::Finish), 6);
  EXPECT_EQ(static_cast<int32_t>(TypeToogle::ToogleHapic), 1);
  EXPECT_EQ(static_cast<int32_t>(EObstacle::WALL), 2);
  EXPECT_EQ(ToString(EUIGameplayType::NORMAL_BATTLE), "NORMAL_BATTLE");
  EXPECT_EQ(ToString(EStatusLevel::DONE), "DONE");
}

}  // namespace
}  // namespace curveshot
