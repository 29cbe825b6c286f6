// The heap on Windows: the C runtime's heap over the process heap, which needs no tuning.
#include <windows.h>
// windows.h first: psapi.h needs its types.
#include <malloc.h>
#include <psapi.h>

#include "platform/memory.h"

namespace platform {

void ReturnFreeMemory() { _heapmin(); }

std::uint64_t ResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.WorkingSetSize;
}

std::uint64_t PhysicalMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

// glibc's trimming and mmap thresholds have no counterpart to set here.
void TuneHeapForConversion() {}

}  // namespace platform
