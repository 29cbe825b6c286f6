// Renders a page, or a part of it (a drawing that a document shows as a picture), into pixels.
#pragma once

#include <cstdint>
#include <vector>

extern "C" {
#include <mupdf/fitz.h>
}

namespace folium {

// Page `index` (0-based), the part `part` (page units; fz_infinite_rect for the whole page)
// clipped to the page, drawn on white at `dpi` into an RGB pixmap (grey with `gray`); null on
// failure or abort. Never throws or longjmps.
fz_pixmap* renderPixmapC(fz_context* ctx, fz_document* doc, int index, fz_rect part, float dpi,
                         fz_cookie* cookie, bool gray = false);

// Page `index` (0-based), the part `box` (page units, y down) clipped to the page, drawn on white
// at `dpi`; the PNG states that resolution, so it shows at the part's size. Empty on failure.
// Never throws MuPDF errors; may throw std::bad_alloc.
std::vector<std::uint8_t> renderAreaPng(fz_context* ctx, fz_document* doc, int index, fz_rect box,
                                        int dpi, fz_cookie* cookie);

}  // namespace folium
