/*
 * Replaces the global plain, array, nothrow and sized forms of new and delete, sending them
 * through allocate and deallocate, which keep the counters.
 */
#include "bench/AllocationCounter.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

// The benchmarks run on one thread; plain counters suffice.
size_t heldBytes = 0;
size_t peakBytes = 0;
size_t allocationCount = 0;

void* allocate(size_t size) {
  // malloc(0) may return null, which would look like a failure, while new must return a real
  // pointer.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  // The block's usable size can exceed the request; deallocate reads the same figure, so the held
  // total balances.
  heldBytes += malloc_usable_size(block);
  ++allocationCount;
  if (heldBytes > peakBytes) peakBytes = heldBytes;
  return block;
}

void deallocate(void* block) {
  if (!block) return;
  heldBytes -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

namespace AllocationCounter {

size_t current() { return heldBytes; }
size_t peak() { return peakBytes; }
void resetPeak() { peakBytes = heldBytes; }
size_t allocations() { return allocationCount; }

}  // namespace AllocationCounter

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
// The exception must be caught here, since one leaving a noexcept function ends the program.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept { deallocate(block); }
void operator delete[](void* block) noexcept { deallocate(block); }
// The size passed in is ignored because the counters work in usable bytes.
void operator delete(void* block, size_t) noexcept { deallocate(block); }
void operator delete[](void* block, size_t) noexcept { deallocate(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { deallocate(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { deallocate(block); }
