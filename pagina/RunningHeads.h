// Running heads and page numbers: text repeated at one place on most pages of a document (a title
// in the top margin, "Page 7" at the foot) belongs in the document's header and footer, not in
// its body between paragraphs. A document-level look at every page's lines, by their boxes and
// texts alone, free of folium's records, so that it is tested on bare lines.
//
// A line is a candidate when it lies in the top or bottom band of its page (kBandShare of the
// page's height). Candidates whose tops lie within kSlotTolerance of each other, page after page,
// share a slot. A slot is running when it holds a line on at least half the pages (half the left
// or the right pages, when nearly all of its lines stand on one side; and on two at least) and its
// texts repeat: read with every run of digits as one wildcard (page numbers vary), a text occurs on
// two pages or more on average. Its lines whose text repeats so are left out of the body; the text
// most of them show becomes the header's or footer's paragraph, a run of digits that changes from
// page to page becoming the page number field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pagina {

// Share of the page's height, from the top and from the bottom, where running lines may stand.
constexpr float kBandShare = 0.14f;
// Tops closer than this (points) are one place.
constexpr float kSlotTolerance = 4.0f;
// A slot with this share of its pages on the left pages, or on the right ones, holds a running
// line of that side.
constexpr float kOneSide = 0.9f;
// ... on this many pages at least: a short document repeating a sentence at one place on two of
// its pages has no running line there.
constexpr std::size_t kMinOneSidePages = 3;

struct TextLine {
  float left = 0, top = 0, right = 0, bottom = 0;
  std::u16string text;
  std::string font;         // the font of its first run, as the PDF names it
  double size = 0;          // and its size, points
  std::uint32_t flags = 0;  // that run's folium kPdfText* bits
};

struct PageLines {
  float left = 0, top = 0, right = 0, bottom = 0;
  std::vector<TextLine> lines;  // in any order; indices are what the result refers to
};

enum class RunningPlace : std::uint8_t { Header, Footer };

// A piece of a header or footer paragraph: text, or the page number (a field Word fills in).
struct RunningPiece {
  std::u16string text;
  bool pageNumber = false;
};

enum class RunningAlign : std::uint8_t { Left, Center, Right };

// One paragraph of the header or footer.
struct RunningText {
  RunningPlace place = RunningPlace::Header;
  std::vector<RunningPiece> pieces;
  RunningAlign align = RunningAlign::Left;
  std::string font;
  double size = 0;
  std::uint32_t flags = 0;
  float top = 0;  // where it stands on the page that shows it first, for ordering
  // That line: the index of its page and of the line on it.
  std::int32_t page = -1;
  std::int32_t line = -1;
};

struct RunningLines {
  // For each page, the indices of its lines that are running heads or page numbers.
  std::vector<std::vector<std::int32_t>> perPage;
  std::vector<RunningText> texts;  // headers top to bottom, then footers top to bottom
};

// Never throws but std::bad_alloc. Pages without lines, or a document of one page, give nothing.
RunningLines findRunningLines(const std::vector<PageLines>& pages);

// The text with every run of ASCII digits (and a line that is a lone roman numeral) as '#',
// spaces collapsed and trimmed: what stays the same from page to page.
std::u16string runningPattern(const std::u16string& text);

}  // namespace pagina
