/*
 * Keeps a running count of heap blocks allocated and not yet freed, by one of two routes chosen at
 * compile time. Under AddressSanitizer, hooks registered with its runtime move the block counter.
 * Otherwise the replaced operator new and delete allocate through malloc or aligned_alloc, and
 * move a block and a byte counter together. The query functions only read, so growth shows as the
 * difference between two readings.
 */
#include "tests/soak/live_allocations.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define CS_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CS_SOAK_ASAN 1
#endif
#endif

#ifdef CS_SOAK_ASAN
// The sanitizer's allocator interface (GCC ships no header for it; both runtimes export it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*));
size_t __sanitizer_get_current_allocated_bytes();
}
#endif

namespace {
// Relaxed order is enough: updates from several threads are not lost, and no other data is
// published through the counters.
std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gLiveBytes{0};  // usable sizes of the operator new blocks (no sanitizer)
}  // namespace

#ifdef CS_SOAK_ASAN

namespace {

// Called by the sanitizer on every allocation and free of the process, from any thread.
void OnMalloc(const volatile void*, size_t) {
  gLive.fetch_add(1, std::memory_order_relaxed);
}
void OnFree(const volatile void* p) {
  if (p) gLive.fetch_sub(1, std::memory_order_relaxed);
}

// Installed during static initialisation, before main() and the game allocate anything.
const int gHooks = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);

}  // namespace

namespace cs::soak {
int64_t LiveAllocations() {
  return gLive.load(std::memory_order_relaxed);
}
int64_t LiveHeapBytes() {
  return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
}
int64_t LiveNewBytes() {
  return 0;  // the hooks see every block alike: LiveHeapBytes is the one figure
}
const char* LiveAllocationsCounted() {
  // The install call returns 0 when it fails; gLive then stays at 0, and this text says why.
  return gHooks ? "every heap block" : "nothing (the sanitizer refused the hooks)";
}
}  // namespace cs::soak

#else

namespace {

void* Allocate(std::size_t size) {
  // malloc(0) may return null, so asking for one byte leaves null to mean failure alone.
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  gLive.fetch_add(1, std::memory_order_relaxed);
  // Adds the usable size, not the requested one, because Free gets only the pointer and must
  // subtract the same amount.
  gLiveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  const std::size_t a = static_cast<std::size_t>(align);
  // aligned_alloc wants a multiple of the alignment, so 20 bytes at 16 become (20 + 15) / 16 * 16
  // = 32.
  void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
  if (!p) throw std::bad_alloc();
  gLive.fetch_add(1, std::memory_order_relaxed);
  gLiveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}

void Free(void* p) noexcept {
  if (!p) return;
  gLive.fetch_sub(1, std::memory_order_relaxed);
  // Must come before std::free, after which p may not be queried.
  gLiveBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

namespace cs::soak {
int64_t LiveAllocations() {
  return gLive.load(std::memory_order_relaxed);
}
int64_t LiveHeapBytes() {
  return static_cast<int64_t>(mallinfo2().uordblks);
}
int64_t LiveNewBytes() {
  return gLiveBytes.load(std::memory_order_relaxed);
}
const char* LiveAllocationsCounted() {
  return "operator new blocks";
}
}  // namespace cs::soak

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // Does not go through Allocate, whose throw would end the program in a noexcept function; a
  // failure returns null and counts nothing.
  void* p = std::malloc(size ? size : 1);
  if (p) {
    gLive.fetch_add(1, std::memory_order_relaxed);
    gLiveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  }
  return p;
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t a) {
  return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return AllocateAligned(size, a);
}
void operator delete(void* p) noexcept {
  Free(p);
}
void operator delete[](void* p) noexcept {
  Free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Free(p);
}
// std::free also takes aligned_alloc blocks, so the alignment is not needed.
void operator delete(void* p, std::align_val_t) noexcept {
  Free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  Free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  Free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  Free(p);
}

#endif
