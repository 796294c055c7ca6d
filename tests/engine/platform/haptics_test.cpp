/*
 * Checks that the haptics switch stops both the hook and the count, and that a vibration with no
 * hook connected is still counted and logs nothing.
 */
#include "engine/platform/haptics.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace cs {
namespace {

TEST(Haptics, TheSwitchGatesEveryVibration) {
  Haptics haptics(/*useDevice=*/false);
  int calls = 0;
  haptics.onVibrate = [&] { ++calls; };
  EXPECT_TRUE(haptics.enabled()) << "on by default";
  haptics.Vibrate();
  haptics.Vibrate();
  EXPECT_EQ(calls, 2);
  haptics.SetEnabled(false);
  // A call made while the switch is off is dropped, not queued: the next one after switching on
  // brings the calls to 3, not 4.
  haptics.Vibrate();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(haptics.vibrationCount(), 2);
  haptics.SetEnabled(true);
  haptics.Vibrate();
  EXPECT_EQ(calls, 3);
}

TEST(Haptics, NoDeviceIsNormalAndQuiet) {
  LogCapture capture;
  World world;
  Haptics& haptics = world.AddSystem(std::make_unique<Haptics>());  // probes SDL's devices
  EXPECT_EQ(Haptics::Of(world), &haptics);
  haptics.Vibrate();  // no hook connected: still fine
  EXPECT_EQ(haptics.vibrationCount(), 1);
  EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
}  // namespace cs
