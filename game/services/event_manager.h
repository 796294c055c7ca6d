#pragma once
// EventManager: a static hub of three parameterless notifications — score, diamonds, skin —
// that any code may subscribe to. Nothing in the game raises or listens to them today; they are
// part of the shared interface for whatever comes next (a shop, a score read-out).
//
// Contract:
// - Each notification is an ordered, immutable list of callbacks. Subscribing or unsubscribing
//   builds a new list and installs it with a compare-and-swap on the list's slot, retrying from
//   the freshly read list until the swap succeeds, so concurrent callers never lose or
//   duplicate one another's change.
// - Unsubscribe removes the *last* occurrence of an equal callback; an absent callback leaves
//   the list as it was. Subscribing the same callback twice gives two calls per raise.
// - Raising reads the slot once and calls every callback in subscription order on the calling
//   thread; a change made meanwhile (by a callback or another thread) affects later raises only.
//   With no subscribers a raise does nothing. Raising never allocates.
// - The lists live for the whole process and nothing clears them: whoever subscribes (a test
//   included) unsubscribes what it added.
// - Callbacks are `EventCallback`s: a function plus a context pointer, compared by both, so
//   that the one given to Unsubscribe can be recognised. Each notification has its own callback
//   type, so a score handler cannot be subscribed to the skin notification by mistake.
//
//   struct Shop { void Refresh(); };
//   Shop shop;
//   const auto cb = OnUpdateDiamond::Bind<&Shop::Refresh>(shop);
//   EventManager::_onUpdateDiamond.Subscribe(cb);
//   EventManager::UpdateDiamond();                    // calls shop.Refresh()
//   EventManager::_onUpdateDiamond.Unsubscribe(cb);   // before `shop` goes away

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace curveshot {

/// A parameterless, comparable callback: `function(context)`. `Tag` only makes the types of the
/// different notifications distinct. Equal when both the function and the context are equal.
/// The callback does not own its context: keep the object alive while it is subscribed.
template <class Tag>
class EventCallback {
 public:
  using Function = void (*)(void* context);

  constexpr EventCallback() = default;
  /// A plain C-style callback: `function(context)` is what a raise calls.
  constexpr EventCallback(Function function, void* context) : function_(function), ctx_(context) {}

  /// A free (or static) function without arguments.
  template <void (*F)()>
  static constexpr EventCallback Bind() {
    return EventCallback(&CallFree<F>, nullptr);
  }
  /// A member function of `object`, which must outlive the subscription.
  template <auto Method, class T>
  static constexpr EventCallback Bind(T& object) {
    return EventCallback(&CallMember<T, Method>, &object);
  }

  /// False for a default-constructed callback (one that calls nothing).
  constexpr explicit operator bool() const { return function_ != nullptr; }
  void operator()() const { function_(ctx_); }
  constexpr bool operator==(const EventCallback&) const = default;

 private:
  template <void (*F)()>
  static void CallFree(void*) {
    F();
  }
  template <class T, auto Method>
  static void CallMember(void* context) {
    (static_cast<T*>(context)->*Method)();
  }

  Function function_ = nullptr;
  void* ctx_ = nullptr;
};

using OnUpdateScore = EventCallback<struct OnUpdateScoreTag>;
using OnUpdateDiamond = EventCallback<struct OnUpdateDiamondTag>;
using OnSkinChange = EventCallback<struct OnSkinChangeTag>;

/// One notification's subscription slot (see the contract at the top of the file). Safe to use
/// from any thread; each list version is shared, never modified once installed. Defined in
/// event_manager.cpp for the three callback types above.
template <class Callback>
class NotificationList {
 public:
  using List = std::vector<Callback>;

  constexpr NotificationList() = default;
  NotificationList(const NotificationList&) = delete;
  NotificationList& operator=(const NotificationList&) = delete;

  /// Appends `callback`. A callback that calls nothing (default-constructed) is ignored.
  void Subscribe(Callback callback);
  /// Removes the last occurrence of `callback`; no change when it is not subscribed.
  void Unsubscribe(Callback callback);
  /// Calls every subscribed callback, in subscription order, on this thread.
  void Raise() const;

  /// The list as it is now (null when empty); it never changes under the caller.
  std::shared_ptr<const List> Snapshot() const;
  size_t subscriberCount() const;

 private:
  // Builds the next version from `current`; returns false when there is nothing to change.
  using Edit = bool (*)(const List* current, Callback callback, std::shared_ptr<const List>& next);
  void Swap(Edit edit, Callback callback);
  static bool Appended(const List* current, Callback callback, std::shared_ptr<const List>& next);
  static bool Removed(const List* current, Callback callback, std::shared_ptr<const List>& next);

  bool Exchanged(std::shared_ptr<const List>& expected, std::shared_ptr<const List> desired);

#if defined(__cpp_lib_atomic_shared_ptr)
  std::atomic<std::shared_ptr<const List>> list_;
#else
  // libc++ (the browser build's) has no atomic<shared_ptr>; its free atomic functions on a plain
  // shared_ptr give the same guarantees.
  std::shared_ptr<const List> list_;
#endif
};

/// The static hub itself: no instances.
class EventManager {
 public:
  EventManager() = delete;

  static NotificationList<OnUpdateScore> _onUpdateScore;
  static NotificationList<OnUpdateDiamond> _onUpdateDiamond;
  static NotificationList<OnSkinChange> _onSkinChange;

  static void UpdateScore() { _onUpdateScore.Raise(); }
  static void UpdateDiamond() { _onUpdateDiamond.Raise(); }
  static void ChangeSkin() { _onSkinChange.Raise(); }
};

extern template class NotificationList<OnUpdateScore>;
extern template class NotificationList<OnUpdateDiamond>;
extern template class NotificationList<OnSkinChange>;

}  // namespace curveshot
