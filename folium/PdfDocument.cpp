// MuPDF work happens in C-style helpers whose fz_try blocks hold only C calls; the C++ side turns
// their results into records. A MuPDF error never leaves this file as anything but a zero result.
#include "folium/PdfDocument.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "folium/LayoutBuilder.h"
#include "folium/PathRecorder.h"

extern "C" {
#include <mupdf/pdf.h>
}

#include <ft2build.h>
#include FT_FREETYPE_H

namespace folium {
namespace {

// Looks at the file before MuPDF does, so that the reason of a failure can be told apart.
enum class Probe { Missing, Empty, NoHeader, Header };

Probe probeFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return Probe::Missing;
  char head[1024];
  const std::size_t n = std::fread(head, 1, sizeof head, file);
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError) return Probe::Missing;
  if (n == 0) return Probe::Empty;
  // Readers accept the header anywhere in the first kilobyte.
  for (std::size_t i = 0; i + 5 <= n; ++i) {
    if (std::memcmp(head + i, "%PDF-", 5) == 0) return Probe::Header;
  }
  return Probe::NoHeader;
}

enum class OpenResult { Ok, Failed, Password };

OpenResult openC(fz_context* ctx, const char* path, const char* password, fz_document** out,
                 int* pages) {
  fz_document* doc = nullptr;
  OpenResult result = OpenResult::Ok;
  fz_var(doc);
  fz_var(result);
  fz_try(ctx) {
    pdf_document* pdf = pdf_open_document(ctx, path);
    doc = &pdf->super;
    if (fz_needs_password(ctx, doc) &&
        (password == nullptr || !fz_authenticate_password(ctx, doc, password))) {
      result = OpenResult::Password;
    } else {
      *pages = fz_count_pages(ctx, doc);
    }
  }
  fz_catch(ctx) { result = OpenResult::Failed; }
  if (result != OpenResult::Ok) {
    fz_drop_document(ctx, doc);
    doc = nullptr;
  }
  *out = doc;
  return result;
}

// A device in front of the structured-text device that mends three faults of MuPDF's character
// mapping. Glyphs drawn with the font's .notdef glyph (glyph 0) that map to no character show
// nothing on the page, yet the text device would turn each into U+FFFD: they are left out.
// Other unmapped glyphs that draw nothing are spaces.
// Dingbats glyphs are named "a1".."a191", which MuPDF reads as U+FFFD or as character codes
// (so "a202" became "Ê"): their characters come from the font's own Unicode table instead.
// Everything else passes to the target unchanged.
struct DingbatsMap {
  fz_font* font = nullptr;
  std::vector<int> unicodeOfGlyph;  // 0 where the font has no character for a glyph
};

// Owned by the caller of loadTextC, made before MuPDF runs the page: nothing C++ allocates may
// throw through MuPDF's C frames. Growth inside the callbacks catches std::bad_alloc itself and
// marks the state, and the callback then raises MuPDF's own memory error.
struct TextFilterState {
  std::vector<DingbatsMap> dingbats;
  bool outOfMemory = false;
};

struct NotdefFilter {
  fz_device super;
  fz_device* target;
  TextFilterState* state;
};

fz_device* targetOf(fz_device* dev) { return reinterpret_cast<NotdefFilter*>(dev)->target; }

bool isDingbats(fz_context* ctx, fz_font* font) {
  const char* name = fz_font_name(ctx, font);
  return name != nullptr && std::strstr(name, "Dingbats") != nullptr;
}

// Holds MuPDF's FreeType lock and puts the face's selected character map back on release.
class FreetypeLock {
 public:
  FreetypeLock(fz_context* ctx, FT_Face face) : m_ctx(ctx), m_face(face) {
    fz_lock(ctx, FZ_LOCK_FREETYPE);
    m_selected = face->charmap;
  }
  ~FreetypeLock() {
    if (m_selected != nullptr) FT_Set_Charmap(m_face, m_selected);
    fz_unlock(m_ctx, FZ_LOCK_FREETYPE);
  }
  FreetypeLock(const FreetypeLock&) = delete;
  FreetypeLock& operator=(const FreetypeLock&) = delete;

