// Where a line of the page record holds two table cells. The PDF library joins words standing on
// one baseline into one line when they lie close enough, and a reference card's long command
// comes within a gutter of its description ("mkdir -p DIR  Make DIR..."): one line across both
// cells, which no table's columns can hold. The table finder reads such a line as its pieces.
#pragma once

#include <cstdint>
#include <vector>

#include "folium/folium.h"

namespace pagina {

// A line's items [first, end) and the extent of those holding text.
struct CellPiece {
  std::int32_t first = 0;
  std::int32_t end = 0;
  float left = 0;
  float right = 0;
};

// The pieces of `line`: cut where, between two items set in different faces or sizes, a white
// gap at least a cell's gutter wide (table_regions::kCellGap) stands, unless the text before it
// is a list's label ("1.", "•"), which a tab sets apart from its item, spaces typed fill the gap
// or both sides are set in fixed pitch (code and its comments). One piece (the whole line)
// where there is no such gap, and for lines holding a picture or written right to left.
std::vector<CellPiece> cellPieces(const stPdfLine& line);

}  // namespace pagina
