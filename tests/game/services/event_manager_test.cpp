// The event hub: subscription order, removal rules, and its lists under concurrent changes.
// The lists live for the process, so every test unsubscribes what it added and starts by
// checking that it finds them empty.
#include "game/services/event_manager.h"

#include <algorithm>
#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace curveshot {
namespace {

// A callback that writes its letter into a shared log when raised.
struct Letter {
  char letter;
  std::string* log;
};
void WriteLetter(void* context) {
  auto* l = static_cast<Letter*>(context);
  *l->log += l->letter;
}

// The three notifications, each with its raise operation, for the tests that hold for all.
template <class Callback>
struct Hub;
template <>
struct Hub<OnUpdateScore> {
  static auto& List() { return EventManager::_onUpdateScore; }
  static void Raise() { EventManager::UpdateScore(); }
};
template <>
struct Hub<OnUpdateDiamond> {
  static auto& List() { return EventManager::_onUpdateDiamond; }
  static void Raise() { EventManager::UpdateDiamond(); }
};
template <>
struct Hub<OnSkinChange> {
  static auto& List() { return EventManager::_onSkinChange; }
  static void Raise() { EventManager::ChangeSkin(); }
};

template <class Callback>
class EventManagerNotification : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Hub<Callback>::List().subscriberCount(), 0u); }
  Callback Of(Letter& l) { return Callback(&WriteLetter, &l); }
  std::string log;
  Letter a{'a', &log};
  Letter b{'b', &log};
};
using Notifications = ::testing::Types<OnUpdateScore, OnUpdateDiamond, OnSkinChange>;
TYPED_TEST_SUITE(EventManagerNotification, Notifications);

TYPED_TEST(EventManagerNotification, RaiseCallsSubscribersInSubscriptionOrder) {
  auto& list = Hub<TypeParam>::List();
  list.Subscribe(this->Of(this->b));
  list.Subscribe(this->Of(this->a));
  Hub<TypeParam>::Raise();
  EXPECT_EQ(this->log, "ba");
  Hub<TypeParam>::Raise();
  EXPECT_EQ(this->log, "baba") << "raising does not consume the subscriptions";
  list.Unsubscribe(this->Of(this->a));
  list.Unsubscribe(this->Of(this->b));
}

TYPED_TEST(EventManagerNotification, RaiseWithoutSubscribersDoesNothing) {
  Hub<TypeParam>::Raise();
  EXPECT_EQ(Hub<TypeParam>::List().Snapshot(), nullptr);
  auto& list = Hub<TypeParam>::List();
  list.Subscribe(this->Of(this->a));
  list.Unsubscribe(this->Of(this->a));
  Hub<TypeParam>::Raise();
  EXPECT_EQ(this->log, "") << "emptied again, nothing is called";
}

TYPED_TEST(EventManagerNotification, DoubleSubscribeThenOneUnsubscribeLeavesOne) {
  auto& list = Hub<TypeParam>::List();
  list.Subscribe(this->Of(this->a));
  list.Subscribe(this->Of(this->a));
  Hub<TypeParam>::Raise();
  EXPECT_EQ(this->log, "aa");
  list.Unsubscribe(this->Of(this->a));
  Hub<TypeParam>::Raise();
  EXPECT_EQ(this->log, "aaa");
  list.Unsubscribe(this->Of(this->a));
}

TEST(EventManager, RaisingOneNotificationLeavesTheOthersAlone) {
  std::string log;
  Letter s{'s', &log}, d{'d', &log}, k{'k', &log};
  EventManager::_onUpdateScore.Subscribe(OnUpdateScore(&WriteLetter, &s));
  EventManager::_onUpdateDiamond.Subscribe(OnUpdateDiamond(&WriteLetter, &d));
  EventManager::_onSkinChange.Subscribe(OnSkinChange(&WriteLetter, &k));
  EventManager::UpdateDiamond();
  EventManager::ChangeSkin();
  EventManager::UpdateScore();
  EXPECT_EQ(log, "dks");
  EventManager::_onUpdateScore.Unsubscribe(OnUpdateScore(&WriteLetter, &s));
  EventManager::_onUpdateDiamond.Unsubscribe(OnUpdateDiamond(&WriteLetter, &d));
  EventManager::_onSkinChange.Unsubscribe(OnSkinChange(&WriteLetter, &k));
}

