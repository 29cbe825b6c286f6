// One MuPDF context per open document, with no locks and quiet callbacks.
#include "folium/MupdfContext.h"

namespace folium {

// Each document gets a context of its own rather than a clone of one shared root. Clones share
// the store and the glyph cache, so MuPDF must lock around every keep and drop of a shared object
// — several times per character of a text page, so with two threads reading copies of one file
// that lock costs about a quarter of the run; a document's objects are never shared with another
// document anyway, and its own context lets it run with MuPDF's no-op locks. What a private store
// costs is bounded by its size (SetResourceCache), and it is freed with the document instead of
// lingering in a shared one.
DocContext::DocContext(MemoryAccount* account, std::uint64_t storeBytes) : m_meter(account) {
  if (account == nullptr) return;
  // MuPDF copies the allocator into the context; its user pointer picks the meter charged.
  fz_alloc_context alloc = *accountingAllocator();
  alloc.user = &m_meter;
  m_ctx = fz_new_context(&alloc, nullptr, static_cast<std::size_t>(storeBytes));
  if (m_ctx == nullptr) return;
  fz_set_warning_callback(m_ctx, onWarning, this);
  fz_set_error_callback(m_ctx, onError, this);
}

DocContext::~DocContext() {
  if (m_ctx != nullptr) fz_drop_context(m_ctx);
}

void DocContext::onWarning(void* user, const char*) {
  ++static_cast<DocContext*>(user)->m_warnings;
}

// Errors reach the caller as our status codes; the message itself is not kept.
void DocContext::onError(void*, const char*) {}

}  // namespace folium
