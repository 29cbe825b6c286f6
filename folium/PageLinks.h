// Reads where a page's link annotations lead and the document's outline, as plain records
// (PageLink, OutlineEntry) the page record and the document keep. Internal targets are resolved
// to a page number and a height on it, in the same page space as the lines.
#pragma once

#include <string>
#include <vector>

#include "folium/FzPtr.h"
#include "folium/PageRecord.h"

namespace folium {

using FzLink = FzPtr<fz_link, fz_drop_link>;

struct OutlineEntry {
  std::string title;  // UTF-8
  int level = 1;
  int page = 0;  // 1-based, 0: none
  float y = -1;  // -1: the page's top
};

// The links of a page as MuPDF loaded them (the list may be null). Never throws MuPDF errors; may
// throw std::bad_alloc. A target that cannot be resolved leads nowhere (page 0).
std::vector<PageLink> readLinks(fz_context* ctx, fz_document* doc, const fz_link* list);

// The outline, depth first. Never throws MuPDF errors (an unreadable outline is empty); may throw
// std::bad_alloc.
std::vector<OutlineEntry> readOutline(fz_context* ctx, fz_document* doc);

}  // namespace folium