TEST(EventManager, UnsubscribeRemovesTheLastOccurrenceOnly) {
  struct Case {
    const char* subscribed;  // letters, in subscription order
    char removed;
    const char* expected;  // what a raise calls afterwards
  };
  const Case cases[] = {{"aba", 'a', "ab"}, {"abab", 'b', "aba"}, {"bab", 'b', "ba"},
                        {"aa", 'a', "a"},   {"a", 'a', ""},       {"ab", 'c', "ab"},
                        {"", 'a', ""},      {"cab", 'c', "ab"},   {"abcba", 'c', "abba"}};
  auto& list = EventManager::_onUpdateScore;
  for (const Case& c : cases) {
    ASSERT_EQ(list.subscriberCount(), 0u);
    std::string log;
    Letter letters[] = {{'a', &log}, {'b', &log}, {'c', &log}};
    auto of = [&](char ch) { return OnUpdateScore(&WriteLetter, &letters[ch - 'a']); };
    for (const char* p = c.subscribed; *p; ++p)
      list.Subscribe(of(*p));
    list.Unsubscribe(of(c.removed));
    EventManager::UpdateScore();
    EXPECT_EQ(log, c.expected) << c.subscribed << " minus " << c.removed;
    for (const char ch : log)
      list.Unsubscribe(of(ch));
  }
}

TEST(EventManager, UnsubscribingAnAbsentCallbackKeepsTheSameList) {
  std::string log;
  Letter a{'a', &log}, b{'b', &log};
  auto& list = EventManager::_onSkinChange;
  list.Subscribe(OnSkinChange(&WriteLetter, &a));
  const auto before = list.Snapshot();
  list.Unsubscribe(OnSkinChange(&WriteLetter, &b));
  list.Unsubscribe(OnSkinChange(&WriteLetter, nullptr));
  list.Unsubscribe(OnSkinChange());
  EXPECT_EQ(list.Snapshot(), before) << "no new list was installed";
  list.Unsubscribe(OnSkinChange(&WriteLetter, &a));
}

// Bound callbacks are recognised again by what they call, so the one made at unsubscribe time
// removes the one made at subscribe time.
struct Counter {
  int calls = 0;
  void Count() { ++calls; }
  void CountTwice() { calls += 2; }
};
int gFreeCalls = 0;
void CountFree() {
  ++gFreeCalls;
}

TEST(EventManager, BoundCallbacksCompareByFunctionAndObject) {
  Counter first, second;
  EXPECT_EQ(OnUpdateScore::Bind<&Counter::Count>(first),
            OnUpdateScore::Bind<&Counter::Count>(first));
  EXPECT_NE(OnUpdateScore::Bind<&Counter::Count>(first),
            OnUpdateScore::Bind<&Counter::Count>(second));
  EXPECT_NE(OnUpdateScore::Bind<&Counter::Count>(first),
            OnUpdateScore::Bind<&Counter::CountTwice>(first));
  EXPECT_EQ(OnUpdateScore::Bind<&CountFree>(), OnUpdateScore::Bind<&CountFree>());
  EXPECT_FALSE(OnUpdateScore());

  auto& list = EventManager::_onUpdateDiamond;
  list.Subscribe(OnUpdateDiamond::Bind<&Counter::Count>(first));
  list.Subscribe(OnUpdateDiamond::Bind<&Counter::CountTwice>(second));
  list.Subscribe(OnUpdateDiamond::Bind<&CountFree>());
  list.Subscribe(OnUpdateDiamond());  // calls nothing: ignored rather than crashing a raise
  EXPECT_EQ(list.subscriberCount(), 3u);
  gFreeCalls = 0;
  EventManager::UpdateDiamond();
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 2);
  EXPECT_EQ(gFreeCalls, 1);
  list.Unsubscribe(OnUpdateDiamond::Bind<&Counter::Count>(second));  // not subscribed
  EXPECT_EQ(list.subscriberCount(), 3u);
  list.Unsubscribe(OnUpdateDiamond::Bind<&Counter::Count>(first));
  list.Unsubscribe(OnUpdateDiamond::Bind<&Counter::CountTwice>(second));
  list.Unsubscribe(OnUpdateDiamond::Bind<&CountFree>());
  EXPECT_EQ(list.subscriberCount(), 0u);
}

