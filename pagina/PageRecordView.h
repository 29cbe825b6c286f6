// How the engine reads the page records folium hands out. A record may be damaged (a null array
// beside a positive count, a negative count, a null entry); these accessors read such a record as
// holding less, never past its arrays. The convertors and the page analysis read pages through
// them, so the rules for a damaged record live in one place.
#pragma once

#include <cstdint>

#include "folium/folium.h"

namespace page_record {

inline std::int32_t lineCount(const stPdfPage& page) {
  return page.ppLines != nullptr && page.nLines > 0 ? page.nLines : 0;
}

inline std::int32_t itemCount(const stPdfLine& line) {
  return line.ppItems != nullptr && line.nItems > 0 ? line.nItems : 0;
}

// The text of a text item; null for an image, a missing item or one without its data.
inline const stPdfText* textOf(const stPdfItem* item) {
  if (item == nullptr || item->type != kPdfItemText || item->pData == nullptr) return nullptr;
  return static_cast<const stPdfText*>(item->pData);
}

// As textOf, and null as well for a text without characters.
inline const stPdfText* nonEmptyTextOf(const stPdfItem* item) {
  const stPdfText* text = textOf(item);
  return text != nullptr && text->nChars > 0 ? text : nullptr;
}

}  // namespace page_record
