// Paragraphs are cut inside the analysis's blocks only: a gap of a block's size already separates
// paragraphs, so the rules look at lines that sit close. A right-to-left block is read mirrored,
// so the same rules serve it with its start on the right.
#include "pagina/PageBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "pagina/LineMeasure.h"
#include "pagina/LineRules.h"
#include "pagina/PageAnalysis.h"
#include "pagina/PageRecordView.h"

namespace pagina {
namespace {

// Lefts closer than this are one indent: one list level, one hanging edge.
constexpr float kSameLeft = 3.0f;
// Word's single spacing is about this many times the line's height.
constexpr float kSingleLine = 1.15f;
// A justified line ends this close to the right edge (ems).
constexpr float kFlushEms = 0.6f;
// Indents reach at most this share of the region's width.
constexpr float kMaxIndentShare = 1.0f / 3.0f;

struct Facts {
  LineFacts facts;
  stPdfLine* record = nullptr;
  bool imageOnly = false;
  LabelMatch label;     // length 0: none
  float textStart = 0;  // where the text after the label starts
  std::int32_t heading = 0;
};

bool hasText(const stPdfLine& line) {
  for (std::int32_t k = 0; k < page_record::itemCount(line); ++k) {
    if (page_record::nonEmptyTextOf(line.ppItems[k]) != nullptr) return true;
  }
  return false;
}

// Where the text after the first `length` code units starts: the left of the item that holds
// the next character, or inside an item at its mean advance.
float textStartAfter(const stPdfLine& line, std::int32_t length) {
  std::int32_t seen = 0;
  for (std::int32_t k = 0; k < page_record::itemCount(line); ++k) {
    const stPdfItem* item = line.ppItems[k];
    const stPdfText* text = page_record::nonEmptyTextOf(item);
    if (text == nullptr) continue;
    if (seen + text->nChars > length) {
      const std::int32_t inside = length - seen;
      const float advance = (item->right - item->left) / static_cast<float>(text->nChars);
      return item->left + advance * static_cast<float>(inside);
    }
    seen += text->nChars;
  }
  return line.right;
}

float median(std::vector<float> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

LineFacts mirrored(LineFacts f, float axis) {
  const float left = axis - f.right;
  f.right = axis - f.left;
  f.left = left;
  return f;
}

// The runs of a line, the first `skip` code units of text left out.
std::vector<Run> runsOf(const stPdfLine& line, std::int32_t skip) {
  std::vector<Run> runs;
  for (std::int32_t k = 0; k < page_record::itemCount(line); ++k) {
    const stPdfItem* item = line.ppItems[k];
    if (item == nullptr || item->pData == nullptr) continue;
    const stPdfText* text = page_record::textOf(item);
    Run run{item, 0};
    if (text != nullptr && skip > 0) {
      const std::int32_t here = std::min(skip, std::max(text->nChars, 0));
      skip -= here;
      if (here >= text->nChars) continue;  // the whole item was label
      run.skip = here;
    }
    runs.push_back(run);
  }
  return runs;
}

Line modelLine(const Facts& f, std::int32_t skip) {
  Line line;
  line.record = f.record;
  line.left = f.facts.left;
  line.top = f.facts.top;
  line.right = f.facts.right;
  line.bottom = f.facts.bottom;
  line.size = f.facts.size;
  line.bold = f.facts.bold;
  line.monospaced = f.facts.monospaced;
  line.runs = runsOf(*f.record, skip);
  return line;
}

// The spaces that stood before a fixed-pitch line's first character, from its left against the
// block's, at the face's advance.
std::int32_t leadingSpaces(const stPdfLine& line, float blockLeft) {
  for (std::int32_t k = 0; k < page_record::itemCount(line); ++k) {
    const stPdfItem* item = line.ppItems[k];
    const stPdfText* text = page_record::nonEmptyTextOf(item);
    if (text == nullptr) continue;
    const float advance = (item->right - item->left) / static_cast<float>(text->nChars);
    if (!(advance > 0)) return 0;
    const float n = std::round((line.left - blockLeft) / advance);
    return n > 0 && n < 200 ? static_cast<std::int32_t>(n) : 0;
  }
  return 0;
}

// Two lines of one row: the second starts above the first's middle.
bool sharesRow(const LineFacts& a, const LineFacts& b) {
  return b.top < a.bottom - 0.5f * std::max(a.bottom - a.top, 1.0f);
}

struct Cut {
  std::size_t begin;
  std::size_t end;
  BlockKind kind;
};

// A one-line item's text start is only estimated; an item of two lines or more at the same
// label position shows where the page really hangs its text.
void hangListItems(Page& page) {
  struct Hang {
    std::int32_t region;
    float label;
    float indent;
  };
  std::vector<Hang> known;
  for (const Block& b : page.blocks) {
    if (b.kind == BlockKind::ListItem && b.lines.size() >= 2) {
      known.push_back({b.region, b.indent + b.firstLine, b.indent});
    }
  }
  for (Block& b : page.blocks) {
    if (b.kind != BlockKind::ListItem || b.lines.size() >= 2) continue;
    const float label = b.indent + b.firstLine;
    for (const Hang& h : known) {
      if (h.region == b.region && std::fabs(h.label - label) <= kSameLeft && h.indent > label) {
        b.indent = h.indent;
        b.firstLine = label - h.indent;
        break;
      }
    }
  }
}

}  // namespace

Page buildPage(stPdfPage* record, const DocumentFonts& fonts) {
  Page page;
  if (record == nullptr) return page;
  page.left = record->left;
  page.top = record->top;
  page.right = record->right;
  page.bottom = record->bottom;
  std::vector<page_regions::PageRegion> regions;
  const LayoutBlockList blocks =
      page_analysis::analysePage(record, page_analysis::defaultBlockAllocator, &regions);
  for (const page_regions::PageRegion& r : regions) {
    Region region;
    region.kind = r.kind;
    region.band = r.band;
    region.left = r.left;
    region.top = r.top;
    region.right = r.right;
    region.bottom = r.bottom;
    region.margin = r.right;
    region.rightMargin = r.left;
    page.regions.push_back(region);
  }
  for (const LayoutBlock* b = blocks.get(); b != nullptr; b = b->next) {
    Region& region = page.regions[static_cast<std::size_t>(b->region)];
    for (std::int32_t k = 0; k < b->lineCount; ++k) {
      region.margin = std::min(region.margin, b->lines[k]->left);
      region.rightMargin = std::max(region.rightMargin, b->lines[k]->right);
    }
  }
  for (Region& region : page.regions) {
    if (region.margin > region.rightMargin) {
      region.margin = region.left;
      region.rightMargin = region.right;
    }
  }

  // Label lefts of the page's list items, for their nesting levels.
  std::vector<float> labelLefts;
  float previousBottom = 0;  // the last paragraph's last line, for the spacing of the next
  std::int32_t previousRegion = -1;

  for (const LayoutBlock* b = blocks.get(); b != nullptr; b = b->next) {
    const Region& region = page.regions[static_cast<std::size_t>(b->region)];
    const bool rtl = b->rightToLeft;
    const float axis = region.left + region.right;  // mirrors a right-to-left block's lines
    std::vector<Facts> lines;
    for (std::int32_t k = 0; k < b->lineCount; ++k) {
      Facts f;
      f.record = b->lines[k];
      f.facts = measureLine(*f.record);
      f.imageOnly = !hasText(*f.record);
      if (rtl) f.facts = mirrored(f.facts, axis);
      lines.push_back(std::move(f));
    }
    // The block's frame: its lines' edges (a short block: its region's) and usual pitch. A
    // picture standing beside the words (the text flows around it) is no measure of how far
    // their lines run, nor of their pitch.
    const bool anyText =
        std::any_of(lines.begin(), lines.end(), [](const Facts& f) { return !f.imageOnly; });
    const auto measured = [&](std::size_t i) { return !anyText || !lines[i].imageOnly; };
    Frame frame;
    frame.left = std::numeric_limits<float>::max();
    frame.right = std::numeric_limits<float>::lowest();
    std::vector<float> pitches;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!measured(i)) continue;
      frame.left = std::min(frame.left, lines[i].facts.left);
      frame.right = std::max(frame.right, lines[i].facts.right);
      if (i > 0 && measured(i - 1)) {
        const float d = lines[i].facts.bottom - lines[i - 1].facts.bottom;
        if (d > 0 && lines[i].facts.top >= lines[i - 1].facts.bottom - 0.5f * lines[i].facts.size) {
          pitches.push_back(d);
        }
      }
    }
    frame.pitch = median(pitches);
    if (lines.size() <= 2) {
      frame.right = std::max(frame.right, rtl ? axis - region.margin : region.rightMargin);
    }
    const float margin = rtl ? axis - region.rightMargin : region.margin;