 private:
  fz_context* m_ctx;
  FT_Face m_face;
  FT_CharMap m_selected = nullptr;
};

// The glyph -> character table of a Dingbats font, made once per font from the blocks its
// characters live in (arrows, enclosed numbers, shapes, miscellaneous symbols, dingbats).
[[gnu::noinline]] const std::vector<int>* dingbatsTable(fz_context* ctx, TextFilterState& state,
                                                       fz_font* font) {
  for (const DingbatsMap& map : state.dingbats) {
    if (map.font == font) return &map.unicodeOfGlyph;
  }
  try {
    DingbatsMap map;
    map.font = font;
    // The face's Unicode table is read under MuPDF's FreeType lock; the selected table is put
    // back. The guard gives both back however the block is left.
    auto face = static_cast<FT_Face>(fz_font_ft_face(ctx, font));
    if (face != nullptr) {
      FreetypeLock lock(ctx, face);
      for (int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i]->encoding != FT_ENCODING_UNICODE) continue;
        if (FT_Set_Charmap(face, face->charmaps[i]) != 0) break;
        FT_UInt gid = 0;
        for (FT_ULong u = FT_Get_First_Char(face, &gid); gid != 0;
             u = FT_Get_Next_Char(face, u, &gid)) {
          // Skip spaces and private-use code points: they name no dingbat.
          if (u <= 0x20 || u == 0xA0 || (u >= 0xE000 && u <= 0xF8FF) || gid > 65535) continue;
          if (map.unicodeOfGlyph.size() <= gid) map.unicodeOfGlyph.resize(gid + 1, 0);
          if (map.unicodeOfGlyph[gid] == 0) map.unicodeOfGlyph[gid] = static_cast<int>(u);
        }
        break;
      }
    }
    state.dingbats.push_back(std::move(map));
  } catch (...) {
    state.outOfMemory = true;
    return nullptr;
  }
  return &state.dingbats.back().unicodeOfGlyph;
}

// In a Type 3 font glyph 0 is character code 0, a real drawing; elsewhere it is .notdef.
bool isBlankNotdef(fz_context* ctx, const fz_text_span& span, const fz_text_item& item) {
  return item.gid == 0 && item.ucs == 0xFFFD && fz_font_t3_procs(ctx, span.font) == nullptr;
}

// A glyph that maps to no character yet advances without drawing anything is a space: fonts
// embedded without a Unicode table often leave their space glyph unmapped, and reading it as
// U+FFFD glues every word of a line together. MuPDF caches glyph bounds per font.
bool isBlankUnmapped(fz_context* ctx, const fz_text_span& span, const fz_text_item& item) {
  if (item.gid <= 0 || item.ucs != 0xFFFD || fz_font_t3_procs(ctx, span.font) != nullptr) {
    return false;
  }
  // MuPDF bounds a glyph without outline as a 1e-7 square at the origin, not as empty.
  const fz_rect r = fz_bound_glyph(ctx, span.font, item.gid, fz_identity);
  return r.x1 - r.x0 < 1e-3f && r.y1 - r.y0 < 1e-3f;
}

// The character a Dingbats glyph stands for, or -2 when the item keeps its own.
int dingbatsChar(const std::vector<int>* table, const fz_text_item& item) {
  if (table == nullptr || item.ucs < 0 || item.gid <= 0) return -2;
  if (static_cast<std::size_t>(item.gid) >= table->size()) return -2;
  const int u = (*table)[item.gid];
  return u != 0 && u != item.ucs ? u : -2;
}

// Both helpers stay out of line: their loops must not live in the caller's fz_try frame.
[[gnu::noinline]] bool needsMending(fz_context* ctx, TextFilterState& state, const fz_text* text) {
  for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
    const std::vector<int>* table =
        isDingbats(ctx, span->font) ? dingbatsTable(ctx, state, span->font) : nullptr;
    for (int i = 0; i < span->len; ++i) {
      if (isBlankNotdef(ctx, *span, span->items[i])) return true;
      if (isBlankUnmapped(ctx, *span, span->items[i])) return true;
      if (dingbatsChar(table, span->items[i]) != -2) return true;
    }
  }
  return false;
}

