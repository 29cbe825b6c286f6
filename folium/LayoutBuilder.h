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

// Largest gap, in em of the larger font, that still joins two fragments of one baseline: the
// places MuPDF splits running text at (TeX sentence spaces, stretched word spaces of justified
// lines) lie below it, at 0.8-1.4 em, while the gaps between table cells, form labels and code
// line numbers mostly lie at 1.6 em and above. Dense timetable cells as close as running text are
// joined with a space, which still reads as one row.
constexpr float kJoinGapEm = 1.5f;

// Never throws MuPDF errors; may throw std::bad_alloc. `withImages` encodes image blocks. Runs
// are cut where the text's colour changes and where a character's centre enters or leaves one of
// `links`, so that a run lies wholly in one link or in none; likewise at the edges of a box of
// `paths` filled behind the text and not much taller than it (a highlighter's mark).
PageLayout buildLayout(fz_context* ctx, fz_stext_page* text, fz_rect bounds, bool withImages,
                       int* pFailedImages, const std::vector<PageLink>& links = {},
                       const std::vector<stPdfPath>& paths = {});

}  // namespace folium