    for (std::size_t i = 0; i < lines.size(); ++i) {
      Facts& f = lines[i];
      if (f.imageOnly) continue;
      // A label starts a row: a sign in the middle of one ("+ , - . /") is no bullet.
      const bool startsRow = i == 0 || !sharesRow(lines[i - 1].facts, f.facts);
      if (!f.facts.monospaced && startsRow) f.label = matchLabel(f.facts.text);
      if (f.label.length > 0) f.textStart = textStartAfter(*f.record, f.label.length);
      if (rtl) f.textStart = f.facts.right;  // mirrored: the label's side is the start
      const std::int32_t level = fonts.headingLevel(f.facts.size, f.facts.bold);
      // A head that shares its row with other text is run in: "Type specialization. All ...".
      const bool alone =
          startsRow && (i + 1 == lines.size() || !sharesRow(f.facts, lines[i + 1].facts));
      if (alone && looksLikeHeading(f.facts, level)) {
        // "1. Purpose": a numbered heading, not a list item.
        f.heading = level;
        f.label = LabelMatch{};
      }
    }

    // Lines beside a picture of the block run only up to it (the text flows around it): the
    // frame of a line and the next one stops at a picture level with them on either side.
    std::vector<const LineFacts*> pictures;
    for (const Facts& q : lines) {
      if (q.imageOnly && anyText) pictures.push_back(&q.facts);
    }
    const auto besidePictures = [&](Frame around, const LineFacts& line, const LineFacts& next) {
      for (const LineFacts* q : pictures) {
        for (const LineFacts* l : {&line, &next}) {
          if (q->top >= l->bottom || q->bottom <= l->top) continue;
          if (q->left >= l->right) around.right = std::min(around.right, q->left);
          if (q->right <= l->left) around.left = std::max(around.left, q->right);
        }
      }
      return around;
    };