// A raise works on the list as it was when the raise began.
struct SelfRemover {
  std::string* log;
  OnUpdateScore other;
  void Run() {
    *log += 'r';
    EventManager::_onUpdateScore.Unsubscribe(OnUpdateScore::Bind<&SelfRemover::Run>(*this));
    EventManager::_onUpdateScore.Unsubscribe(other);
  }
};

TEST(EventManager, ChangesDuringARaiseApplyFromTheNextRaise) {
  std::string log;
  Letter b{'b', &log}, c{'c', &log};
  SelfRemover remover{&log, OnUpdateScore(&WriteLetter, &b)};
  auto& list = EventManager::_onUpdateScore;
  list.Subscribe(OnUpdateScore::Bind<&SelfRemover::Run>(remover));
  list.Subscribe(OnUpdateScore(&WriteLetter, &b));
  EventManager::UpdateScore();
  EXPECT_EQ(log, "rb") << "b was removed during the raise but is still called by it";
  list.Subscribe(OnUpdateScore(&WriteLetter, &c));
  EventManager::UpdateScore();
  EXPECT_EQ(log, "rbc");
  list.Unsubscribe(OnUpdateScore(&WriteLetter, &c));
}

// ---- Concurrency ---------------------------------------------------------------------------

constexpr int kThreads = 4;
constexpr int kStaying = 6;    // callbacks per thread that remain subscribed
constexpr int kChurning = 3;   // callbacks per thread added and removed again, over and over
constexpr int kRounds = 1500;  // churn rounds per thread

// Identifies a callback by its context: thread t's callback n.
struct Slot {
  int thread = 0;
  int index = 0;
  std::atomic<int>* calls = nullptr;
};
void CountSlot(void* context) {
  static_cast<Slot*>(context)->calls->fetch_add(1, std::memory_order_relaxed);
}

struct ThreadCallbacks {
  Slot staying[kStaying];
  Slot churning[kChurning];
};

// Subscribes the thread's staying callbacks one by one, spread through its churn rounds, so
// every change of the list races with the other threads' changes.
void Churn(ThreadCallbacks& mine, std::latch& start) {
  auto& list = EventManager::_onUpdateScore;
  auto of = [](Slot& s) { return OnUpdateScore(&CountSlot, &s); };
  start.arrive_and_wait();
  int stayed = 0;
  for (int round = 0; round < kRounds; ++round) {
    if (stayed < kStaying && round % (kRounds / kStaying) == 0)
      list.Subscribe(of(mine.staying[stayed++]));
    for (Slot& s : mine.churning)
      list.Subscribe(of(s));
    // Removed in another order than added: the list must still find each one.
    for (int i = kChurning - 1; i >= 0; --i)
      list.Unsubscribe(of(mine.churning[(i + round) % kChurning]));
  }
}

