// The text styles of a whole document: the body text's size and weight, and the styles set larger
// or bolder than it in short lines, ranked into heading levels 1-6 (largest first, bold before
// regular at one size). Headings are told from body text by these ranks, so one page cannot
// decide them alone. Fed line by line (size, bold, characters) or page by page from the records.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "folium/folium.h"

namespace pagina {

// Sizes closer than this are one size (a document's 10 pt text measures 9.96 to 10.02).
constexpr float kSizeStep = 0.5f;
// A heading style is at least this much larger than the body's, or bold where the body is not.
constexpr float kHeadingRatio = 1.08f;
// Lines of a heading style hold this many characters on average at most: a style that sets long
// lines is a second kind of body text (an abstract, a quotation), not headings.
constexpr float kHeadingLineChars = 70.0f;
// A style with more characters than this share of the body's is body text too.
constexpr float kHeadingShare = 0.25f;
constexpr std::int32_t kHeadingLevels = 6;

struct TextStyleKey {
  float size = 0;  // rounded to kSizeStep
  bool bold = false;
  bool operator<(const TextStyleKey& o) const {
    return size != o.size ? size < o.size : bold < o.bold;
  }
};

class DocumentFonts {
 public:
  // One line of the document: its dominant size, whether it is all bold, its characters.
  void addLine(float size, bool bold, std::int32_t chars);
  // Every line of a page record (null and damaged records give nothing).
  void addPage(const stPdfPage& page);
  // Ranks the styles seen so far; call before bodySize and headingLevel.
  void finish();

  float bodySize() const { return m_body.size; }
  bool bodyBold() const { return m_body.bold; }
  // The heading level (1-6) of a line in this style, or 0 when the style is no heading's.
  std::int32_t headingLevel(float size, bool bold) const;
  // The styles ranked as headings, level 1 first.
  const std::vector<TextStyleKey>& headingStyles() const { return m_headings; }

 private:
  struct Tally {
    std::int64_t chars = 0;
    std::int64_t lines = 0;
  };
  std::map<TextStyleKey, Tally> m_tallies;
  TextStyleKey m_body{};
  std::vector<TextStyleKey> m_headings;
};

TextStyleKey styleKey(float size, bool bold);

}  // namespace pagina
