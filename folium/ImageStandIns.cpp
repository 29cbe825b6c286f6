// The stand-ins live in the store like any loaded image: a later page that names the same image
// finds its stand-in there, and a document that reads text never needs the real one.
#include "folium/ImageStandIns.h"

extern "C" {
#include <mupdf/pdf.h>
}

namespace folium {
namespace {

// Nested forms deeper than this, or more XObjects than this on one page, are left to MuPDF.
constexpr int kMaxDepth = 16;
constexpr int kMaxXObjects = 4096;

struct Walk {
  fz_pixmap* pixel = nullptr;  // the one white pixel every stand-in shows
  int budget = kMaxXObjects;
};

// A stand-in of the image's declared size: what the page's ink is counted from (how much of the
// page it covers, at what resolution) stays the real image's, only its pixels are never read.
void standInImage(fz_context* ctx, pdf_obj* xobject, fz_pixmap* pixel) {
  fz_image* standIn = fz_new_image_from_pixmap(ctx, pixel, nullptr);
  const int w = pdf_dict_get_int(ctx, xobject, PDF_NAME(Width));
  const int h = pdf_dict_get_int(ctx, xobject, PDF_NAME(Height));
  if (w > 0 && h > 0) {
    standIn->w = w;
    standIn->h = h;
  }
  fz_try(ctx) { pdf_store_item(ctx, xobject, standIn, sizeof(fz_image)); }
  fz_always(ctx) { fz_drop_image(ctx, standIn); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void standInResources(fz_context* ctx, pdf_obj* resources, Walk& walk, int depth,
                      pdf_cycle_list* up) {
  pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
  const int n = pdf_dict_len(ctx, xobjects);
  for (int i = 0; i < n && walk.budget > 0; ++i, --walk.budget) {
    pdf_obj* xobject = pdf_dict_get_val(ctx, xobjects, i);
    if (!pdf_is_indirect(ctx, xobject)) continue;  // the store keys by object number
    pdf_obj* subtype = pdf_dict_get(ctx, xobject, PDF_NAME(Subtype));
    if (pdf_name_eq(ctx, subtype, PDF_NAME(Image))) {
      fz_image* cached = static_cast<fz_image*>(pdf_find_item(ctx, fz_drop_image_imp, xobject));
      if (cached != nullptr) {
        fz_drop_image(ctx, cached);
        continue;
      }
      standInImage(ctx, xobject, walk.pixel);
    } else if (pdf_name_eq(ctx, subtype, PDF_NAME(Form)) && depth < kMaxDepth) {
      pdf_cycle_list here;
      if (pdf_cycle(ctx, &here, up, xobject)) continue;
      standInResources(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Resources)), walk, depth + 1,
                       &here);
    }
  }
}

}  // namespace

void standInPageImages(fz_context* ctx, fz_page* page) noexcept {
  pdf_page* pdf = pdf_page_from_fz_page(ctx, page);
  if (pdf == nullptr) return;
  Walk walk;
  fz_var(walk.pixel);
  fz_try(ctx) {
    walk.pixel = fz_new_pixmap(ctx, fz_device_gray(ctx), 1, 1, nullptr, 0);
    fz_clear_pixmap_with_value(ctx, walk.pixel, 0xff);
    standInResources(ctx, pdf_page_resources(ctx, pdf), walk, 0, nullptr);
  }
  fz_always(ctx) { fz_drop_pixmap(ctx, walk.pixel); }
  fz_catch(ctx) {}
}

}  // namespace folium