// The list must end with every staying callback exactly once, each thread's in the order that
// thread subscribed them, and none of the churning ones.
void ExpectExactlyTheStayingOnes(ThreadCallbacks (&threads)[kThreads]) {
  const auto list = EventManager::_onUpdateScore.Snapshot();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), static_cast<size_t>(kThreads * kStaying)) << "lost or duplicated";
  int next[kThreads] = {};
  for (const OnUpdateScore& cb : *list) {
    bool found = false;
    for (int t = 0; t < kThreads && !found; ++t) {
      for (int n = 0; n < kStaying && !found; ++n) {
        if (cb != OnUpdateScore(&CountSlot, &threads[t].staying[n])) continue;
        found = true;
        EXPECT_EQ(n, next[t]) << "thread " << t << "'s callbacks out of order";
        next[t] = n + 1;
      }
    }
    EXPECT_TRUE(found) << "a churning callback was left behind";
  }
}

void UnsubscribeStaying(ThreadCallbacks (&threads)[kThreads]) {
  for (ThreadCallbacks& tc : threads)
    for (Slot& s : tc.staying)
      EventManager::_onUpdateScore.Unsubscribe(OnUpdateScore(&CountSlot, &s));
}

void Label(ThreadCallbacks (&threads)[kThreads], std::atomic<int>& staying,
           std::atomic<int>& churning) {
  for (int t = 0; t < kThreads; ++t) {
    for (int n = 0; n < kStaying; ++n)
      threads[t].staying[n] = {t, n, &staying};
    for (int n = 0; n < kChurning; ++n)
      threads[t].churning[n] = {t, n, &churning};
  }
}

TEST(EventManager, ConcurrentChangesLoseAndDuplicateNothing) {
  ASSERT_EQ(EventManager::_onUpdateScore.subscriberCount(), 0u);
  std::atomic<int> stayingCalls{0}, churningCalls{0};
  ThreadCallbacks threads[kThreads];
  Label(threads, stayingCalls, churningCalls);
  std::latch start(kThreads);
  std::vector<std::thread> workers;
  for (ThreadCallbacks& tc : threads)
    workers.emplace_back(Churn, std::ref(tc), std::ref(start));
  for (std::thread& w : workers)
    w.join();
  ExpectExactlyTheStayingOnes(threads);
  EventManager::UpdateScore();
  EXPECT_EQ(stayingCalls.load(), kThreads * kStaying);
  EXPECT_EQ(churningCalls.load(), 0);
  UnsubscribeStaying(threads);
  EXPECT_EQ(EventManager::_onUpdateScore.subscriberCount(), 0u);
}

// One thread raises while the others change the list: every raise calls each callback that was
// subscribed throughout exactly once, whatever else it sees.
TEST(EventManager, RaisingWhileOthersChangeTheListIsSafe) {
  ASSERT_EQ(EventManager::_onUpdateScore.subscriberCount(), 0u);
  std::atomic<int> stayingCalls{0}, churningCalls{0}, steadyCalls{0};
  ThreadCallbacks threads[kThreads];
  Label(threads, stayingCalls, churningCalls);
  Slot steady[2] = {{-1, 0, &steadyCalls}, {-1, 1, &steadyCalls}};
  for (Slot& s : steady)
    EventManager::_onUpdateScore.Subscribe(OnUpdateScore(&CountSlot, &s));

  std::latch start(kThreads);
  std::atomic<bool> done{false};
  int raises = 0;
  std::thread raiser([&] {
    start.arrive_and_wait();
    while (!done.load()) {
      EventManager::UpdateScore();
      ++raises;
    }
  });
  std::vector<std::thread> workers;
  for (int t = 0; t + 1 < kThreads; ++t)
    workers.emplace_back(Churn, std::ref(threads[t]), std::ref(start));
  for (std::thread& w : workers)
    w.join();
  done.store(true);
  raiser.join();

  EXPECT_EQ(steadyCalls.load(), 2 * raises);
  for (Slot& s : steady)
    EventManager::_onUpdateScore.Unsubscribe(OnUpdateScore(&CountSlot, &s));
  UnsubscribeStaying(threads);
  EXPECT_EQ(EventManager::_onUpdateScore.subscriberCount(), 0u);
}

}  // namespace
}  // namespace curveshot
