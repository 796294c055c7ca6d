#pragma once
// Generation-checked handles.
//
// - Every scene object and component owns one slot of a process-wide table while it lives.
// - A `Ref<T>` stores the slot index and the generation it saw; once its target is destroyed the
//   slot's generation moves on and the `Ref` reads as null. Nothing dangles.
// - Index 0 is never handed out, so a zero-initialised `Ref` is null.
// - Main thread only: the table is not locked.

#include <cstdint>

namespace cs {

class HandleTarget;

/// The process-wide slot table behind every `Ref`.
class HandleRegistry {
 public:
  struct Id {
    uint32_t index = 0;
    uint32_t generation = 0;
  };

  /// Gives `target` a slot. Allocates only when the table grows.
  static Id Acquire(HandleTarget* target);
  /// Frees the slot: every `Ref` to it reads as null from now on.
  static void Release(Id id);
  /// The live target of `id`, or nullptr once it has been released.
  static HandleTarget* Resolve(Id id) {
    // Inline: every Ref read comes through here, many times a frame. Slot 0 never holds a
    // target, so a null id needs no test of its own.
    if (id.index >= slotCount_) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.target : nullptr;
  }
  /// Number of slots in use (tests and leak checks).
  static uint32_t LiveCount();

 private:
  struct Slot {
    HandleTarget* target = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;  // 0 ends the free list (slot 0 is never used)
  };
  struct Table;
  static Table& table();
  // A view of the table's storage, refreshed whenever it grows. Constant-initialised, so a
  // Resolve during static initialisation (before the table exists) reads an empty table.
  static constinit inline const Slot* slots_ = nullptr;
  static constinit inline uint32_t slotCount_ = 0;
};

/// Base of everything a `Ref` can point at.
class HandleTarget {
 public:
  HandleTarget() : id_(HandleRegistry::Acquire(this)) {}
  HandleTarget(const HandleTarget&) = delete;
  HandleTarget& operator=(const HandleTarget&) = delete;
  virtual ~HandleTarget() { ReleaseHandle(); }

  HandleRegistry::Id handleId() const { return id_; }
  /// False once the engine has destroyed this target (its memory may linger until a safe point).
  bool handleLive() const { return id_.index != 0; }

 protected:
  friend class World;
  /// Makes every `Ref` to this target read as null. Idempotent.
  void ReleaseHandle() {
    if (id_.index != 0) HandleRegistry::Release(id_);
    id_ = {};
  }

 private:
  HandleRegistry::Id id_;
};

/// Untyped part of `Ref<T>`; the field description and the loaders work on it.
class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(const HandleTarget* target)
      : id_(target ? target->handleId() : HandleRegistry::Id{}) {}

  HandleTarget* target() const { return id_.index == 0 ? nullptr : HandleRegistry::Resolve(id_); }
  void Reset(const HandleTarget* target = nullptr) { *this = RefBase(target); }
  explicit operator bool() const { return target() != nullptr; }
  bool operator==(const RefBase& other) const { return target() == other.target(); }

 private:
  HandleRegistry::Id id_;
};

/// A handle to a live `T` (a scene object or a component) that reads as null once it is destroyed.
template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(T* target) : RefBase(target) {}  // NOLINT: implicit on purpose, like a pointer

  T* get() const { return static_cast<T*>(target()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  operator T*() const { return get(); }  // NOLINT
};

}  // namespace cs
