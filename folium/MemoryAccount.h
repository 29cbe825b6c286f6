// Per-document memory ceilings, kept by MuPDF's own allocator. Every block MuPDF allocates carries
// a small header naming the account it is charged to: the account of the context that allocated
// it, whichever context later grows or frees it (the store, fonts and glyph caches are shared
// between documents). An allocation that would take a document past its ceiling returns null, so
// MuPDF first empties its caches and then fails the call with its own memory error: the page in
// hand fails, the process and the other documents go on.
#pragma once

#include <atomic>
#include <cstdint>

extern "C" {
#include <mupdf/fitz.h>
}

namespace folium {

class MemoryAccount {
 public:
  // A new open account; 0 means no ceiling. Null when even that cannot be allocated.
  static MemoryAccount* open(std::uint64_t limit);
  // The document is done. The account lives on until its last block is freed.
  void close();

  // Allocations refused so far for the ceiling: a rise across a call means it ran out of memory.
  std::uint64_t refusals() const { return m_refusals.load(std::memory_order_relaxed); }
  // Bytes currently charged (for tests).
  std::uint64_t bytes() const;

  // Reserves n more bytes; false (and a refusal counted) when that passes the ceiling.
  bool charge(std::size_t n);
  void release(std::size_t n);

 private:
  explicit MemoryAccount(std::uint64_t limit) : m_limit(limit) {}

  // Charged bytes plus kOpen while the document is open; the account is freed when it reaches 0.
  static constexpr std::uint64_t kOpen = std::uint64_t{1} << 62;
  std::atomic<std::uint64_t> m_state{kOpen};
  std::atomic<std::uint64_t> m_refusals{0};
  const std::uint64_t m_limit;
};

// The allocator of folium's root context: plain malloc with the account header. A context whose
// alloc.user is a MemoryAccount charges its blocks to it; a null user charges nobody.
const fz_alloc_context* accountingAllocator();

}  // namespace folium
