/*
 * Removes callbacks in two steps so that the list can change while it is being run. Removal first
 * zeroes an entry's id, which Invoke skips and listenerCount leaves out. Compact then erases it,
 * at once if nothing is running, otherwise when the outermost Invoke ends.
 */
#include "engine/core/multicast.h"

#include <algorithm>

namespace cs {

int Multicast::AddListener(Callback callback) {
  if (!callback) return 0;
  const int id = nextId_++;
  entries_.push_back({id, std::make_unique<Callback>(std::move(callback))});
  return id;
}

void Multicast::RemoveListener(int id) {
  if (id == 0) return;
  for (Entry& e : entries_) {
    if (e.id != id) continue;
    e.id = 0;
    if (invoking_ > 0) {
      removedWhileInvoking_ = true;  // the callback may be the one running right now
    } else {
      Compact();
    }
    return;
  }
}

void Multicast::RemoveAllListeners() {
  for (Entry& e : entries_)
    e.id = 0;
  if (invoking_ > 0) {
    removedWhileInvoking_ = true;
  } else {
    Compact();
  }
}

size_t Multicast::listenerCount() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.id != 0; }));
}

void Multicast::Invoke() {
  ++invoking_;
  const size_t n = entries_.size();  // listeners added by a callback wait for the next Invoke
  for (size_t i = 0; i < n; ++i) {
    if (entries_[i].id == 0) continue;
    Callback* callback = entries_[i].callback.get();
    (*callback)();
  }
  // A callback may call Invoke again; the inner call leaves the entries alone, since erasing would
  // shift the indices the outer loop still uses.
  if (--invoking_ == 0 && removedWhileInvoking_) {
    removedWhileInvoking_ = false;
    Compact();
  }
}

void Multicast::Compact() {
  std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
}

}  // namespace cs
