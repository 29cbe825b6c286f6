#include "platform/memory.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

void ReturnFreeMemory() { ::malloc_trim(0); }

std::uint64_t ResidentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "re");
  if (statm == nullptr) return 0;
  unsigned long long size = 0;
  unsigned long long resident = 0;
  const int read = std::fscanf(statm, "%llu %llu", &size, &resident);
  std::fclose(statm);
  const long page = ::sysconf(_SC_PAGESIZE);
  return read == 2 && page > 0 ? resident * static_cast<std::uint64_t>(page) : 0;
}

std::uint64_t PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

void TuneHeapForConversion() {
  // glibc's default trimming hands the top of the arenas back to the kernel (madvise) and faults
  // it in again page after page, which costs a text run a fifth of its time. Keep up to 256 MB of
  // freed memory instead.
  ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
  ::mallopt(M_TOP_PAD, 16 << 20);
  // Setting the trim threshold freezes glibc's mmap threshold at 128 KB, so every page bitmap
  // (megabytes each, three per JPEG page) would be mapped, faulted in and unmapped again, doubling
  // the time of a JPEG run. Buffers up to 32 MB (glibc's own dynamic ceiling) stay in the heap.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

}  // namespace platform
