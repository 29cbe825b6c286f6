// Walks blocks -> lines -> chars in MuPDF's order. Runs split where the font name changes or the
// size differs by more than 0.01 pt; the spaces MuPDF inserts take the following char's font.
#include "folium/LayoutBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "folium/ImageEncoder.h"
#include "folium/png/Resolution.h"
#include "folium/text/Accents.h"
#include "folium/text/CharHeight.h"
#include "folium/text/LogicalOrder.h"
#include "platform/utf.h"

namespace folium {
namespace {

constexpr double kSizeTolerance = 0.01;
// A gap wider than this (in em) between joined fragments gets one space, as MuPDF does itself.
constexpr float kSpaceGapEm = 0.15f;
// Inside one of MuPDF's lines MuPDF spaces gaps from 0.15 em on; gaps from 0.1 em on are visible
// too (a table of contents' title and its leader dots at 0.11 em; kerning stays below 0.1 em).
constexpr float kInnerSpaceGapEm = 0.1f;
// Baselines closer than this (in em) count as one.
constexpr float kBaselineEm = 0.2f;
// Fragments overlapping more than this (in em) are not joined: the text went backwards.
constexpr float kOverlapEm = 0.25f;

struct FontInfo {
  fz_font* font = nullptr;
  std::string name;
  std::uint32_t flags = 0;
};

// The PANOSE number of an embedded font program; MuPDF keeps none of its own. A font MuPDF put in
// place of one the PDF does not embed is skipped: its number would describe the stand-in.
bool readPanose(fz_context* ctx, fz_font* font, std::array<std::uint8_t, 10>& out) {
  const fz_font_flags_t* flags = fz_font_flags(font);
  if (flags == nullptr || flags->ft_substitute) return false;
  auto face = static_cast<FT_Face>(fz_font_ft_face(ctx, font));
  if (face == nullptr) return false;
  bool found = false;
  fz_lock(ctx, FZ_LOCK_FREETYPE);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF) {
    std::copy(std::begin(os2->panose), std::end(os2->panose), out.begin());
    found = std::any_of(out.begin(), out.end(), [](std::uint8_t b) { return b != 0; });
  }
  fz_unlock(ctx, FZ_LOCK_FREETYPE);
  return found;
}

// True when the page's table holds a number for `name` (read now if the name is new).
bool notePanose(fz_context* ctx, fz_font* font, const std::string& name, PageLayout& layout) {
  for (const FontPanose& f : layout.panoses) {
    if (f.font == name) return true;
  }
  FontPanose entry;
  entry.font = name;
  if (!readPanose(ctx, font, entry.panose)) return false;
  layout.panoses.push_back(std::move(entry));
  return true;
}

void describeFont(fz_context* ctx, fz_font* font, FontInfo& info, PageLayout& layout) {
  if (info.font == font && font != nullptr) return;
  info.font = font;
  info.name.clear();
  info.flags = 0;
  if (font == nullptr) return;
  const char* name = fz_font_name(ctx, font);
  if (name == nullptr) name = "";
  // A subset font is named "ABCDEF+Name".
  bool subset = std::strlen(name) > 7 && name[6] == '+';
  for (int i = 0; subset && i < 6; ++i) subset = name[i] >= 'A' && name[i] <= 'Z';
  if (subset) name += 7;
  info.name.assign(name, std::min<std::size_t>(std::strlen(name), 31));
  if (fz_font_is_bold(ctx, font)) info.flags |= kPdfTextBold;
  if (fz_font_is_italic(ctx, font)) info.flags |= kPdfTextItalic;
  if (fz_font_is_monospaced(ctx, font)) info.flags |= kPdfTextFixedPitch;
  if (fz_font_is_serif(ctx, font)) info.flags |= kPdfTextSerif;
  if (notePanose(ctx, font, info.name, layout)) info.flags |= kPdfTextHasPanose;
}

Box toBox(fz_rect r) { return Box{r.x0, r.y0, r.x1, r.y1}; }

// A character's box, no taller than a face's line (text/CharHeight.h) whatever box its face gives.
fz_rect charBox(const fz_stext_char& ch, fz_point dir) {
  const auto point = [](fz_point p) { return text::Point{p.x, p.y}; };
  const text::Quad q = text::trimTallQuad(
      text::Quad{point(ch.quad.ul), point(ch.quad.ur), point(ch.quad.ll), point(ch.quad.lr)},
      point(ch.origin), ch.size, point(dir));
  const auto back = [](text::Point p) { return fz_point{p.x, p.y}; };
  return fz_rect_from_quad(fz_quad{back(q.ul), back(q.ur), back(q.ll), back(q.lr)});
}

bool standsOn(const fz_rect& accent, const fz_rect& letter) {
  return text::accentStandsOn(accent.x0, accent.x1, accent.y0, accent.y1, letter.x0, letter.x1,
                              letter.y0, letter.y1);
}

// An accent drawn right after its letter and over it: the letter just written takes it. True
// when it did.
bool composeIntoLast(LayoutLine& line, char32_t accent) {
  if (line.runs.empty() || line.runs.back().text.empty()) return false;
  char16_t& letter = line.runs.back().text.back();
  if (letter >= 0xD800 && letter <= 0xDFFF) return false;
  const char32_t composed = text::composeAccent(letter, accent);
  if (composed == 0 || composed > 0xFFFF) return false;
  letter = static_cast<char16_t>(composed);
  return true;
}

// Where the previous fragment ended, to decide whether the next one continues its row.
struct Tail {
  bool valid = false;
  fz_point dir{1, 0};
  fz_point origin{0, 0};  // origin of the last char
  float end = 0;          // far edge of the last char, along dir
  float size = 0;
  bool endsWithSpace = false;
};

float along(fz_point p, fz_point dir) { return p.x * dir.x + p.y * dir.y; }
float across(fz_point p, fz_point dir) { return p.x * dir.y - p.y * dir.x; }

// What a character shows beside its font: its colour and the link it lies in. A space folium
// puts between fragments has neither of its own and takes those of the run it joins.
struct CharLook {
  std::uint32_t colour = 0;  // 0x00BBGGRR
  int link = -1;
  int shade = -1;  // the box filled behind it (an index into the page's paths), -1: none
  bool inherit = false;
};
constexpr CharLook kJoinedSpace{0, -1, -1, true};

// A box filled behind text this many times as tall as the text at most shades it (a highlighter,
// a shaded line); larger ones are panels and table cells.
constexpr float kShadeHeight = 2.5f;

// The last box filled with straight sides that holds the middle of `box` and is not much taller.
int shadeAt(const std::vector<stPdfPath>& paths, const fz_rect& box) {
  const float x = (box.x0 + box.x1) / 2;
  const float y = (box.y0 + box.y1) / 2;
  const float height = box.y1 - box.y0;
  for (std::size_t i = paths.size(); i-- > 0;) {
    const stPdfPath& p = paths[i];
    if ((p.nKind & kPdfPathFill) == 0 || (p.nKind & kPdfPathStraight) == 0) continue;
    if (x < p.left || x > p.right || y < p.top || y > p.bottom) continue;
    return p.bottom - p.top <= kShadeHeight * height ? static_cast<int>(i) : -1;
  }
  return -1;
}

// MuPDF's sRGB 0xRRGGBB as a COLORREF, 0x00BBGGRR.
std::uint32_t colourRefOf(int rgb) {
  const auto v = static_cast<std::uint32_t>(rgb);
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// The link whose area holds the centre of `box`, or -1.
int linkAt(const std::vector<PageLink>& links, const fz_rect& box) {
  const float x = (box.x0 + box.x1) / 2;
  const float y = (box.y0 + box.y1) / 2;
  for (std::size_t i = 0; i < links.size(); ++i) {
    const Box& b = links[i].box;
    if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) return static_cast<int>(i);
  }
  return -1;
}

CharLook lookOf(const fz_stext_char& ch, const fz_rect& box, const std::vector<PageLink>& links,
                const std::vector<stPdfPath>& paths) {
  return CharLook{colourRefOf(ch.color), links.empty() ? -1 : linkAt(links, box),
                  paths.empty() ? -1 : shadeAt(paths, box), false};
}

void addChar(LayoutLine& line, const FontInfo& font, double size, int c, const Box& box,
             const CharLook& look) {
  const bool sameLook =
      look.inherit || line.runs.empty() ||
      (line.runs.back().colour == look.colour && line.runs.back().link == look.link &&
       line.runs.back().shade == look.shade);
  if (line.runs.empty() || line.runs.back().font != font.name ||
      std::fabs(line.runs.back().size - size) > kSizeTolerance || !sameLook) {
    LayoutRun run;
    run.font = font.name;
    run.size = size;
    run.flags = font.flags;
    if (!look.inherit) {
      run.colour = look.colour;
      run.link = look.link;
      run.shade = look.shade;
    } else if (!line.runs.empty()) {
      run.colour = line.runs.back().colour;
      run.link = line.runs.back().link;
      run.shade = line.runs.back().shade;
    }
    line.runs.push_back(std::move(run));
  }
  LayoutRun& run = line.runs.back();
  platform::AppendUtf16(run.text, static_cast<char32_t>(c));  // a negative c: U+FFFD
  run.box.include(box);
  line.box.include(box);
}

// One character of a line with the run it came from.
struct LineChar {
  char32_t c;
  std::size_t run;
};

std::vector<LineChar> charsOf(const LayoutLine& line) {
  std::vector<LineChar> chars;
  for (std::size_t r = 0; r < line.runs.size(); ++r) {
    const std::u16string& t = line.runs[r].text;
    for (std::size_t i = 0; i < t.size();) {
      chars.push_back(LineChar{platform::NextCodePoint(t, &i), r});
    }
  }
  return chars;
}

// Right-to-left text comes from MuPDF in drawing order, left to right. The line's characters are
// put into reading order, presentation forms replaced by the letters they show, and regrouped
// into runs of their source runs. Readers take a line's runs
// in ascending left, so in a line written right to left each run's box is mirrored within the
// line: the run read first gets the smallest left.
void putInReadingOrder(LayoutLine& line) {
  const bool rightToLeft = std::any_of(line.runs.begin(), line.runs.end(), [](const LayoutRun& r) {
    return text::mayHoldRightToLeft(r.text);
  });
  if (!rightToLeft) return;
  const std::vector<LineChar> chars = charsOf(line);
  std::u32string visual;
  visual.reserve(chars.size());
  for (const LineChar& ch : chars) visual += ch.c;
  const text::LogicalOrder order = text::logicalOrder(visual);
  if (order.order.empty()) return;
  std::vector<LayoutRun> runs;
  for (std::size_t i = 0; i < order.order.size(); ++i) {
    const LineChar& ch = chars[order.order[i]];
    if (runs.empty() || i == 0 || chars[order.order[i - 1]].run != ch.run) {
      const LayoutRun& src = line.runs[ch.run];
      LayoutRun run;
      run.font = src.font;
      run.size = src.size;
      run.flags = src.flags;
      run.colour = src.colour;
      run.link = src.link;
      run.shade = src.shade;
      run.box = src.box;
      if (order.rightToLeft && !src.box.empty()) {
        run.box.left = line.box.left + (line.box.right - src.box.right);
        run.box.right = line.box.left + (line.box.right - src.box.left);
      }
      runs.push_back(std::move(run));
    }
    const char32_t c = order.mirrored[i] ? text::mirrorOf(ch.c) : ch.c;
    const std::u32string_view letters = text::lettersOfPresentationForm(c);
    if (letters.empty()) {
      platform::AppendUtf16(runs.back().text, c);
    } else {
      for (const char32_t letter : letters) platform::AppendUtf16(runs.back().text, letter);
    }
  }
  line.runs = std::move(runs);
}

// Bitonal scans are often stored at thousands of pixels per inch. Kept whole, a page's worth costs
// a hundred megapixels of PNG rows (a third of a long document's conversion time) and megabytes
// of the document, for detail no screen or printer of the document shows. An image shown at more
// than kShrinkAbovePpi is shrunk by the largest power of two that keeps it at kKeptPpi (a common
// print resolution for pictures in documents) or more; shrunk, its blocks average to grey.
constexpr double kShrinkAbovePpi = 600;
constexpr double kKeptPpi = 220;

int shrinkFactor(double ppi) {
  if (!(ppi > kShrinkAbovePpi)) return 1;
  int factor = 1;
  while (factor * 2 <= kMaxShrink && ppi / (factor * 2) >= kKeptPpi) factor *= 2;
  return factor;
}

}  // namespace

