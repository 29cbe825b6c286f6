// Ownership of one MuPDF object on the C++ side of folium: the object and the context it is dropped
// with, dropped once when the owner goes. MuPDF's drop functions accept null and never throw, so
// an empty owner is fine. Not for use inside fz_try: C++ objects with destructors may not live in
// a frame MuPDF can longjmp across; there the C pattern (fz_var, fz_always) stays.
#pragma once

#include <utility>

extern "C" {
#include <mupdf/fitz.h>
}

namespace folium {

template <typename T, void (*Drop)(fz_context*, T*)>
class FzPtr {
 public:
  FzPtr() = default;
  // Takes ownership of `object` (may be null).
  FzPtr(fz_context* ctx, T* object) : m_ctx(ctx), m_object(object) {}
  ~FzPtr() { reset(); }
  FzPtr(FzPtr&& other) noexcept
      : m_ctx(other.m_ctx), m_object(std::exchange(other.m_object, nullptr)) {}
  FzPtr& operator=(FzPtr&& other) noexcept {
    if (this != &other) {
      reset();
      m_ctx = other.m_ctx;
      m_object = std::exchange(other.m_object, nullptr);
    }
    return *this;
  }
  FzPtr(const FzPtr&) = delete;
  FzPtr& operator=(const FzPtr&) = delete;

  T* get() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }
  void reset() {
    if (m_object != nullptr) Drop(m_ctx, std::exchange(m_object, nullptr));
  }

 private:
  fz_context* m_ctx = nullptr;
  T* m_object = nullptr;
};

using FzPixmap = FzPtr<fz_pixmap, fz_drop_pixmap>;
using FzStextPage = FzPtr<fz_stext_page, fz_drop_stext_page>;
using FzDocument = FzPtr<fz_document, fz_drop_document>;
using FzStream = FzPtr<fz_stream, fz_drop_stream>;

}  // namespace folium
