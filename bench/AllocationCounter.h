#pragma once

#include <cstddef>

// Counts the bytes held through operator new across the benchmark binary,
// with a resettable high-water mark, so a benchmark can report the peak
// memory of an operation. Counting is always on and costs a few additions
// per allocation.
namespace AllocationCounter {

size_t current();
size_t peak();
// Starts a new high-water mark from the bytes held now.
void resetPeak();
// Allocations made since the program started: a step that should not
// allocate shows its count unchanged.
size_t allocations();

}  // namespace AllocationCounter
