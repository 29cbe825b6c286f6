// MuPDF for the image tests: one quiet context, and MuPDF's own decoding of encoded image bytes
// (PNG, JPEG), the reader every picture folium writes is checked with.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

#include <cstdint>
#include <vector>

namespace folium::test {

inline fz_context* context() {
  static fz_context* ctx = [] {
    fz_context* c = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    fz_register_document_handlers(c);
    fz_set_warning_callback(
        c, [](void*, const char*) {}, nullptr);
    fz_set_error_callback(
        c, [](void*, const char*) {}, nullptr);
    return c;
  }();
  return ctx;
}

// MuPDF's decoding of encoded image bytes (PNG or JPEG); null if it refuses them. The caller
// drops the pixmap.
inline fz_pixmap* decodePng(const std::vector<std::uint8_t>& bytes) {
  fz_context* ctx = context();
  fz_pixmap* pix = nullptr;
  fz_buffer* buf = nullptr;
  fz_image* image = nullptr;
  fz_var(pix);
  fz_var(buf);
  fz_var(image);
  fz_try(ctx) {
    buf = fz_new_buffer_from_copied_data(ctx, bytes.data(), bytes.size());
    image = fz_new_image_from_buffer(ctx, buf);
    pix = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
  }
  fz_always(ctx) {
    fz_drop_image(ctx, image);
    fz_drop_buffer(ctx, buf);
  }
  fz_catch(ctx) { pix = nullptr; }
  return pix;
}

}  // namespace folium::test
