/*
 * Checks how Input boils the events of several fingers down to one primary touch. Each frame
 * starts with BeginFrame, then takes the touch events, and is read last: pressed and released
 * describe that frame alone, while held, the touch id and the position carry over. The later tests
 * cover which finger is primary, who takes over when it lifts, and what switching multi-touch off
 * does to the others.
 */
#include "engine/input/input.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace cs {
namespace {

// The position may be left out, as the table of frames below does, since it only looks at flags.
struct Event {
  char kind;  // 'd'own, 'm'ove, 'u'p
  int finger;
  glm::vec2 px{0.0f};
};

void Feed(Input& input, const Event& e) {
  switch (e.kind) {
    case 'd':
      input.TouchDown(e.finger, e.px);
      break;
    case 'm':
      input.TouchMove(e.finger, e.px);
      break;
    case 'u':
      input.TouchUp(e.finger, e.px);
      break;
  }
}

// The defaulted comparison lets a whole frame be checked at once; Describe puts the flags into
// words for the failure message.
struct State {
  bool held, pressed, released;
  bool operator==(const State&) const = default;
};

std::string Describe(const State& s) {
  return std::string("held=") + (s.held ? "1" : "0") + " pressed=" + (s.pressed ? "1" : "0") +
         " released=" + (s.released ? "1" : "0");
}

TEST(InputTest, PrimaryTouchStatePerFrame) {
  struct Case {
    const char* name;
    std::vector<std::vector<Event>> frames;
    std::vector<State> expected;  // after each frame's events
  };
  // Pressed and released can both be set in one frame: a tap that starts and ends there gives
  // held=0 pressed=1 released=1. When the primary lifts while another finger is down, held stays
  // set and released is reported, but not pressed, because the finger taking over went down
  // earlier. A new down after the up in the same frame does set all three.
  const std::vector<Case> cases = {
      {"down, hold, up, idle",
       {{{'d', 0}}, {}, {{'u', 0}}, {}},
       {{true, true, false}, {true, false, false}, {false, false, true}, {false, false, false}}},
      {"down and up in one frame",
       {{{'d', 0}, {'u', 0}}, {}},
       {{false, true, true}, {false, false, false}}},
      {"up and a new down in one frame",
       {{{'d', 0}}, {{'u', 0}, {'d', 1}}},
       {{true, true, false}, {true, true, true}}},
      {"a second finger does not press or release the primary",
       {{{'d', 0}}, {{'d', 1}}, {{'u', 1}}},
       {{true, true, false}, {true, false, false}, {true, false, false}}},
      {"the primary lifts, the other finger takes over",
       {{{'d', 0}, {'d', 1}}, {{'u', 0}}, {{'u', 1}}},
       {{true, true, false}, {true, false, true}, {false, false, true}}},
      {"events of an unknown finger are ignored", {{{'m', 5}, {'u', 5}}}, {{false, false, false}}},
      {"a repeated down counts once",
       {{{'d', 0}}, {{'d', 0}}, {{'u', 0}}},
       {{true, true, false}, {true, false, false}, {false, false, true}}},
  };
  for (const Case& c : cases) {
    Input input;
    // Each frame needs its own expected state, as the loop uses one index for both lists.
    ASSERT_EQ(c.frames.size(), c.expected.size()) << c.name;
    for (size_t f = 0; f < c.frames.size(); ++f) {
      input.BeginFrame();
      for (const Event& e : c.frames[f])
        Feed(input, e);
      const State got{input.held(), input.pressed(), input.released()};
      EXPECT_EQ(got, c.expected[f]) << c.name << ", frame " << f << ": got " << Describe(got);
    }
  }
}

TEST(InputTest, PositionAndIdOutliveTheTouch) {
  Input input;
  // Before the first touch there is no finger to name, so the id is -1.
  EXPECT_EQ(input.touchId(), -1);
  input.TouchDown(3, {10, 20});
  input.TouchMove(3, {11, 21});
  EXPECT_EQ(input.touchId(), 3);
  EXPECT_EQ(input.position(), glm::vec2(11, 21));
  input.BeginFrame();
  // The up carries a position of its own, which replaces that of the last move.
  input.TouchUp(3, {30, 40});
  input.BeginFrame();
  EXPECT_FALSE(input.held());
  EXPECT_EQ(input.touchId(), 3);
  EXPECT_EQ(input.position(), glm::vec2(30, 40));
}

// Finger 1 goes down first, then finger 2, which moves; then finger 1 lifts.
TEST(InputTest, MultiTouchOffIgnoresOtherFingersUntilThePrimaryLifts) {
  Input input;
  // Switched off before any touch, so finger 2 is refused at its down rather than dropped later.
  input.SetMultiTouchEnabled(false);
  input.TouchDown(1, {10, 10});
  input.TouchDown(2, {50, 50});
  input.TouchMove(2, {60, 60});
  EXPECT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.position(), glm::vec2(10, 10));
  input.TouchUp(2, {60, 60});
  EXPECT_TRUE(input.held());

  input.BeginFrame();
  input.TouchUp(1, {12, 12});
  EXPECT_TRUE(input.released());
  EXPECT_FALSE(input.held());
  // Finger 2's down was never taken, so it stays ignored after the primary is gone.
  input.TouchMove(2, {70, 70});
  // Still the point where finger 1 lifted; the stray move must not reach it.
  EXPECT_EQ(input.position(), glm::vec2(12, 12));
  EXPECT_EQ(input.touchCount(), 0);
}

TEST(InputTest, MultiTouchOnTracksAllFingersAndHandsThePrimaryOver) {
  Input input;
  ASSERT_TRUE(input.multiTouchEnabled());
  input.TouchDown(1, {10, 10});
  input.TouchDown(2, {50, 50});
  input.TouchMove(2, {60, 60});
  // Both slots must exist before they are read by index; they are in the order the fingers went
  // down.
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.touch(0).id, 1);
  EXPECT_EQ(input.touch(1).id, 2);
  EXPECT_EQ(input.touch(1).position, glm::vec2(60, 60));
  EXPECT_EQ(input.position(), glm::vec2(10, 10));

  input.BeginFrame();
  input.TouchUp(1, {12, 12});
  EXPECT_TRUE(input.released());
  EXPECT_TRUE(input.held());
  EXPECT_EQ(input.touchId(), 2);
  // The position jumps to where finger 2 last moved, not to the (12, 12) where finger 1 lifted.
  EXPECT_EQ(input.position(), glm::vec2(60, 60));
}

TEST(InputTest, FingersBeyondCapacityAndDisablingMultiTouchKeepThePrimary) {
  Input input;
  // Puts down two fingers more than fit; the ids start at 0, so the last one is kMaxTouches + 1.
  for (int id = 0; id < Input::kMaxTouches + 2; ++id)
    input.TouchDown(id, {float(id), 0});
  EXPECT_EQ(input.touchCount(), Input::kMaxTouches);
  input.TouchUp(Input::kMaxTouches + 1, {0, 0});  // never taken, so ignored
  EXPECT_EQ(input.touchCount(), Input::kMaxTouches);

  // Takes effect at once on touches already down: finger 0, the primary, stays and the others go
  // without a release being reported.
  input.SetMultiTouchEnabled(false);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touchId(), 0);
  input.TouchUp(5, {0, 0});  // dropped with the switch
  EXPECT_FALSE(input.released());
  EXPECT_TRUE(input.held());
}

}  // namespace
}  // namespace cs