[[gnu::noinline]] void copyMended(fz_context* ctx, TextFilterState& state, const fz_text* text,
                                  fz_text* copy) {
  for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
    const std::vector<int>* table =
        isDingbats(ctx, span->font) ? dingbatsTable(ctx, state, span->font) : nullptr;
    fz_matrix trm = span->trm;
    for (int i = 0; i < span->len; ++i) {
      const fz_text_item& item = span->items[i];
      if (isBlankNotdef(ctx, *span, item)) continue;
      int mended = dingbatsChar(table, item);
      if (mended == -2 && isBlankUnmapped(ctx, *span, item)) mended = ' ';
      trm.e = item.x;
      trm.f = item.y;
      fz_show_glyph(ctx, copy, span->font, trm, item.gid, mended != -2 ? mended : item.ucs,
                    span->wmode, span->bidi_level,
                    static_cast<fz_bidi_direction>(span->markup_dir),
                    static_cast<fz_text_language>(span->language));
    }
  }
}

// The mended text, or null when nothing needs mending (then the original is used). A table that
// could not be allocated becomes MuPDF's memory error, thrown from here where no C++ object is
// alive, so MuPDF unwinds its own frames and locks as for any failed allocation.
fz_text* withoutNotdef(fz_context* ctx, fz_device* dev, const fz_text* text) {
  TextFilterState& state = *reinterpret_cast<NotdefFilter*>(dev)->state;
  const bool mend = needsMending(ctx, state, text);
  if (state.outOfMemory) fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory for a font table");
  if (!mend) return nullptr;
  fz_text* copy = fz_new_text(ctx);
  fz_try(ctx) {
    copyMended(ctx, state, text, copy);
    if (state.outOfMemory) fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory for a font table");
  }
  fz_catch(ctx) {
    fz_drop_text(ctx, copy);
    fz_rethrow(ctx);
  }
  return copy;
}

void filterFillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                    fz_colorspace* cs, const float* color, float alpha, fz_color_params cp) {
  fz_text* copy = withoutNotdef(ctx, dev, text);
  fz_try(ctx) { fz_fill_text(ctx, targetOf(dev), copy ? copy : text, ctm, cs, color, alpha, cp); }
  fz_always(ctx) { fz_drop_text(ctx, copy); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void filterStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text,
                      const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
                      const float* color, float alpha, fz_color_params cp) {
  fz_text* copy = withoutNotdef(ctx, dev, text);
  fz_try(ctx) {
    fz_stroke_text(ctx, targetOf(dev), copy ? copy : text, stroke, ctm, cs, color, alpha, cp);
  }
  fz_always(ctx) { fz_drop_text(ctx, copy); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void filterClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                    fz_rect scissor) {
  fz_text* copy = withoutNotdef(ctx, dev, text);
  fz_try(ctx) { fz_clip_text(ctx, targetOf(dev), copy ? copy : text, ctm, scissor); }
  fz_always(ctx) { fz_drop_text(ctx, copy); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void filterClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text,
                          const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
  fz_text* copy = withoutNotdef(ctx, dev, text);
  fz_try(ctx) { fz_clip_stroke_text(ctx, targetOf(dev), copy ? copy : text, stroke, ctm, scissor); }
  fz_always(ctx) { fz_drop_text(ctx, copy); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void filterIgnoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  fz_text* copy = withoutNotdef(ctx, dev, text);
  fz_try(ctx) { fz_ignore_text(ctx, targetOf(dev), copy ? copy : text, ctm); }
  fz_always(ctx) { fz_drop_text(ctx, copy); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void filterFillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd,
                    fz_matrix ctm, fz_colorspace* cs, const float* color, float alpha,
                    fz_color_params cp) {
  fz_fill_path(ctx, targetOf(dev), path, evenOdd, ctm, cs, color, alpha, cp);
}
void filterStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path,
                      const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
                      const float* color, float alpha, fz_color_params cp) {
  fz_stroke_path(ctx, targetOf(dev), path, stroke, ctm, cs, color, alpha, cp);
}
void filterClipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd,
                    fz_matrix ctm, fz_rect scissor) {
  fz_clip_path(ctx, targetOf(dev), path, evenOdd, ctm, scissor);
}
void filterClipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path,
                          const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
  fz_clip_stroke_path(ctx, targetOf(dev), path, stroke, ctm, scissor);
}
void filterFillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha,
                     fz_color_params cp) {
  fz_fill_shade(ctx, targetOf(dev), shade, ctm, alpha, cp);
}
void filterFillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha,
                     fz_color_params cp) {
  fz_fill_image(ctx, targetOf(dev), image, ctm, alpha, cp);
}
void filterFillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                         fz_colorspace* cs, const float* color, float alpha, fz_color_params cp) {
  fz_fill_image_mask(ctx, targetOf(dev), image, ctm, cs, color, alpha, cp);
}
void filterClipImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                         fz_rect scissor) {
  fz_clip_image_mask(ctx, targetOf(dev), image, ctm, scissor);
}
void filterPopClip(fz_context* ctx, fz_device* dev) { fz_pop_clip(ctx, targetOf(dev)); }
void filterBeginMask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity,
                     fz_colorspace* cs, const float* bc, fz_color_params cp) {
  fz_begin_mask(ctx, targetOf(dev), area, luminosity, cs, bc, cp);
}
void filterEndMask(fz_context* ctx, fz_device* dev) { fz_end_mask(ctx, targetOf(dev)); }
void filterBeginGroup(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs,
                      int isolated, int knockout, int blendmode, float alpha) {
  fz_begin_group(ctx, targetOf(dev), area, cs, isolated, knockout, blendmode, alpha);
}
void filterEndGroup(fz_context* ctx, fz_device* dev) { fz_end_group(ctx, targetOf(dev)); }
int filterBeginTile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep,
                    float ystep, fz_matrix ctm, int id) {
  return fz_begin_tile_id(ctx, targetOf(dev), area, view, xstep, ystep, ctm, id);
}
void filterEndTile(fz_context* ctx, fz_device* dev) { fz_end_tile(ctx, targetOf(dev)); }
void filterRenderFlags(fz_context* ctx, fz_device* dev, int set, int clear) {
  fz_render_flags(ctx, targetOf(dev), set, clear);
}
void filterDefaultColorspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* cs) {
  fz_set_default_colorspaces(ctx, targetOf(dev), cs);
}
void filterBeginLayer(fz_context* ctx, fz_device* dev, const char* name) {
  fz_begin_layer(ctx, targetOf(dev), name);
}
void filterEndLayer(fz_context* ctx, fz_device* dev) { fz_end_layer(ctx, targetOf(dev)); }

fz_device* newNotdefFilter(fz_context* ctx, fz_device* target, TextFilterState* state) {
  auto* dev = reinterpret_cast<NotdefFilter*>(fz_new_device_of_size(ctx, sizeof(NotdefFilter)));
  dev->target = target;
  dev->state = state;
  dev->super.fill_path = filterFillPath;
  dev->super.stroke_path = filterStrokePath;
  dev->super.clip_path = filterClipPath;
  dev->super.clip_stroke_path = filterClipStrokePath;
  dev->super.fill_text = filterFillText;
  dev->super.stroke_text = filterStrokeText;
  dev->super.clip_text = filterClipText;
  dev->super.clip_stroke_text = filterClipStrokeText;
  dev->super.ignore_text = filterIgnoreText;
  dev->super.fill_shade = filterFillShade;
  dev->super.fill_image = filterFillImage;
  dev->super.fill_image_mask = filterFillImageMask;
  dev->super.clip_image_mask = filterClipImageMask;
  dev->super.pop_clip = filterPopClip;
  dev->super.begin_mask = filterBeginMask;
  dev->super.end_mask = filterEndMask;
  dev->super.begin_group = filterBeginGroup;
  dev->super.end_group = filterEndGroup;
  dev->super.begin_tile = filterBeginTile;
  dev->super.end_tile = filterEndTile;
  dev->super.render_flags = filterRenderFlags;
  dev->super.set_default_colorspaces = filterDefaultColorspaces;
  dev->super.begin_layer = filterBeginLayer;
  dev->super.end_layer = filterEndLayer;
  return &dev->super;
}

