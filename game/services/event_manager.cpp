#include "game/services/event_manager.h"

#include <algorithm>
#include <iterator>

namespace curveshot {

// Constant-initialised: a component created during static initialisation may already subscribe.
constinit NotificationList<OnUpdateScore> EventManager::_onUpdateScore;
constinit NotificationList<OnUpdateDiamond> EventManager::_onUpdateDiamond;
constinit NotificationList<OnSkinChange> EventManager::_onSkinChange;

template <class Callback>
void NotificationList<Callback>::Subscribe(Callback callback) {
  if (!callback) return;
  Swap(&Appended, callback);
}

template <class Callback>
void NotificationList<Callback>::Unsubscribe(Callback callback) {
  Swap(&Removed, callback);
}

template <class Callback>
void NotificationList<Callback>::Raise() const {
  // One read: the version in hand stays alive and unchanged for the whole loop, whatever the
  // callbacks (or other threads) subscribe or unsubscribe meanwhile.
  const std::shared_ptr<const List> list = Snapshot();
  if (!list) return;
  for (const Callback& callback : *list)
    callback();
}

template <class Callback>
std::shared_ptr<const typename NotificationList<Callback>::List>
NotificationList<Callback>::Snapshot() const {
#if defined(__cpp_lib_atomic_shared_ptr)
  return list_.load(std::memory_order_acquire);
#else
  return std::atomic_load_explicit(&list_, std::memory_order_acquire);
#endif
}

template <class Callback>
bool NotificationList<Callback>::Exchanged(std::shared_ptr<const List>& expected,
                                           std::shared_ptr<const List> desired) {
#if defined(__cpp_lib_atomic_shared_ptr)
  return list_.compare_exchange_weak(expected, std::move(desired), std::memory_order_acq_rel,
                                     std::memory_order_acquire);
#else
  return std::atomic_compare_exchange_weak_explicit(
      &list_, &expected, std::move(desired), std::memory_order_acq_rel, std::memory_order_acquire);
#endif
}

template <class Callback>
size_t NotificationList<Callback>::subscriberCount() const {
  const std::shared_ptr<const List> list = Snapshot();
  return list ? list->size() : 0;
}

template <class Callback>
void NotificationList<Callback>::Swap(Edit edit, Callback callback) {
  std::shared_ptr<const List> current = Snapshot();
  std::shared_ptr<const List> next;
  // A failed exchange reloads `current`, so the next attempt rebuilds from what another caller
  // just installed rather than overwriting it.
  do {
    if (!edit(current.get(), callback, next)) return;
  } while (!Exchanged(current, std::move(next)));
}

template <class Callback>
bool NotificationList<Callback>::Appended(const List* current, Callback callback,
                                          std::shared_ptr<const List>& next) {
  auto list = std::make_shared<List>();
  list->reserve((current ? current->size() : 0) + 1);
  if (current) list->assign(current->begin(), current->end());
  list->push_back(callback);
  next = std::move(list);
  return true;
}

template <class Callback>
bool NotificationList<Callback>::Removed(const List* current, Callback callback,
                                         std::shared_ptr<const List>& next) {
  if (!current) return false;
  const auto last = std::find(current->rbegin(), current->rend(), callback);
  if (last == current->rend()) return false;
  const auto removed = std::prev(last.base());
  if (current->size() == 1) {
    next = nullptr;  // an empty list is stored as none: raising then skips even the loop
    return true;
  }
  auto list = std::make_shared<List>();
  list->reserve(current->size() - 1);
  list->insert(list->end(), current->begin(), removed);
  list->insert(list->end(), std::next(removed), current->end());
  next = std::move(list);
  return true;
}

template class NotificationList<OnUpdateScore>;
template class NotificationList<OnUpdateDiamond>;
template class NotificationList<OnSkinChange>;

}  // namespace curveshot