PageLayout buildLayout(fz_context* ctx, fz_stext_page* text, fz_rect bounds, bool withImages,
                       int* pFailedImages, const std::vector<PageLink>& links,
                       const std::vector<stPdfPath>& paths) {
  PageLayout layout;
  layout.bounds = toBox(bounds);
  FontInfo font;
  Tail tail;
  for (fz_stext_block* block = text->first_block; block != nullptr; block = block->next) {
    if (block->type == FZ_STEXT_BLOCK_IMAGE) {
      tail.valid = false;
      if (!withImages || block->u.i.image == nullptr) continue;
      LayoutLine line;
      line.isImage = true;
      line.box = toBox(block->bbox);
      const double shownWidth = block->bbox.x1 - block->bbox.x0;
      const double shownHeight = block->bbox.y1 - block->bbox.y0;
      EncodedImage encoded =
          encodeImage(ctx, block->u.i.image,
                      shrinkFactor(png::shownResolution(block->u.i.image->w, block->u.i.image->h,
                                                        shownWidth, shownHeight)));
      line.imageWidth = encoded.width;
      line.imageHeight = encoded.height;
      line.imageBytes = std::move(encoded.bytes);
      // The bytes carry the resolution the page shows the image at, so that a document made of
      // them can show it at the same size.
      png::stampResolution(line.imageBytes, png::shownResolution(line.imageWidth, line.imageHeight,
                                                                 shownWidth, shownHeight));
      if (line.imageBytes.empty()) {
        if (pFailedImages != nullptr) ++*pFailedImages;
        continue;
      }
      layout.lines.push_back(std::move(line));
      continue;
    }
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (fz_stext_line* src = block->u.t.first_line; src != nullptr; src = src->next) {
      fz_stext_char* first = src->first_char;
      if (first == nullptr) continue;
      const float firstSize = first->size > 0 ? first->size : 1.0f;
      bool join = false;
      float gap = 0;
      if (tail.valid && src->wmode == 0 && std::fabs(src->dir.x - tail.dir.x) < 0.01f &&
          std::fabs(src->dir.y - tail.dir.y) < 0.01f) {
        const float em = std::max(tail.size, firstSize);
        const fz_point delta{first->origin.x - tail.origin.x, first->origin.y - tail.origin.y};
        const fz_rect firstBox = charBox(*first, src->dir);
        const float start = std::min(along(fz_point{firstBox.x0, firstBox.y0}, tail.dir),
                                     along(fz_point{firstBox.x1, firstBox.y1}, tail.dir));
        gap = start - tail.end;
        join = std::fabs(across(delta, tail.dir)) < kBaselineEm * em && gap > -kOverlapEm * em &&
               gap < kJoinGapEm * em;
        if (join && gap > kSpaceGapEm * em && !tail.endsWithSpace && first->c != ' ') {
          describeFont(ctx, first->font, font, layout);
          addChar(layout.lines.back(), font, first->size, ' ', Box{}, kJoinedSpace);
        }
      }
      if (!join) layout.lines.emplace_back();
      LayoutLine& line = layout.lines.back();
      fz_stext_char* last = first;
      // Each character's box is worked out once: it serves the gap before it and its run.
      fz_rect lastBox = charBox(*first, src->dir);
      char32_t heldAccent = 0;  // drawn before the letter it stands on, which takes it
      for (fz_stext_char* ch = first; ch != nullptr; ch = ch->next) {
        describeFont(ctx, ch->font, font, layout);
        const fz_rect b = ch == first ? lastBox : charBox(*ch, src->dir);
        // Accents drawn as glyphs of their own ("na¨ıve") join the letter under them.
        if (const char32_t accent = src->wmode == 0 ? text::combiningAccentOf(ch->c) : 0) {
          if (ch != first && last->c != ' ' && standsOn(b, lastBox) &&
              composeIntoLast(line, accent)) {
            continue;
          }
          fz_stext_char* next = ch->next;
          if (next != nullptr && text::composeAccent(next->c, accent) != 0 &&
              standsOn(b, charBox(*next, src->dir))) {
            heldAccent = accent;
            continue;
          }
        }
        if (ch != first && src->wmode == 0 && ch->c != ' ' && last->c != ' ') {
          // A visible gap inside MuPDF's line that MuPDF left without a space.
          const fz_rect& a = lastBox;
          const float end = std::max(along(fz_point{a.x0, a.y0}, src->dir),
                                     along(fz_point{a.x1, a.y1}, src->dir));
          const float start = std::min(along(fz_point{b.x0, b.y0}, src->dir),
                                       along(fz_point{b.x1, b.y1}, src->dir));
          const float em = std::max(last->size, ch->size);
          if (em > 0 && start - end > kInnerSpaceGapEm * em) {
            addChar(line, font, ch->size, ' ', Box{}, kJoinedSpace);
          }
        }
        int c = ch->c;
        if (heldAccent != 0) {
          c = static_cast<int>(text::composeAccent(static_cast<char32_t>(ch->c), heldAccent));
          heldAccent = 0;
        }
        addChar(line, font, ch->size, c, toBox(b), lookOf(*ch, b, links, paths));
        last = ch;
        lastBox = b;
      }
      tail.valid = src->wmode == 0;
      tail.dir = src->dir;
      tail.origin = last->origin;
      tail.end = std::max(along(fz_point{lastBox.x0, lastBox.y0}, src->dir),
                          along(fz_point{lastBox.x1, lastBox.y1}, src->dir));
      tail.size = last->size > 0 ? last->size : 1.0f;
      tail.endsWithSpace = last->c == ' ';
    }
  }
  for (LayoutLine& line : layout.lines) {
    if (!line.isImage) putInReadingOrder(line);
  }
  return layout;
}

}  // namespace folium