// A form that sets NeedAppearances asks the reader to draw its fields from their values: the
// stored appearances may be empty or stale. They are dropped (in memory) before the page loads,
// so that MuPDF makes them afresh from the values; a failure leaves the stored ones.
void dropStaleFieldAppearancesC(fz_context* ctx, fz_document* doc, int index) {
  pdf_document* pdf = pdf_document_from_fz_document(ctx, doc);
  if (pdf == nullptr) return;
  fz_try(ctx) {
    pdf_obj* form = pdf_dict_getp(ctx, pdf_trailer(ctx, pdf), "Root/AcroForm");
    if (pdf_to_bool(ctx, pdf_dict_gets(ctx, form, "NeedAppearances"))) {
      pdf_obj* annots = pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, pdf, index), PDF_NAME(Annots));
      for (int i = 0, n = pdf_array_len(ctx, annots); i < n; ++i) {
        pdf_obj* annot = pdf_array_get(ctx, annots, i);
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Widget))) {
          pdf_dict_del(ctx, annot, PDF_NAME(AP));
        }
      }
    }
  }
  fz_catch(ctx) {}
}

// Loads page `index` (0-based) as structured text; null on failure. *bounds receives its box.
fz_stext_page* loadTextC(fz_context* ctx, fz_document* doc, int index, int flags,
                         TextFilterState* state, fz_rect* bounds, fz_cookie* cookie) {
  fz_page* page = nullptr;
  fz_stext_page* text = nullptr;
  fz_device* device = nullptr;
  fz_device* filter = nullptr;
  fz_var(page);
  fz_var(text);
  fz_var(device);
  fz_var(filter);
  fz_try(ctx) {
    dropStaleFieldAppearancesC(ctx, doc, index);
    page = fz_load_page(ctx, doc, index);
    *bounds = fz_bound_page(ctx, page);
    fz_stext_options options;
    std::memset(&options, 0, sizeof options);
    options.flags = flags;
    text = fz_new_stext_page(ctx, *bounds);
    device = fz_new_stext_device(ctx, text, &options);
    filter = newNotdefFilter(ctx, device, state);
    fz_run_page(ctx, page, filter, fz_identity, cookie);
    // An aborted run ends quietly with part of the page: that is no page.
    if (cookie->abort) fz_throw(ctx, FZ_ERROR_ABORT, "aborted");
    fz_close_device(ctx, filter);
    fz_close_device(ctx, device);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, filter);
    fz_drop_device(ctx, device);
    fz_drop_page(ctx, page);
  }
  fz_catch(ctx) {
    fz_drop_stext_page(ctx, text);
    text = nullptr;
  }
  return text;
}

// fz_new_pixmap_from_page_number, with the cookie: a white page, then the contents drawn on it.
fz_pixmap* renderC(fz_context* ctx, fz_document* doc, int index, float dpi, fz_cookie* cookie) {
  if (cookie->abort) return nullptr;
  dropStaleFieldAppearancesC(ctx, doc, index);
  return renderPixmapC(ctx, doc, index, fz_infinite_rect, dpi, cookie);
}

struct StextGuard {
  fz_context* ctx;
  fz_stext_page* page;
  ~StextGuard() { fz_drop_stext_page(ctx, page); }
};


}  // namespace

std::unique_ptr<PdfDocument> PdfDocument::open(const std::string& path, const char* password,
                                               std::int32_t* status) {
  return openIn(std::make_shared<DocFamily>(memoryLimit()), path, password, status);
}

