// A scan with its own invisible text layer keeps that text: it is the scanner's reading, tied to
// the page's own glyph positions, and costs nothing to read. A page that is one photograph and no
// text counts as a scan too: recognition is tried, and the caller drops what it read when its
// confidence is low.
#include "folium/PageKind.h"

namespace folium {

std::int32_t pageKindOf(const stPdfInk& ink, float width, float height) {
  if (width <= 0 || height <= 0 || ink.nImages <= 0) return kPdfPageText;
  if (ink.fImageCover < kScanCover) return kPdfPageText;
  if (ink.nInvisibleGlyphs > 0) return kPdfPageTextLayer;
  if (ink.nVisibleGlyphs > kScanMaxGlyphs) return kPdfPageText;
  return kPdfPageScan;
}

}  // namespace folium
