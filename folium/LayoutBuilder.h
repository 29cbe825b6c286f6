// Reads MuPDF's structured text of one page into a PageLayout: visual lines of font runs, and
// image lines. MuPDF 1.21 cuts one visual row into several lines wherever a gap is wider than
// 0.8 em; fragments that follow each other in content order, share a baseline and lie close
// together are joined again here (with one space for the gap). Content order is kept otherwise.
#pragma once

#include "folium/PageRecord.h"

extern "C" {
#include <mupdf/fitz.h>
}

namespace folium {

// Largest gap, in em of the larger font, that still joins two fragments of one baseline. Gaps
// between words of justified or loosely set text stay well below it; gaps between the columns
// of a page and between the cells of a table lie above it (see the measurement in the commit
// that introduced it: tools/gap-histogram in folium/tests).
constexpr float kJoinGapEm = 2.5f;

// Never throws MuPDF errors; may throw std::bad_alloc. `withImages` encodes image blocks.
PageLayout buildLayout(fz_context* ctx, fz_stext_page* text, fz_rect bounds, bool withImages,
                       int* pFailedImages);

}  // namespace folium