std::unique_ptr<PdfDocument> PdfDocument::clone() const {
  std::int32_t status = kFoliumOk;
  auto copy = openIn(m_family, m_path, m_hasPassword ? m_password.c_str() : nullptr, &status);
  // The file changed under us: its pages are not this document's pages.
  if (copy != nullptr && copy->m_pageCount != m_pageCount) return nullptr;
  if (copy != nullptr) copy->m_keepLines = m_keepLines;
  return copy;
}

std::unique_ptr<PdfDocument> PdfDocument::openIn(std::shared_ptr<DocFamily> family,
                                                 const std::string& path, const char* password,
                                                 std::int32_t* status) {
  *status = kFoliumOk;
  switch (probeFile(path)) {
    case Probe::Missing:
      *status = kFoliumNoFile;
      return nullptr;
    case Probe::Empty:
      *status = kFoliumNotPdf;
      return nullptr;
    case Probe::NoHeader:
    case Probe::Header:
      break;
  }
  std::unique_ptr<PdfDocument> doc(new PdfDocument(std::move(family)));
  fz_context* ctx = doc->m_context.get();
  if (ctx == nullptr) {
    *status = kFoliumNoMemory;
    return nullptr;
  }
  int pages = 0;
  switch (openC(ctx, path.c_str(), password, &doc->m_doc, &pages)) {
    case OpenResult::Ok:
      break;
    case OpenResult::Password:
      *status = kFoliumPassword;
      return nullptr;
    case OpenResult::Failed:
      if (doc->m_context.memoryRefusals() != 0) {
        *status = kFoliumNoMemory;
      } else {
        *status = probeFile(path) == Probe::Header ? kFoliumDamaged : kFoliumNotPdf;
      }
      return nullptr;
  }
  // A repaired file without a usable page tree opens with no pages: nothing can be read from it.
  if (pages <= 0) {
    *status = probeFile(path) == Probe::Header ? kFoliumDamaged : kFoliumNotPdf;
    return nullptr;
  }
  doc->m_pageCount = pages;
  doc->m_path = path;
  doc->m_hasPassword = password != nullptr;
  if (password != nullptr) doc->m_password = password;
  return doc;
}

PdfDocument::PdfDocument(std::shared_ptr<DocFamily> family)
    : m_family(std::move(family)), m_context(m_family->account()) {
  m_family->join(&m_cookie);
}

std::int32_t PdfDocument::failureSince(std::uint64_t refusalsBefore) const {
  return m_context.memoryRefusals() != refusalsBefore ? kFoliumNoMemory : kFoliumDamaged;
}

PdfDocument::~PdfDocument() {
  m_family->leave(&m_cookie);
  m_pages.clear();
  if (m_doc != nullptr) fz_drop_document(m_context.get(), m_doc);
}

int PdfDocument::LoadPage(int page, stPdfPage** ppPage) {
  if (ppPage == nullptr) return 0;
  *ppPage = nullptr;
  m_lastPageStatus = kFoliumDamaged;
  if (page < 1 || page > m_pageCount) return 0;
  const std::uint64_t refusalsBefore = m_context.memoryRefusals();
  try {
    fz_context* ctx = m_context.get();
    const std::int32_t warningsBefore = m_context.warningCount();
    const bool withImages = pageImagesWanted();
    int flags = FZ_STEXT_MEDIABOX_CLIP;
    if (withImages) flags |= FZ_STEXT_PRESERVE_IMAGES;
    fz_rect bounds{};
    TextFilterState filterState;
    StextGuard text{ctx, loadTextC(ctx, m_doc, page - 1, flags, &filterState, &bounds, &m_cookie)};
    if (text.page == nullptr) {
      m_lastPageStatus = filterState.outOfMemory ? kFoliumNoMemory : failureSince(refusalsBefore);
      return 0;
    }
    int failedImages = 0;
    // Without lines the page still ran through the text device above: it fails (or not) exactly
    // as a page with lines would.
    PageLayout layout;
    if (m_keepLines) {
      layout = buildLayout(ctx, text.page, bounds, withImages, &failedImages);
    } else {
      layout.bounds = Box{bounds.x0, bounds.y0, bounds.x1, bounds.y1};
    }
    // Drawings are found only for output that places pictures; a page whose paths cannot be read
    // keeps its text and simply shows no drawings.
    if (withImages && !recordPaths(ctx, m_doc, page - 1, &m_cookie, layout.paths)) {
      layout.paths.clear();
    }
    const std::int32_t warnings = m_context.warningCount() - warningsBefore + failedImages;
    auto record = std::make_unique<PageRecord>(layout, warnings);
    stPdfPage* result = record->page();
    m_pages.emplace(result, std::move(record));
    *ppPage = result;
    m_lastPageStatus = kFoliumOk;
    return 1;
  } catch (const std::bad_alloc&) {
    m_lastPageStatus = kFoliumNoMemory;
    return 0;
  } catch (...) {
    m_lastPageStatus = failureSince(refusalsBefore);
    return 0;
  }
}

