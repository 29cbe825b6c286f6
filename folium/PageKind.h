// The rule that tells a scanned page from a page of text, from what the page drew in ink (counted
// while it was read, so it costs nothing more). Plain data in, no MuPDF: tested on its own.
#pragma once

#include <cstdint>

#include "folium/folium.h"

namespace folium {

// Images covering at least this share of the page make it a picture of a page.
constexpr float kScanCover = 0.8f;
// A scan may still draw a few glyphs (a stamped page number, a header the scanner added); a page
// drawing more than this is text, whatever its background.
constexpr std::int32_t kScanMaxGlyphs = 100;

// kPdfPageText, kPdfPageScan or kPdfPageTextLayer for a page of `width` by `height` points.
std::int32_t pageKindOf(const stPdfInk& ink, float width, float height);

}  // namespace folium
