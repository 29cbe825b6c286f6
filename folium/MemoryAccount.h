// Per-document memory ceilings, kept by MuPDF's own allocator. Every block MuPDF allocates carries
// a small header naming the meter of the context that allocated it; each context's meter draws
// on the account its document's copies share. An allocation that would take a document past its
// ceiling returns null, so MuPDF first empties its caches and then fails the call with its own
// memory error: the page in hand fails, the process and the other documents go on.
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

  // Reserves n more bytes; false (and a refusal counted, unless `quiet`) when that passes the
  // ceiling.
  bool charge(std::size_t n, bool quiet = false);
  void release(std::size_t n);

 private:
  explicit MemoryAccount(std::uint64_t limit) : m_limit(limit) {}

  // Charged bytes plus kOpen while the document is open; the account is freed when it reaches 0.
  static constexpr std::uint64_t kOpen = std::uint64_t{1} << 62;
  std::atomic<std::uint64_t> m_state{kOpen};
  std::atomic<std::uint64_t> m_refusals{0};
  const std::uint64_t m_limit;
};

// What one MuPDF context has allocated, drawn from its account in grants of kGrant bytes. The
// copies of a document run on different threads, and charging their shared account on every
// allocation made its counter bounce between the cores (a tenth of a two-thread text run); a
// context is used by one thread at a time, so its meter needs no atomics. What a context holds
// granted but unused stays under 2 * kGrant, a slack the ceiling can afford.
class MemoryMeter {
 public:
  static constexpr std::size_t kGrant = std::size_t{256} << 10;

  // Borrows `account` (null: charges nobody), which must outlive the meter.
  explicit MemoryMeter(MemoryAccount* account) : m_account(account) {}
  ~MemoryMeter();
  MemoryMeter(const MemoryMeter&) = delete;
  MemoryMeter& operator=(const MemoryMeter&) = delete;

  // False when the account's ceiling refuses; then one refusal is counted.
  bool charge(std::size_t n);
  void release(std::size_t n);
  MemoryAccount* account() const { return m_account; }

 private:
  MemoryAccount* m_account;
  std::size_t m_granted = 0;
  std::size_t m_used = 0;
};

// The allocator of folium's contexts: plain malloc with a header naming the block's meter. A
// context whose alloc.user is a MemoryMeter charges its blocks to it; a null user charges nobody.
const fz_alloc_context* accountingAllocator();

}  // namespace folium
