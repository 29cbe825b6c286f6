// Blocks are malloc'ed with a 16-byte header in front, so the payload keeps malloc's alignment.
#include "folium/MemoryAccount.h"

#include <cstdlib>
#include <new>

namespace folium {
namespace {

struct alignas(16) BlockHeader {
  MemoryAccount* account;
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
  auto* account = static_cast<MemoryAccount*>(user);
  if (account != nullptr && !account->charge(cost(size))) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::malloc(cost(size)));
  if (header == nullptr) {
    if (account != nullptr) account->release(cost(size));
    return nullptr;
  }
  header->account = account;
  header->size = size;
  return header + 1;
}

void accountedFree(void*, void* payload) {
  if (payload == nullptr) return;
  BlockHeader* header = headerOf(payload);
  MemoryAccount* account = header->account;
  const std::size_t size = header->size;
  std::free(header);
  if (account != nullptr) account->release(cost(size));
}

void* accountedRealloc(void* user, void* payload, std::size_t size) {
  if (payload == nullptr) return accountedMalloc(user, size);
  if (size == 0) {
    accountedFree(user, payload);
    return nullptr;
  }
  if (size > kMaxBlock) return nullptr;
  BlockHeader* header = headerOf(payload);
  // The block stays charged to its owner, whichever context grows it.
  MemoryAccount* account = header->account;
  const std::size_t old = header->size;
  if (size > old && account != nullptr && !account->charge(size - old)) return nullptr;
  auto* moved = static_cast<BlockHeader*>(std::realloc(header, cost(size)));
  if (moved == nullptr) {
    if (size > old && account != nullptr) account->release(size - old);
    return nullptr;
  }
  moved->size = size;
  // A shrink leaves the block itself charged, so the account cannot reach zero here.
  if (size < old && account != nullptr) account->release(old - size);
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

bool MemoryAccount::charge(std::size_t n) {
  const std::uint64_t now = m_state.fetch_add(n, std::memory_order_relaxed) + n;
  // Only an open document has a ceiling: a block it left in the shared caches may still grow.
  if (m_limit != 0 && (now & kOpen) != 0 && (now & (kOpen - 1)) > m_limit) {
    m_state.fetch_sub(n, std::memory_order_relaxed);
    m_refusals.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  return true;
}

void MemoryAccount::release(std::size_t n) {
  if (m_state.fetch_sub(n, std::memory_order_acq_rel) == n) delete this;
}

const fz_alloc_context* accountingAllocator() { return &kAllocator; }

}  // namespace folium
