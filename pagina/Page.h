// The page model: a page read as a document. page -> regions (bands and columns, in reading
// order) -> blocks of a kind (each one Word paragraph) -> lines -> runs. It is built from
// folium's page record (PageBuilder.h) and walked by the convertors, which then only write. The
// lines and runs point into the page record: the model lives no longer than the record it was
// built from. Distances are page units (points), y down.
//
// What each kind of block carries, beyond its lines, region and layout:
// - Body: running text. Its lines join into one paragraph that reflows (no line breaks), with a
//   space between two lines where the words need one; `alignment` says whether it was justified.
// - Heading: `level` 1-6, from the ranks of size and weight across the whole document
//   (DocumentFonts.h); one short line or a few lines of the same style.
// - ListItem: `level` 0-8 (nesting, from the label's indent), `list` the label's kind, value and
//   punctuation. The label's characters are not in the runs (the first runs' `skip`): the
//   numbering draws it.
// - Preformatted: every line kept as it stands, with `leading` spaces before its first run; a
//   line break between lines, never reflowed.
// - Header, Footer: a running head or page number repeated on most pages (the same shape as Body;
//   the document's header or footer, not its body).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "folium/folium.h"
#include "pagina/PageRegions.h"

namespace pagina {

enum class BlockKind : std::uint8_t { Body, Heading, ListItem, Preformatted, Header, Footer };

enum class ListLabel : std::uint8_t {
  Bullet,
  Decimal,
  LowerLetter,
  UpperLetter,
  LowerRoman,
  UpperRoman
};

enum class Alignment : std::uint8_t { Left, Justified, Center, Right };

// A list item's label as the page drew it: "(iv)" is LowerRoman, value 4, prefix "(", suffix ")".
struct ListMark {
  ListLabel label = ListLabel::Bullet;
  std::int32_t value = 0;  // the label's number (1 for "1.", "a)", "i."); 0 for a bullet
  std::u16string prefix;   // text before the number
  std::u16string suffix;   // text after it
  std::u16string bullet;   // a bullet's own character
};

// One item of the page record: text of one font and size, or an image. `skip` leading code units
// of the text are not part of the run (a list label that the numbering draws instead).
struct Run {
  const stPdfItem* item = nullptr;  // never null in a model
  std::int32_t skip = 0;
};

struct Line {
  const stPdfLine* record = nullptr;  // its items sorted by left
  float left = 0, top = 0, right = 0, bottom = 0;
  float size = 0;           // the font size most of its characters have; 0 without text
  bool bold = false;        // every letter of it is bold
  bool monospaced = false;  // every letter of it is set in a fixed-pitch face
  // Preformatted: spaces that stood before its first character (after the line before it, when
  // it continues that line's row).
  std::int32_t leading = 0;
  bool continuesRow = false;  // the line before it in the block stands on the same row
  std::vector<Run> runs;      // left to right; at least one
};

struct Block {
  BlockKind kind = BlockKind::Body;
  std::int32_t level = 0;  // Heading 1-6; ListItem 0-8; 0 otherwise
  ListMark list;           // ListItem only
  Alignment alignment = Alignment::Left;
  bool rightToLeft = false;  // most letters are of right-to-left scripts: indents mirror
  std::int32_t region = 0;   // index into Page::regions
  // Layout in points. Indents count from the region's text margin (its right one for a
  // right-to-left block); `firstLine` is relative to `indent` and negative for a hanging line.
  float spaceBefore =
      0;  // from the paragraph above (its last baseline to this first one, less a line)
  float lineSpacing = 0;  // baseline to baseline; 0 for a single line
  float indent = 0;
  float firstLine = 0;
  std::vector<Line> lines;  // top to bottom
};

struct Region {
  page_regions::RegionKind kind = page_regions::RegionKind::Band;
  std::int32_t band = 0;
  float left = 0, top = 0, right = 0, bottom = 0;  // the region's edges
  float margin = 0;       // its text margin: the smallest left of its lines
  float rightMargin = 0;  // the greatest right of its lines
};

struct Page {
  float left = 0, top = 0, right = 0, bottom = 0;
  std::vector<Region> regions;  // reading order
  std::vector<Block> blocks;    // reading order; each names its region
};

const char* kindName(BlockKind kind);

}  // namespace pagina