void PdfDocument::ReleasePage(stPdfPage* pPage) { m_pages.erase(pPage); }

int PdfDocument::RenderPage(void*, int page, int* pWidth, int* pHeight, void*,
                            platform::HBitmap* phBitmap) {
  if (phBitmap != nullptr) *phBitmap = platform::kNoBitmap;
  if (phBitmap == nullptr) {
    m_lastPageStatus = kFoliumDamaged;
    return 0;
  }
  return renderRgb(page, [&](const std::uint8_t* rgb, int w, int h, std::ptrdiff_t stride) {
    platform::DibBitmap dib;
    dib.width = w;
    dib.height = h;
    dib.bitsPerPixel = 24;
    const std::size_t dibStride = platform::DibStride(w, 24);
    dib.bits.assign(dibStride * static_cast<std::size_t>(h), 0);
    // A DIB keeps its rows bottom-up, pixels blue-green-red.
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* src = rgb + static_cast<std::ptrdiff_t>(y) * stride;
      std::uint8_t* dst = dib.bits.data() + static_cast<std::size_t>(h - 1 - y) * dibStride;
      for (int x = 0; x < w; ++x) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        src += 3;
        dst += 3;
      }
    }
    const platform::HBitmap handle = platform::CreateBitmapObject(std::move(dib));
    if (handle == platform::kNoBitmap) return false;
    if (pWidth != nullptr) *pWidth = w;
    if (pHeight != nullptr) *pHeight = h;
    *phBitmap = handle;
    return true;
  });
}

int PdfDocument::renderRgb(int page, const RgbSink& sink) {
  m_lastPageStatus = kFoliumDamaged;
  if (page < 1 || page > m_pageCount) return 0;
  const std::uint64_t refusalsBefore = m_context.memoryRefusals();
  try {
    fz_context* ctx = m_context.get();
    PixmapGuard pix{ctx, renderC(ctx, m_doc, page - 1, static_cast<float>(renderResolution()), &m_cookie)};
    if (pix.pix == nullptr) {
      m_lastPageStatus = failureSince(refusalsBefore);
      return 0;
    }
    const int w = fz_pixmap_width(ctx, pix.pix);
    const int h = fz_pixmap_height(ctx, pix.pix);
    const int n = fz_pixmap_components(ctx, pix.pix);
    // renderPixmapC draws without alpha into RGB: three bytes a pixel.
    if (w <= 0 || h <= 0 || n != 3 || fz_pixmap_alpha(ctx, pix.pix) != 0) return 0;
    if (!sink(fz_pixmap_samples(ctx, pix.pix), w, h, fz_pixmap_stride(ctx, pix.pix))) return 0;
    m_lastPageStatus = kFoliumOk;
    return 1;
  } catch (const std::bad_alloc&) {
    m_lastPageStatus = kFoliumNoMemory;
    return 0;
  } catch (...) {
    m_lastPageStatus = failureSince(refusalsBefore);
    return 0;
  }
}

}  // namespace folium
