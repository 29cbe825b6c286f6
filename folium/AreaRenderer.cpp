// The pixmap covers only the part: MuPDF draws the whole page's contents through the part's
// clip, so memory follows the part's size, not the page's.
#include "folium/AreaRenderer.h"

#include "folium/FzPtr.h"
#include "folium/png/PngWriter.h"
#include "folium/png/Resolution.h"

namespace folium {
fz_pixmap* renderPixmapC(fz_context* ctx, fz_document* doc, int index, fz_rect part, float dpi,
                         fz_cookie* cookie, bool gray) {
  fz_page* page = nullptr;
  fz_pixmap* pix = nullptr;
  fz_device* device = nullptr;
  fz_var(page);
  fz_var(pix);
  fz_var(device);
  fz_try(ctx) {
    if (cookie->abort) fz_throw(ctx, FZ_ERROR_ABORT, "aborted");
    page = fz_load_page(ctx, doc, index);
    const fz_rect shown = fz_intersect_rect(part, fz_bound_page(ctx, page));
    if (fz_is_empty_rect(shown)) fz_throw(ctx, FZ_ERROR_GENERIC, "nothing of the page to draw");
    const fz_matrix ctm = fz_scale(dpi / 72.0f, dpi / 72.0f);
    const fz_irect box = fz_round_rect(fz_transform_rect(shown, ctm));
    pix = fz_new_pixmap_with_bbox(ctx, gray ? fz_device_gray(ctx) : fz_device_rgb(ctx), box,
                                  nullptr, 0);
    fz_clear_pixmap_with_value(ctx, pix, 0xFF);
    device = fz_new_draw_device(ctx, ctm, pix);
    fz_run_page(ctx, page, device, fz_identity, cookie);
    fz_close_device(ctx, device);
    if (cookie->abort) fz_throw(ctx, FZ_ERROR_ABORT, "aborted");
  }
  fz_always(ctx) {
    fz_drop_device(ctx, device);
    fz_drop_page(ctx, page);
  }
  fz_catch(ctx) {
    fz_drop_pixmap(ctx, pix);
    pix = nullptr;
  }
  return pix;
}

std::vector<std::uint8_t> renderAreaPng(fz_context* ctx, fz_document* doc, int index, fz_rect box,
                                        int dpi, fz_cookie* cookie) {
  const FzPixmap pix(ctx, renderPixmapC(ctx, doc, index, box, static_cast<float>(dpi), cookie));
  if (!pix) return {};
  png::ImageHeader header;
  header.width = static_cast<std::uint32_t>(fz_pixmap_width(ctx, pix.get()));
  header.height = static_cast<std::uint32_t>(fz_pixmap_height(ctx, pix.get()));
  header.colourType = png::ColourType::Rgb;
  if (fz_pixmap_components(ctx, pix.get()) != 3) return {};
  png::PngWriter writer;
  bool ok = writer.begin(header, png::defaultCompression(header));
  const unsigned char* row = fz_pixmap_samples(ctx, pix.get());
  const std::ptrdiff_t stride = fz_pixmap_stride(ctx, pix.get());
  // Rows advance by the stride, which may exceed the row's own bytes.
  for (std::uint32_t y = 0; ok && y < header.height; ++y, row += stride) ok = writer.writeRow(row);
  if (!ok || !writer.finish()) return {};
  std::vector<std::uint8_t> bytes = writer.take();
  png::stampResolution(bytes, dpi);
  return bytes;
}

}  // namespace folium
