// Builds the page model (Page.h) from folium's page record: runs the page analysis (regions and
// blocks of lines, PageAnalysis.h), then splits each block into paragraphs by the line rules
// (LineRules.h) and gives each its kind and layout. Reorders the record's line and item arrays in
// place, as the analysis does; the model points into the record.
#pragma once

#include "folium/folium.h"
#include "pagina/DocumentFonts.h"
#include "pagina/Page.h"

namespace pagina {

// `fonts` ranks the headings (finished; one without lines gives no headings). Null gives an
// empty page. Throws std::bad_alloc only.
Page buildPage(stPdfPage* page, const DocumentFonts& fonts);

}  // namespace pagina
