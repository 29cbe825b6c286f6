// Root context with locks, made once; clones per document with quiet callbacks.
#include "folium/MupdfContext.h"

#include <atomic>
#include <thread>

namespace folium {
namespace {

// MuPDF takes its allocation lock for every keep and drop of a shared object, several times per
// character of a text page; held for a few instructions each time. A spin lock that yields when
// it finds the lock taken costs a third of a mutex here (measured: 14% of a text run with
// std::mutex), and the other thread is never kept waiting for long.
class SpinLock {
 public:
  void lock() {
    while (m_flag.test_and_set(std::memory_order_acquire)) {
      while (m_flag.test(std::memory_order_relaxed)) std::this_thread::yield();
    }
  }
  void unlock() { m_flag.clear(std::memory_order_release); }

 private:
  std::atomic_flag m_flag = ATOMIC_FLAG_INIT;
};

SpinLock g_locks[FZ_LOCK_MAX];

void lockFn(void*, int lock) { g_locks[lock].lock(); }
void unlockFn(void*, int lock) { g_locks[lock].unlock(); }

void quiet(void*, const char*) {}

fz_context* rootContext() {
  static fz_context* root = [] {
    static fz_locks_context locks{nullptr, lockFn, unlockFn};
    fz_context* ctx = fz_new_context(accountingAllocator(), &locks, FZ_STORE_DEFAULT);
    if (ctx != nullptr) {
      fz_set_warning_callback(ctx, quiet, nullptr);
      fz_set_error_callback(ctx, quiet, nullptr);
    }
    return ctx;
  }();
  return root;
}

}  // namespace

DocContext::DocContext(std::uint64_t memoryLimit) {
  fz_context* root = rootContext();
  if (root == nullptr) return;
  m_account = MemoryAccount::open(memoryLimit);
  if (m_account == nullptr) return;
  m_ctx = fz_clone_context(root);
  if (m_ctx == nullptr) return;
  // The clone's allocator is a copy of the root's; its user pointer picks the account charged.
  m_ctx->alloc.user = m_account;
  // A clone copies the root's callbacks and their user pointers: point them at this object.
  fz_set_warning_callback(m_ctx, onWarning, this);
  fz_set_error_callback(m_ctx, onError, this);
}

DocContext::~DocContext() {
  if (m_ctx != nullptr) fz_drop_context(m_ctx);
  if (m_account != nullptr) m_account->close();
}

void DocContext::onWarning(void* user, const char*) {
  ++static_cast<DocContext*>(user)->m_warnings;
}

// Errors reach the caller as our status codes; the message itself is not kept.
void DocContext::onError(void*, const char*) {}

}  // namespace folium
