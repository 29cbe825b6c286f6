// Blocks are malloc'ed with a 16-byte header in front, so the payload keeps malloc's alignment.
#include "folium/MemoryAccount.h"

#include <cstdlib>
#include <new>

namespace folium {
namespace {

struct alignas(16) BlockHeader {
  MemoryMeter* meter;
  std::size_t size;
};
static_assert(sizeof(BlockHeader) == 16);

constexpr std::size_t kMaxBlock = SIZE_MAX / 2;

BlockHeader* headerOf(void* payload) { return static_cast<BlockHeader*>(payload) - 1; }

// A block costs its header too, so no live block is ever charged as nothing: an account with
// blocks left never reaches zero and is not freed under them.
std::size_t cost(std::size_t size) { return sizeof(BlockHeader) + size; }

void* accountedMalloc(void* user, std::size_t size) {
  if (size > kMaxBlock) return nullptr;
  auto* meter = static_cast<MemoryMeter*>(user);
  if (meter != nullptr && !meter->charge(cost(size))) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::malloc(cost(size)));
  if (header == nullptr) {
    if (meter != nullptr) meter->release(cost(size));
    return nullptr;
  }
  header->meter = meter;
  header->size = size;
  return header + 1;
}

void accountedFree(void*, void* payload) {
  if (payload == nullptr) return;
  BlockHeader* header = headerOf(payload);
  MemoryMeter* meter = header->meter;
  const std::size_t size = header->size;
  std::free(header);
  if (meter != nullptr) meter->release(cost(size));
}

void* accountedRealloc(void* user, void* payload, std::size_t size) {
  if (payload == nullptr) return accountedMalloc(user, size);
  if (size == 0) {
    accountedFree(user, payload);
    return nullptr;
  }
  if (size > kMaxBlock) return nullptr;
  BlockHeader* header = headerOf(payload);
  // The block stays charged to the meter that allocated it.
  MemoryMeter* meter = header->meter;
  const std::size_t old = header->size;
  if (size > old && meter != nullptr && !meter->charge(size - old)) return nullptr;
  auto* moved = static_cast<BlockHeader*>(std::realloc(header, cost(size)));
  if (moved == nullptr) {
    if (size > old && meter != nullptr) meter->release(size - old);
    return nullptr;
  }
  moved->size = size;
  if (size < old && meter != nullptr) meter->release(old - size);
  return moved + 1;
}

const fz_alloc_context kAllocator{nullptr, accountedMalloc, accountedRealloc, accountedFree};

}  // namespace

MemoryAccount* MemoryAccount::open(std::uint64_t limit) {
  return new (std::nothrow) MemoryAccount(limit);
}

void MemoryAccount::close() {
  if (m_state.fetch_sub(kOpen, std::memory_order_acq_rel) == kOpen) delete this;
}

std::uint64_t MemoryAccount::bytes() const {
  return m_state.load(std::memory_order_relaxed) & (kOpen - 1);
}

bool MemoryAccount::charge(std::size_t n, bool quiet) {
  const std::uint64_t now = m_state.fetch_add(n, std::memory_order_relaxed) + n;
  if (m_limit != 0 && (now & kOpen) != 0 && (now & (kOpen - 1)) > m_limit) {
    m_state.fetch_sub(n, std::memory_order_relaxed);
    if (!quiet) m_refusals.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  return true;
}

MemoryMeter::~MemoryMeter() {
  if (m_account != nullptr && m_granted != 0) m_account->release(m_granted);
}

bool MemoryMeter::charge(std::size_t n) {
  if (n <= m_granted - m_used) {
    m_used += n;
    return true;
  }
  if (m_account == nullptr) {
    m_used += n;
    m_granted = m_used;
    return true;
  }
  const std::size_t need = n - (m_granted - m_used);
  // A whole grant when the ceiling allows it, else exactly what this block needs: close to the
  // ceiling the grants must not refuse what a block-by-block charge would have allowed.
  if (need < kGrant && m_account->charge(kGrant, /*quiet=*/true)) {
    m_granted += kGrant;
  } else if (m_account->charge(need)) {
    m_granted += need;
  } else {
    return false;
  }
  m_used += n;
  return true;
}

void MemoryMeter::release(std::size_t n) {
  m_used -= n;
  const std::size_t spare = m_granted - m_used;
  if (spare > 2 * kGrant && m_account != nullptr) {
    m_account->release(spare - kGrant);
    m_granted -= spare - kGrant;
  }
}

void MemoryAccount::release(std::size_t n) {
  if (m_state.fetch_sub(n, std::memory_order_acq_rel) == n) delete this;
}

const fz_alloc_context* accountingAllocator() { return &kAllocator; }

}  // namespace folium
