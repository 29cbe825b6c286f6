// A device in front of the structured-text device that mends three faults of MuPDF's character
// mapping. Glyphs drawn with the font's .notdef glyph (glyph 0) that map to no character show
// nothing on the page, yet the text device would turn each into U+FFFD: they are left out.
// Other unmapped glyphs that draw nothing are spaces.
// Dingbats glyphs are named "a1".."a191", which MuPDF reads as U+FFFD or as character codes
// (so "a202" became "Ê"): their characters come from the font's own Unicode table instead.
// It also leaves out the glyphs wholly outside a clip box (the page's), as the text device would
// itself, only cheaper. Everything else passes to the target unchanged.
#pragma once

#include <vector>

extern "C" {
#include <mupdf/fitz.h>
}

namespace folium {

struct DingbatsMap {
  fz_font* font = nullptr;
  std::vector<int> unicodeOfGlyph;  // 0 where the font has no character for a glyph
};

// Owned by the caller of the page run, made before MuPDF runs the page: nothing C++ allocates may
// throw through MuPDF's C frames. Growth inside the callbacks catches std::bad_alloc itself and
// marks the state, and the callback then raises MuPDF's own memory error.
struct TextMendingState {
  std::vector<DingbatsMap> dingbats;
  bool outOfMemory = false;
  // When set, also receives the page's paths, shadings and invisible text as they come (the text
  // unmended), so that one run of the page serves the text and the path recorder. Its own failure
  // (no memory for a mark) sets pathsFailed and ends only its part: the text goes on.
  fz_device* paths = nullptr;
  bool pathsFailed = false;
  // Glyphs wholly outside clipBox are left out, when clipToBox is set.
  bool clipToBox = false;
  fz_rect clipBox{};
  // What the page puts in ink, counted as it goes (for telling a scanned page): glyphs drawn
  // visibly and invisibly (render mode 3), and the images with the part of clipBox they cover.
  int visibleGlyphs = 0;
  int invisibleGlyphs = 0;
  int images = 0;
  double imageArea = 0;    // square points inside clipBox, summed over the images
  double imagePixels = 0;  // the pixels of those images, in the same proportion
};

// A device passing everything to `target` with the text mended; `state` must outlive it. Throws
// MuPDF errors (call it inside fz_try); drop it with fz_drop_device after closing it.
fz_device* newTextMendingDevice(fz_context* ctx, fz_device* target, TextMendingState* state);

}  // namespace folium
