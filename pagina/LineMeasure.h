// What a line of the page record looks like as text: its dominant size, whether it is all bold or
// all fixed-pitch, its characters and the width of its first word. One place for these readings,
// so the document's styles (DocumentFonts.h) and the page model (PageBuilder.h) agree.
#pragma once

#include <cstdint>

#include "folium/folium.h"
#include "pagina/LineRules.h"

namespace pagina {

// The facts of a line record; a line without text has size 0 and an empty text.
LineFacts measureLine(const stPdfLine& line);

// Bold by the font's own flag or by a style word of its name ("Arial,Bold", "Times-Black").
bool isBoldText(const stPdfText& text);
// Fixed pitch by the font's own flag or by its name (Courier, "...Mono...", Consolas).
bool isMonospacedText(const stPdfText& text);

}  // namespace pagina
