/*
 * Drives one callback list through adding, invoking, removing and clearing, including changes made
 * by a callback while the list is running.
 */
#include "engine/core/multicast.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace cs {
namespace {

TEST(Multicast, InvokesInSubscriptionOrderAndSurvivesChangesWhileRunning) {
  Multicast hook;
  std::vector<std::string> calls;
  int second = 0;
  hook.AddListener([&] { calls.push_back("first"); });
  // The lambda captures second by reference, because the id it removes is known only once
  // AddListener has returned.
  second = hook.AddListener([&] {
    calls.push_back("second");
    hook.RemoveListener(second);                         // removes itself while running
    hook.AddListener([&] { calls.push_back("late"); });  // joins from the next call on
  });
  const int third = hook.AddListener([&] { calls.push_back("third"); });
  EXPECT_EQ(hook.AddListener(nullptr), 0) << "an empty callback is ignored";

  hook.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));
  calls.clear();
  hook.RemoveListener(third);
  hook.Invoke();
  // "late" was added during the first Invoke, so it first runs here.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
  EXPECT_EQ(hook.listenerCount(), 2u);
  hook.RemoveAllListeners();
  calls.clear();
  hook.Invoke();
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace cs