    // Cut the block into paragraphs.
    std::vector<Cut> cuts;
    std::int32_t lastText = -1;  // the last line holding text, for the lines after a picture
    // Where the lines beside a picture stop: a paragraph set beside it keeps that measure below
    // it, until a line runs past it.
    float narrowRight = 0;
    auto kindOf = [&](const Facts& f) {
      if (f.facts.monospaced && f.heading == 0) return BlockKind::Preformatted;
      if (f.label.length > 0) return BlockKind::ListItem;
      return BlockKind::Body;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Facts& f = lines[i];
      bool cut = i == 0;
      if (!cut) {
        const Facts& p = lines[i - 1];
        Cut& open = cuts.back();
        const BlockKind kind = kindOf(f);
        const bool labelOnly =
            p.label.length > 0 && p.label.length >= static_cast<std::int32_t>(p.facts.text.size());
        const bool sameRow = sharesRow(p.facts, f.facts) && f.facts.left >= p.facts.right;
        if (labelOnly && sameRow && open.kind == BlockKind::ListItem && open.end == i &&
            kind == BlockKind::Body) {
          // A label drawn apart from its text, on the same row: the text starts the item.
          cut = false;
          lines[open.begin].textStart = f.facts.left;
        } else if (p.heading > 0 && f.heading == p.heading && open.kind == BlockKind::Body &&
                   open.end - open.begin < static_cast<std::size_t>(kHeadingMaxLines) &&
                   f.facts.bottom - p.facts.bottom <=
                       1.5f * std::max(p.facts.bottom - p.facts.top, 1.0f)) {
          cut = false;  // a heading set on two or three lines, centred or ragged
        } else if (sharesRow(p.facts, f.facts) &&
                   (kind == open.kind || open.kind == BlockKind::Preformatted)) {
          cut = false;  // one row drawn as several lines: code and its comment
        } else if (f.imageOnly) {
          // A picture among the words stays with them; one under a heading (a table's stand-in,
          // a figure) is no line of the heading.
          cut = p.heading > 0;
        } else if (lastText < 0) {
          cut = false;
        } else if (p.imageOnly) {
          // The picture's height is no gap between the words around it.
          Frame across = frame;
          across.pitch = 0;
          cut = open.kind == BlockKind::Preformatted || kind != BlockKind::Body ||
                endsParagraph(lines[static_cast<std::size_t>(lastText)].facts, f.facts, across);
        } else if (open.kind == BlockKind::Preformatted) {
          cut = kind != BlockKind::Preformatted ||
                (frame.pitch > 0 && f.facts.bottom - p.facts.bottom > frame.pitch * 1.6f);
        } else if (kind == BlockKind::Preformatted || kind == BlockKind::ListItem) {
          cut = true;
        } else if (open.kind == BlockKind::ListItem) {
          // An item's later lines hang at its text; a line back at the label's left goes on
          // only when the item's last line was full.
          // The text's start is estimated inside the label's item; a line near it hangs there.
          const Facts& head = lines[open.begin];
          const float em = std::max(head.facts.size, 1.0f);
          Frame item = frame;
          item.left = head.textStart;
          if (f.facts.left > head.facts.left + kFirstLineIndentEms * em &&
              f.facts.left < head.textStart + 1.5f * em) {
            item.left = f.facts.left;
          }
          cut = endsParagraph(p.facts, f.facts, item);
        } else {
          Frame around = besidePictures(frame, p.facts, f.facts);
          if (around.right < frame.right) {
            narrowRight = around.right;
          } else if (narrowRight > 0 && p.facts.right <= narrowRight) {
            around.right = narrowRight;  // below the picture, still the measure beside it
          } else {
            narrowRight = 0;
          }
          cut = endsParagraph(p.facts, f.facts, around) || IsContentsLine(p.record);
        }
      }
      if (cut) {
        cuts.push_back({i, i + 1, f.imageOnly ? BlockKind::Body : kindOf(f)});
      } else {
        cuts.back().end = i + 1;
      }
      if (!f.imageOnly) lastText = static_cast<std::int32_t>(i);
    }

