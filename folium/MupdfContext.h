// The MuPDF contexts of folium. Every open document (and every copy of one) has a context of its
// own, so documents on different threads never share a context, a store or a lock. MuPDF's chatter
// goes to the callbacks of a DocContext, never to standard error, and each DocContext charges what
// MuPDF allocates through it to the MemoryAccount it is given.
#pragma once

#include <cstdint>

#include "folium/MemoryAccount.h"

namespace folium {

// Owns one context and the counters its callbacks feed. Not copyable: MuPDF keeps a
// pointer to it as the callbacks' user data.
class DocContext {
 public:
  // Charges this context's allocations to `account` (borrowed: it must outlive the context);
  // null makes no context. MuPDF's store keeps up to `storeBytes` of resources for reuse.
  DocContext(MemoryAccount* account, std::uint64_t storeBytes);
  ~DocContext();
  DocContext(const DocContext&) = delete;
  DocContext& operator=(const DocContext&) = delete;

  // Null when the context could not be made (out of memory).
  fz_context* get() const { return m_ctx; }
  std::int32_t warningCount() const { return m_warnings; }
  // Allocations the ceiling refused so far (0 without an account).
  std::uint64_t memoryRefusals() const {
    return m_meter.account() != nullptr ? m_meter.account()->refusals() : 0;
  }

 private:
  static void onWarning(void* user, const char* message);
  static void onError(void* user, const char* message);

  MemoryMeter m_meter;  // before the context: it outlives every block the context frees
  fz_context* m_ctx = nullptr;
  std::int32_t m_warnings = 0;
};

}  // namespace folium
