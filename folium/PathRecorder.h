// A MuPDF device that records where a page draws vector paths: the box of every filled or stroked
// path and shading (white fills left out: they show nothing on the page), whether the path is made only of horizontal and vertical segments (rules,
// borders, frames) and the boxes of invisible text (render mode 3: the OCR layer of a scan), so
// that the Word convertor can tell drawings from text and from the lines that frame text.
#pragma once

#include <vector>

#include "folium/PageRecord.h"

extern "C" {
#include <mupdf/fitz.h>
}

namespace folium {

// Runs page `index` (0-based) of `doc` through the recorder into `marks`. Never throws MuPDF
// errors: false on failure (marks may then hold part of the page); may throw std::bad_alloc.
bool recordPaths(fz_context* ctx, fz_document* doc, int index, fz_cookie* cookie,
                 std::vector<stPdfPath>& marks);

}  // namespace folium