    for (std::size_t c = 0; c < cuts.size(); ++c) {
      const Cut& cut = cuts[c];
      Block block;
      block.kind = cut.kind;
      block.rightToLeft = rtl;
      block.region = b->region;
      const Facts& first = lines[cut.begin];
      const Facts& last = lines[cut.end - 1];
      const std::size_t count = cut.end - cut.begin;
      // A heading: every line in one heading style, few and short.
      if (block.kind == BlockKind::Body && first.heading > 0 && count <= kHeadingMaxLines) {
        bool same = true;
        std::size_t chars = 0;
        for (std::size_t i = cut.begin; i < cut.end; ++i) {
          same = same && lines[i].heading == first.heading;
          chars += lines[i].facts.text.size();
        }
        if (same && chars <= static_cast<std::size_t>(kHeadingMaxChars)) {
          block.kind = BlockKind::Heading;
          block.level = first.heading;
        }
      }
      if (block.kind == BlockKind::ListItem) {
        block.list = first.label.mark;
        const float at = first.facts.left - margin;
        auto known = std::find_if(labelLefts.begin(), labelLefts.end(),
                                  [&](float l) { return std::fabs(l - at) <= kSameLeft; });
        if (known == labelLefts.end()) {
          labelLefts.push_back(at);
          std::sort(labelLefts.begin(), labelLefts.end());
        }
        std::int32_t level = 0;
        for (float l : labelLefts) {
          if (l < at - kSameLeft) ++level;
        }
        block.level = std::min(level, 8);
      }
      float blockLeft = first.facts.left;
      for (std::size_t i = cut.begin; i < cut.end; ++i)
        blockLeft = std::min(blockLeft, lines[i].facts.left);
      for (std::size_t i = cut.begin; i < cut.end; ++i) {
        const std::int32_t skip =
            i == cut.begin && block.kind == BlockKind::ListItem ? first.label.length : 0;
        Line line = modelLine(lines[i], skip);
        if (rtl) {
          line.left = lines[i].record->left;
          line.right = lines[i].record->right;
        }
        line.continuesRow = i > cut.begin && sharesRow(lines[i - 1].facts, lines[i].facts);
        if (block.kind == BlockKind::Preformatted) {
          const float from =
              line.continuesRow ? lines[i - 1].record->right : (rtl ? line.left : blockLeft);
          line.leading = leadingSpaces(*lines[i].record, from);
          if (line.continuesRow) line.leading = std::max(line.leading, 1);
        }
        if (!line.runs.empty()) block.lines.push_back(std::move(line));
      }
      if (block.lines.empty()) continue;

      // Alignment.
      if (block.kind == BlockKind::Body && count >= 2) {
        bool flush = true;
        for (std::size_t i = cut.begin; i + 1 < cut.end; ++i) {
          const float em = std::max(lines[i].facts.size, 1.0f);
          flush = flush && frame.right - lines[i].facts.right <= kFlushEms * em;
        }
        block.alignment = flush ? Alignment::Justified : Alignment::Left;
      }
      const float regionLeft = margin;
      const float regionRight = rtl ? axis - region.margin : region.rightMargin;
      if (block.kind == BlockKind::Body || block.kind == BlockKind::Heading) {
        const float before = first.facts.left - regionLeft;
        const float after = regionRight - first.facts.right;
        const float em = std::max(first.facts.size, 1.0f);
        const bool allCentred =
            before > 2 * em &&
            std::fabs(before - after) < std::max(2.0f, 0.05f * (regionRight - regionLeft));
        if (allCentred && (count == 1 || block.alignment == Alignment::Left))
          block.alignment = Alignment::Center;
        else if (count == 1 && after < 2 && before > (regionRight - regionLeft) / 3)
          block.alignment = Alignment::Right;
      }

      // Spacing: baselines (bottoms) apart, less one line. A list item's label may be a glyph
      // drawn below the text's baseline (a bullet of a symbol font): from its line to the next
      // the tops tell the pitch (the larger distance), or a two-line item would be set on half
      // of it and its lines overlap.
      std::vector<float> own;
      for (std::size_t i = cut.begin + 1; i < cut.end; ++i) {
        const LineFacts& a = lines[i - 1].facts;
        const LineFacts& b = lines[i].facts;
        const bool label = block.kind == BlockKind::ListItem && i == cut.begin + 1 &&
                           b.top >= (a.top + a.bottom) / 2;  // the next line is the next row
        const float d = label ? std::max(b.top - a.top, b.bottom - a.bottom) : b.bottom - a.bottom;
        if (d > 0 && !lines[i - 1].imageOnly && !lines[i].imageOnly) own.push_back(d);
      }
      block.lineSpacing = block.kind == BlockKind::Preformatted || count >= 2 ? median(own) : 0;
      const float height = std::max(first.facts.bottom - first.facts.top, 0.0f);
      const float oneLine = block.lineSpacing > 0 ? block.lineSpacing : height * kSingleLine;
      // A column after the first of its band follows the one before it in the document, not the
      // band above it on the page: it starts with no space of its own.
      const bool nextColumn =
          b->region > 0 && region.kind == page_regions::RegionKind::Column &&
          page.regions[static_cast<std::size_t>(b->region - 1)].band == region.band &&
          (b == blocks.get() || b->region != previousRegion);
      if (nextColumn) {
        block.spaceBefore = 0;
      } else if (c == 0) {
        // The analysis measured the gap from the block above (0 at the top of the page).
        block.spaceBefore =
            b->spaceBefore > 0 ? static_cast<float>(b->spaceBefore) + height - oneLine : 0;
      } else {
        block.spaceBefore = first.facts.bottom - previousBottom - oneLine;
      }
      block.spaceBefore = std::max(block.spaceBefore, 0.0f);
      previousBottom = last.facts.bottom;

      // Indents from the region's text margin.
      if (block.alignment == Alignment::Center) {
        block.indent = 0;
        block.firstLine = 0;
      } else if (block.kind == BlockKind::ListItem) {
        float textStart = first.textStart;
        if (count >= 2) {
          textStart = lines[cut.begin + 1].facts.left;
          for (std::size_t i = cut.begin + 1; i < cut.end; ++i)
            textStart = std::min(textStart, lines[i].facts.left);
        }
        block.indent = std::max(textStart - regionLeft, 0.0f);
        if (rtl) block.indent = std::max(first.facts.left - regionLeft, 0.0f);
        block.firstLine = std::max(first.facts.left - regionLeft, 0.0f) - block.indent;
      } else if (block.kind == BlockKind::Preformatted) {
        block.indent = std::max(blockLeft - regionLeft, 0.0f);
      } else {
        float rest = first.facts.left;
        if (count >= 2) {
          rest = lines[cut.begin + 1].facts.left;
          for (std::size_t i = cut.begin + 1; i < cut.end; ++i)
            rest = std::min(rest, lines[i].facts.left);
        }
        block.indent = std::max(rest - regionLeft, 0.0f);
        block.firstLine = std::max(first.facts.left - regionLeft, 0.0f) - block.indent;
      }
      // An indent of a third of the region or more is no paragraph's: text beside a picture or a
      // column the regions did not split. It would squeeze the paragraph to a sliver.
      const float width = regionRight - regionLeft;
      if (block.indent > kMaxIndentShare * width ||
          block.indent + block.firstLine > kMaxIndentShare * width) {
        block.indent = 0;
        block.firstLine = 0;
      }
      page.blocks.push_back(std::move(block));
    }
    if (!cuts.empty()) previousBottom = lines.back().facts.bottom;
    previousRegion = b->region;
  }
  hangListItems(page);
  return page;
}

}  // namespace pagina
