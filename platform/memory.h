// The process's heap as a whole.
#pragma once

namespace platform {

// Hands the heap's free pages back to the system. Memory freed on one thread stays with that
// thread's allocator arena for its own later blocks; once the thread that freed it has ended,
// nothing else would reuse it. Takes a few milliseconds: for after a large release, not for a loop.
void ReturnFreeMemory();

}  // namespace platform
