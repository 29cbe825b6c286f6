// A MuPDF device that records where a page draws vector paths: the box of every filled or stroked
// path and shading (white fills left out: they show nothing on the page), whether the path is made
// only of horizontal and vertical segments (rules, borders, frames) and the boxes of invisible text
// (render mode 3: the OCR layer of a scan), so that the Word convertor can tell drawings from text
// and from the lines that frame text.
#pragma once

#include <vector>

#include "folium/PageRecord.h"

extern "C" {
#include <mupdf/fitz.h>
}

namespace folium {

struct PageMarks {
  std::vector<stPdfPath> paths;
  // The straight segments of stroked straight paths and the boxes of filled ones, each with its
  // colour: what a table's rules and shading are drawn with. At most kPdfMaxRules; once that is
  // reached the page is a drawing and records no more.
  std::vector<stPdfRule> rules;
};

// A recorder adding to `marks`, which must outlive it. The page runs through it beside the text
// device (TextMendingState::paths), so one run serves both. Throws MuPDF errors (a mark that
// cannot be stored is a memory error); drop it with fz_drop_device.
fz_device* newPathRecorder(fz_context* ctx, PageMarks* marks);

}  // namespace folium
