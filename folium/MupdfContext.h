// The MuPDF contexts of folium. One root context with locks is made on first use and lives for the
// whole process; every document clones it, so documents on different threads never share a
// context. MuPDF's chatter goes to the callbacks of a DocContext, never to standard error, and
// each DocContext charges what MuPDF allocates through it to its own MemoryAccount.
#pragma once

#include <cstdint>

#include "folium/MemoryAccount.h"

namespace folium {

// Owns one cloned context and the counters its callbacks feed. Not copyable: MuPDF keeps a
// pointer to it as the callbacks' user data.
class DocContext {
 public:
  // `memoryLimit` bytes at most for this context's allocations; 0: no ceiling.
  explicit DocContext(std::uint64_t memoryLimit);
  ~DocContext();
  DocContext(const DocContext&) = delete;
  DocContext& operator=(const DocContext&) = delete;

  // Null when the root context or the clone could not be made (out of memory).
  fz_context* get() const { return m_ctx; }
  std::int32_t warningCount() const { return m_warnings; }
  // Allocations the ceiling refused so far (0 without an account).
  std::uint64_t memoryRefusals() const { return m_account ? m_account->refusals() : 0; }

 private:
  static void onWarning(void* user, const char* message);
  static void onError(void* user, const char* message);

  fz_context* m_ctx = nullptr;
  MemoryAccount* m_account = nullptr;  // closed, not deleted: blocks in shared caches outlive us
  std::int32_t m_warnings = 0;
};

}  // namespace folium
