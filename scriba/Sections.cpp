// Sections in columns (ECMA-376-1 §17.6): a section's properties (w:sectPr, §17.6.17) stand in
// the last paragraph of the section, and the body's own w:sectPr describes the last section. So
// BeginSection ends the section so far with a paragraph of its own that carries that section's
// properties, and the section it begins is described by the next break or by the body's end.
// Every section after the first starts on the page the one before it ended on (w:type
// "continuous", §17.6.22): a full-width title and the columns below it share their page.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>

#include "scriba/DocxDocument.h"
#include "scriba/OoxmlNames.h"
#include "scriba/XmlWriter.h"

namespace scriba {

using namespace ooxml;

void DocxDocument::writeSectionProperties(XmlWriter& x, bool continuous) const {
  x.open("w:sectPr");
  writeHeaderFooterReferences(x);
  // §17.6.17: w:type comes before w:pgSz and w:pgMar, w:cols after them.
  if (continuous) x.empty("w:type").attribute("w:val", "continuous");
  x.empty("w:pgSz").attribute("w:w", m_pageWidth).attribute("w:h", m_pageHeight);
  // §17.6.13: a page wider than high is written landscape, as Word writes it.
  if (m_pageWidth > m_pageHeight) x.attribute("w:orient", "landscape");
  x.empty("w:pgMar")
      .attribute("w:top", kMarginTop)
      .attribute("w:right", kMarginRight)
      .attribute("w:bottom", kMarginBottom)
      .attribute("w:left", kMarginLeft)
      .attribute("w:header", kHeaderDistance)
      .attribute("w:footer", kFooterDistance)
      .attribute("w:gutter", 0);
  if (m_columnWidths.size() >= 2) {
    // §17.6.4: with w:equalWidth off, each w:col gives its width and the space after it; w:space
    // on w:cols is then ignored but is written as the first gutter for readers that use it.
    x.open("w:cols")
        .attribute("w:num", static_cast<std::int64_t>(m_columnWidths.size()))
        .attribute("w:space", m_columnSpaces.front())
        .attribute("w:equalWidth", "0");
    for (std::size_t c = 0; c < m_columnWidths.size(); ++c) {
      x.empty("w:col").attribute("w:w", m_columnWidths[c]);
      if (c + 1 < m_columnWidths.size()) x.attribute("w:space", m_columnSpaces[c]);
    }
    x.close();
  }
  x.close();
}

int DocxDocument::BeginSection(const stSectionColumns* pColumns) {
  if (m_saved) return 0;
  std::vector<std::int32_t> widths;
  std::vector<std::int32_t> spaces;
  if (pColumns != nullptr) {
    const std::int32_t n = pColumns->nColumns;
    if (n < 1 || n > kMaxSectionColumns) return 0;
    const auto* w = pColumns->nWidths;
    const auto* s = pColumns->nSpaces;
    if (std::any_of(w, w + n, [](std::int32_t v) { return v <= 0; }) ||
        std::any_of(s, s + n - 1, [](std::int32_t v) { return v < 0; })) {
      return 0;
    }
    if (n >= 2) {
      // Scaled to fill the text area, as Word fills it; rounding is left to the last column.
      const std::int64_t area = textWidth();
      const std::int64_t total = std::accumulate(w, w + n, std::int64_t{0}) +
                                 std::accumulate(s, s + n - 1, std::int64_t{0});
      std::int64_t used = 0;
      for (std::int32_t c = 0; c < n; ++c) {
        const auto width =
            static_cast<std::int32_t>(std::max<std::int64_t>(1, w[c] * area / total));
        const auto space = c + 1 < n ? static_cast<std::int32_t>(s[c] * area / total) : 0;
        widths.push_back(width);
        if (c + 1 < n) spaces.push_back(space);
        used += width + space;
      }
      widths.back() =
          static_cast<std::int32_t>(std::max<std::int64_t>(1, widths.back() + area - used));
    }
  }
  if (widths == m_columnWidths && spaces == m_columnSpaces) return 1;
  try {
    if (!m_sectionEmpty) {
      auto p = std::make_unique<DocxParagraph>(*this);
      p->m_pageBreak = true;  // drawn 1 pt high, as a page break's paragraph
      XmlWriter x(p->m_sectPr);
      writeSectionProperties(x, m_afterSectionBreak);
      p->m_released = true;
      m_paragraphs.push_back(std::move(p));
      ++m_paragraphCount;
      writeReleasedParagraphs(false);
      m_afterSectionBreak = true;
      m_sectionEmpty = true;
      m_columnBreak = false;  // the new section starts in its first column
    }
    m_column = 0;
    m_columnWidths = std::move(widths);
    m_columnSpaces = std::move(spaces);
    return 1;
  } catch (...) {
    m_failed = true;
    return 0;
  }
}

int DocxDocument::AddColumnBreak() {
  if (m_saved) return 0;
  m_columnBreak = true;
  return 1;
}

void DocxDocument::beginBlockElement() {
  m_sectionEmpty = false;
  if (!m_columnBreak) return;
  auto p = std::make_unique<DocxParagraph>(*this);
  p->m_pageBreak = true;  // its mark stands 1 pt high at the top of the next column
  p->appendRaw("<w:r><w:br w:type=\"column\"/></w:r>");
  p->m_released = true;
  m_paragraphs.push_back(std::move(p));
  ++m_paragraphCount;
  m_columnBreak = false;
  ++m_column;
  writeReleasedParagraphs(false);
}

int DocxDocument::SetPageSize(std::int32_t nWidth, std::int32_t nHeight) {
  constexpr std::int32_t kSmallest = 2 * 1440;
  constexpr std::int32_t kLargest = 22 * 1440;
  // Sections and tables already laid out were measured against the page they started on.
  if (m_saved || !m_sectionEmpty || m_afterSectionBreak || m_paragraphCount != 0 ||
      !m_columnWidths.empty() || nWidth < kSmallest || nWidth > kLargest || nHeight < kSmallest ||
      nHeight > kLargest) {
    return 0;
  }
  m_pageWidth = nWidth;
  m_pageHeight = nHeight;
  return 1;
}

std::int32_t DocxDocument::textWidth() const { return m_pageWidth - kMarginLeft - kMarginRight; }

std::int32_t DocxDocument::textHeight() const { return m_pageHeight - kMarginTop - kMarginBottom; }

std::int32_t DocxDocument::columnWidth() const {
  if (m_columnWidths.size() < 2) return textWidth();
  // A column break still waiting moves the next element into the next column.
  const std::size_t column = m_column + (m_columnBreak ? 1 : 0);
  return m_columnWidths[std::min(column, m_columnWidths.size() - 1)];
}

}  // namespace scriba
