// MuPDF calls stay in C-style helpers with their own fz_try; the C++ side only copies results.
#include "folium/PageLinks.h"

#include <cmath>

namespace folium {
namespace {

struct Target {
  int page = 0;  // 1-based, 0: none
  float y = -1;
};

Target resolveC(fz_context* ctx, fz_document* doc, const char* uri) {
  Target target;
  fz_var(target);
  fz_try(ctx) {
    float x = 0;
    float y = 0;
    const fz_location loc = fz_resolve_link(ctx, doc, uri, &x, &y);
    const int index = fz_page_number_from_location(ctx, doc, loc);
    if (index >= 0) {
      target.page = index + 1;
      // MuPDF gives NaN (or a huge value) where the destination leaves the height open.
      target.y = std::isfinite(y) && y >= 0 && y < 1e5f ? y : -1;
    }
  }
  fz_catch(ctx) { target = Target{}; }
  return target;
}

bool isExternalC(fz_context* ctx, const char* uri) {
  int external = 0;
  fz_var(external);
  fz_try(ctx) { external = fz_is_external_link(ctx, uri); }
  fz_catch(ctx) { external = 0; }
  return external != 0;
}

fz_outline* loadOutlineC(fz_context* ctx, fz_document* doc) {
  fz_outline* outline = nullptr;
  fz_var(outline);
  fz_try(ctx) { outline = fz_load_outline(ctx, doc); }
  fz_catch(ctx) { outline = nullptr; }
  return outline;
}

int pageIndexC(fz_context* ctx, fz_document* doc, fz_location loc) {
  int index = -1;
  fz_var(index);
  fz_try(ctx) { index = fz_page_number_from_location(ctx, doc, loc); }
  fz_catch(ctx) { index = -1; }
  return index;
}

using FzOutline = FzPtr<fz_outline, fz_drop_outline>;

// Deep outlines are damaged or hostile files: the levels below this are left out.
constexpr int kMaxOutlineDepth = 32;

void collect(fz_context* ctx, fz_document* doc, const fz_outline* node, int level,
             std::vector<OutlineEntry>& out) {
  for (; node != nullptr && level <= kMaxOutlineDepth; node = node->next) {
    OutlineEntry entry;
    if (node->title != nullptr) entry.title = node->title;
    entry.level = level;
    const int index = node->page.page >= 0 ? pageIndexC(ctx, doc, node->page) : -1;
    if (index >= 0) {
      entry.page = index + 1;
      entry.y = std::isfinite(node->y) && node->y >= 0 && node->y < 1e5f ? node->y : -1;
    } else if (node->uri != nullptr) {
      const Target target = resolveC(ctx, doc, node->uri);
      entry.page = target.page;
      entry.y = target.y;
    }
    out.push_back(std::move(entry));
    collect(ctx, doc, node->down, level + 1, out);
  }
}

}  // namespace

std::vector<PageLink> readLinks(fz_context* ctx, fz_document* doc, const fz_link* list) {
  std::vector<PageLink> links;
  for (const fz_link* link = list; link != nullptr; link = link->next) {
    if (link->uri == nullptr || fz_is_empty_rect(link->rect)) continue;
    PageLink out;
    out.box = Box{link->rect.x0, link->rect.y0, link->rect.x1, link->rect.y1};
    if (isExternalC(ctx, link->uri)) {
      out.uri = link->uri;
    } else {
      const Target target = resolveC(ctx, doc, link->uri);
      out.page = target.page;
      out.y = target.y;
    }
    links.push_back(std::move(out));
  }
  return links;
}

std::vector<OutlineEntry> readOutline(fz_context* ctx, fz_document* doc) {
  const FzOutline outline(ctx, loadOutlineC(ctx, doc));
  std::vector<OutlineEntry> entries;
  collect(ctx, doc, outline.get(), 1, entries);
  return entries;
}

}  // namespace folium
