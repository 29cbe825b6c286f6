// The process's heap as a whole.
#pragma once

#include <cstdint>

namespace platform {

// Hands the heap's free pages back to the system. A freed block goes back to the allocator arena
// it came from, which serves only the threads attached to it: what the blocks of a thread that
// has ended leave free may wait there unused while other threads grow their own arenas. Takes a
// few milliseconds: for after a large release, not for a loop.
void ReturnFreeMemory();

// The process's resident memory now, in bytes; 0 when it cannot be read.
std::uint64_t ResidentBytes();

// The machine's physical memory in bytes; 0 when it cannot be read.
std::uint64_t PhysicalMemoryBytes();

// Sets the heap up for converting: many small blocks allocated and freed per page on worker
// threads, and page bitmaps of several megabytes. Called once, before any thread starts.
void TuneHeapForConversion();

}  // namespace platform
