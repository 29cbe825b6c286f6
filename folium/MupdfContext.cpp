// Root context with std::mutex locks, made once; clones per document with quiet callbacks.
#include "folium/MupdfContext.h"

#include <mutex>

namespace folium {
namespace {

std::mutex g_locks[FZ_LOCK_MAX];

void lockFn(void*, int lock) { g_locks[lock].lock(); }
void unlockFn(void*, int lock) { g_locks[lock].unlock(); }

void quiet(void*, const char*) {}

fz_context* rootContext() {
  static fz_context* root = [] {
    static fz_locks_context locks{nullptr, lockFn, unlockFn};
    fz_context* ctx = fz_new_context(nullptr, &locks, FZ_STORE_DEFAULT);
    if (ctx != nullptr) {
      fz_set_warning_callback(ctx, quiet, nullptr);
      fz_set_error_callback(ctx, quiet, nullptr);
    }
    return ctx;
  }();
  return root;
}

}  // namespace

DocContext::DocContext() {
  fz_context* root = rootContext();
  if (root == nullptr) return;
  m_ctx = fz_clone_context(root);
  if (m_ctx == nullptr) return;
  // A clone copies the root's callbacks and their user pointers: point them at this object.
  fz_set_warning_callback(m_ctx, onWarning, this);
  fz_set_error_callback(m_ctx, onError, this);
}

DocContext::~DocContext() {
  if (m_ctx != nullptr) fz_drop_context(m_ctx);
}

void DocContext::onWarning(void* user, const char*) {
  ++static_cast<DocContext*>(user)->m_warnings;
}

void DocContext::onError(void* user, const char* message) {
  try {
    static_cast<DocContext*>(user)->m_lastError = message != nullptr ? message : "";
  } catch (...) {
    // Called from inside MuPDF's C code: nothing may escape.
  }
}

}  // namespace folium
