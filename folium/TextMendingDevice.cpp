// The device's callbacks are plain C-style functions: MuPDF calls them from its C frames, so
// nothing in them may throw, and the loops that allocate stay out of line of their fz_try.
#include "folium/TextMendingDevice.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <ft2build.h>
#include FT_FREETYPE_H

// The test MuPDF's text device uses to drop a glyph outside the page: exported by the library,
// not declared in its public headers.
extern "C" int fz_glyph_entirely_outside_box(fz_context* ctx, fz_matrix* ctm, fz_text_span* span,
                                             fz_text_item* item, fz_rect* box);

namespace folium {
namespace {

struct MendingDevice {
  fz_device super;
  fz_device* target;
  TextMendingState* state;
};

fz_device* targetOf(fz_device* dev) { return reinterpret_cast<MendingDevice*>(dev)->target; }

// The second listener of the page's paths, or null when there is none or it failed.
fz_device* pathsOf(fz_device* dev) {
  const TextMendingState& state = *reinterpret_cast<MendingDevice*>(dev)->state;
  return state.pathsFailed ? nullptr : state.paths;
}
void pathsFailed(fz_device* dev) {
  reinterpret_cast<MendingDevice*>(dev)->state->pathsFailed = true;
}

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
[[gnu::noinline]] const std::vector<int>* dingbatsTable(fz_context* ctx, TextMendingState& state,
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

// Whether no glyph of the span can lie wholly outside `box`: the font's box placed at every
// glyph's origin stays inside it. Per span this costs a pass over the origins, where MuPDF's own
// test bounds every glyph (a seventh of a text page's run). Type 3 glyphs and fonts without a box
// of their own get the exact test.
bool surelyInside(fz_context* ctx, const fz_text_span& span, fz_matrix ctm, fz_rect box) {
  if (span.len == 0) return true;
  if (fz_font_t3_procs(ctx, span.font) != nullptr) return false;
  const fz_rect em = fz_font_bbox(ctx, span.font);
  if (fz_is_empty_rect(em) || fz_is_infinite_rect(em)) return false;
  fz_rect origins{span.items[0].x, span.items[0].y, span.items[0].x, span.items[0].y};
  for (int i = 1; i < span.len; ++i) {
    origins.x0 = std::min(origins.x0, span.items[i].x);
    origins.x1 = std::max(origins.x1, span.items[i].x);
    origins.y0 = std::min(origins.y0, span.items[i].y);
    origins.y1 = std::max(origins.y1, span.items[i].y);
  }
  fz_matrix shape = span.trm;
  shape.e = 0;
  shape.f = 0;
  const fz_rect glyph = fz_transform_rect(em, shape);
  const fz_rect reach = fz_transform_rect(
      {origins.x0 + glyph.x0, origins.y0 + glyph.y0, origins.x1 + glyph.x1, origins.y1 + glyph.y1},
      ctm);
  return reach.x0 >= box.x0 && reach.y0 >= box.y0 && reach.x1 <= box.x1 && reach.y1 <= box.y1;
}

// Whether the item is to be left out as wholly outside the clip box (MuPDF's own test), for a
// span not surely inside.
bool clippedAway(fz_context* ctx, const TextMendingState& state, const fz_text_span& span,
                 const fz_text_item& item, fz_matrix ctm, bool inside) {
  if (inside || !state.clipToBox) return false;
  fz_rect box = state.clipBox;
  return fz_glyph_entirely_outside_box(ctx, &ctm, const_cast<fz_text_span*>(&span),
                                       const_cast<fz_text_item*>(&item), &box) != 0;
}

bool insideClip(fz_context* ctx, const TextMendingState& state, const fz_text_span& span,
                fz_matrix ctm) {
  return !state.clipToBox || surelyInside(ctx, span, ctm, state.clipBox);
}

// Both helpers stay out of line: their loops must not live in the caller's fz_try frame.
[[gnu::noinline]] bool needsMending(fz_context* ctx, TextMendingState& state, const fz_text* text,
                                    fz_matrix ctm) {
  for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
    const std::vector<int>* table =
        isDingbats(ctx, span->font) ? dingbatsTable(ctx, state, span->font) : nullptr;
    const bool inside = insideClip(ctx, state, *span, ctm);
    for (int i = 0; i < span->len; ++i) {
      if (isBlankNotdef(ctx, *span, span->items[i])) return true;
      if (isBlankUnmapped(ctx, *span, span->items[i])) return true;
      if (dingbatsChar(table, span->items[i]) != -2) return true;
      if (clippedAway(ctx, state, *span, span->items[i], ctm, inside)) return true;
    }
  }
  return false;
}

[[gnu::noinline]] void copyMended(fz_context* ctx, TextMendingState& state, const fz_text* text,
                                  fz_matrix ctm, fz_text* copy) {
  for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
    const std::vector<int>* table =
        isDingbats(ctx, span->font) ? dingbatsTable(ctx, state, span->font) : nullptr;
    const bool inside = insideClip(ctx, state, *span, ctm);
    fz_matrix trm = span->trm;
    for (int i = 0; i < span->len; ++i) {
      const fz_text_item& item = span->items[i];
      if (isBlankNotdef(ctx, *span, item)) continue;
      if (clippedAway(ctx, state, *span, item, ctm, inside)) continue;
      int mended = dingbatsChar(table, item);
      if (mended == -2 && isBlankUnmapped(ctx, *span, item)) mended = ' ';
      trm.e = item.x;
      trm.f = item.y;
      fz_show_glyph(ctx, copy, span->font, trm, item.gid, mended != -2 ? mended : item.ucs,
                    span->wmode, span->bidi_level, static_cast<fz_bidi_direction>(span->markup_dir),
                    static_cast<fz_text_language>(span->language));
    }
  }
}

// The mended text, or null when nothing needs mending (then the original is used). A table that
// could not be allocated becomes MuPDF's memory error, thrown from here where no C++ object is
// alive, so MuPDF unwinds its own frames and locks as for any failed allocation.
fz_text* withoutNotdef(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  TextMendingState& state = *reinterpret_cast<MendingDevice*>(dev)->state;
  const bool mend = needsMending(ctx, state, text, ctm);
  if (state.outOfMemory) fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory for a font table");
  if (!mend) return nullptr;
  fz_text* copy = fz_new_text(ctx);
  fz_try(ctx) {
    copyMended(ctx, state, text, ctm, copy);
    if (state.outOfMemory) fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory for a font table");
  }
  fz_catch(ctx) {
    fz_drop_text(ctx, copy);
    fz_rethrow(ctx);
  }
  return copy;
}

int glyphCount(const fz_text* text) {
  int n = 0;
  for (const fz_text_span* span = text->head; span != nullptr; span = span->next) n += span->len;
  return n;
}

// An image's share of the page: the box it is drawn into, cut to the page.
void countImage(fz_device* dev, const fz_image* image, fz_matrix ctm) {
  TextMendingState& state = *reinterpret_cast<MendingDevice*>(dev)->state;
  const fz_rect drawn = fz_transform_rect(fz_unit_rect, ctm);
  const fz_rect shown = fz_intersect_rect(drawn, state.clipBox);
  const double drawnArea = static_cast<double>(drawn.x1 - drawn.x0) * (drawn.y1 - drawn.y0);
  if (fz_is_empty_rect(shown) || drawnArea <= 0) return;
  const double shownArea = static_cast<double>(shown.x1 - shown.x0) * (shown.y1 - shown.y0);
  ++state.images;
  state.imageArea += shownArea;
  state.imagePixels += static_cast<double>(image->w) * image->h * (shownArea / drawnArea);
}

void filterFillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                    fz_colorspace* cs, const float* color, float alpha, fz_color_params cp) {
  reinterpret_cast<MendingDevice*>(dev)->state->visibleGlyphs += glyphCount(text);
  fz_text* copy = withoutNotdef(ctx, dev, text, ctm);
  fz_try(ctx) { fz_fill_text(ctx, targetOf(dev), copy ? copy : text, ctm, cs, color, alpha, cp); }
  fz_always(ctx) { fz_drop_text(ctx, copy); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void filterStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text,
                      const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
                      const float* color, float alpha, fz_color_params cp) {
  reinterpret_cast<MendingDevice*>(dev)->state->visibleGlyphs += glyphCount(text);
  fz_text* copy = withoutNotdef(ctx, dev, text, ctm);
  fz_try(ctx) {
    fz_stroke_text(ctx, targetOf(dev), copy ? copy : text, stroke, ctm, cs, color, alpha, cp);
  }
  fz_always(ctx) { fz_drop_text(ctx, copy); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void filterClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                    fz_rect scissor) {
  fz_text* copy = withoutNotdef(ctx, dev, text, ctm);
  fz_try(ctx) { fz_clip_text(ctx, targetOf(dev), copy ? copy : text, ctm, scissor); }
  fz_always(ctx) { fz_drop_text(ctx, copy); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void filterClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text,
                          const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
  fz_text* copy = withoutNotdef(ctx, dev, text, ctm);
  fz_try(ctx) { fz_clip_stroke_text(ctx, targetOf(dev), copy ? copy : text, stroke, ctm, scissor); }
  fz_always(ctx) { fz_drop_text(ctx, copy); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void filterIgnoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  reinterpret_cast<MendingDevice*>(dev)->state->invisibleGlyphs += glyphCount(text);
  if (fz_device* paths = pathsOf(dev)) {
    fz_try(ctx) { fz_ignore_text(ctx, paths, text, ctm); }
    fz_catch(ctx) { pathsFailed(dev); }
  }
  fz_text* copy = withoutNotdef(ctx, dev, text, ctm);
  fz_try(ctx) { fz_ignore_text(ctx, targetOf(dev), copy ? copy : text, ctm); }
  fz_always(ctx) { fz_drop_text(ctx, copy); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void filterFillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd,
                    fz_matrix ctm, fz_colorspace* cs, const float* color, float alpha,
                    fz_color_params cp) {
  if (fz_device* paths = pathsOf(dev)) {
    fz_try(ctx) { fz_fill_path(ctx, paths, path, evenOdd, ctm, cs, color, alpha, cp); }
    fz_catch(ctx) { pathsFailed(dev); }
  }
  fz_fill_path(ctx, targetOf(dev), path, evenOdd, ctm, cs, color, alpha, cp);
}
void filterStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path,
                      const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
                      const float* color, float alpha, fz_color_params cp) {
  if (fz_device* paths = pathsOf(dev)) {
    fz_try(ctx) { fz_stroke_path(ctx, paths, path, stroke, ctm, cs, color, alpha, cp); }
    fz_catch(ctx) { pathsFailed(dev); }
  }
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
  if (fz_device* paths = pathsOf(dev)) {
    fz_try(ctx) { fz_fill_shade(ctx, paths, shade, ctm, alpha, cp); }
    fz_catch(ctx) { pathsFailed(dev); }
  }
  fz_fill_shade(ctx, targetOf(dev), shade, ctm, alpha, cp);
}
void filterFillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha,
                     fz_color_params cp) {
  countImage(dev, image, ctm);
  fz_fill_image(ctx, targetOf(dev), image, ctm, alpha, cp);
}
void filterFillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                         fz_colorspace* cs, const float* color, float alpha, fz_color_params cp) {
  countImage(dev, image, ctm);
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

}  // namespace

fz_device* newTextMendingDevice(fz_context* ctx, fz_device* target, TextMendingState* state) {
  auto* dev = reinterpret_cast<MendingDevice*>(fz_new_device_of_size(ctx, sizeof(MendingDevice)));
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

}  // namespace folium
