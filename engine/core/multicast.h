#pragma once
// Multicast: a list of parameterless callbacks, invoked in the order they were added (a
// button's click, an actor's animation hooks, completion notices).
//
// - AddListener returns an id for RemoveListener; callbacks run in the order they were added.
// - A callback may add or remove callbacks, itself included, while the event runs: a removed one
//   that has not run yet is skipped, an added one runs from the next Invoke on.
// - Subscribing allocates; invoking does not.

#include <functional>
#include <memory>
#include <vector>

namespace cs {

class Multicast {
 public:
  using Callback = std::function<void()>;

  /// Returns the id that removes the callback again (never 0). An empty callback is ignored (0).
  int AddListener(Callback callback);
  /// Unknown ids (and 0) are ignored.
  void RemoveListener(int id);
  void RemoveAllListeners();
  size_t listenerCount() const;
  void Invoke();

 private:
  struct Entry {
    int id = 0;                          // 0: removed, memory freed once no Invoke runs
    std::unique_ptr<Callback> callback;  // boxed: its address survives the list growing mid-call
  };
  void Compact();

  std::vector<Entry> entries_;
  int nextId_ = 1;
  int invoking_ = 0;
  bool removedWhileInvoking_ = false;
};

}  // namespace cs
