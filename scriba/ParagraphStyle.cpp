// A paragraph's style, list membership and full layout, and the document calls that define
// heading styles and lists. Kept apart from DocxDocument.cpp: these are the properties that
// make a paragraph part of the document's structure rather than of the page's look.
#include <algorithm>

#include "scriba/DocxDocument.h"

namespace scriba {
namespace {

// Word's limit for indents and spacing: 31680 twips (22 inches).
std::int32_t clampTwips(std::int32_t v, std::int32_t low = 0) { return std::clamp(v, low, 31680); }

}  // namespace

int DocxParagraph::SetLayout(const stParaLayout* pLayout) {
  m_hasLayout = pLayout != nullptr;
  m_layout = pLayout ? *pLayout : stParaLayout{};
  return 1;
}

int DocxParagraph::SetStyle(const char* pszStyleId) {
  m_headingLevel = pszStyleId ? HeadingStyles::levelOf(pszStyleId) : 0;
  try {
    m_doc.headingStyles().use(m_headingLevel);
  } catch (...) {
    return 0;
  }
  return 1;
}

int DocxParagraph::SetNumbering(std::int32_t nListId, std::int32_t nLevel) {
  if (nListId != 0 && !m_doc.numbering().has(nListId)) return 0;
  m_listId = nListId;
  m_listLevel = std::clamp(nLevel, 0, Numbering::kLevels - 1);
  return 1;
}

// §17.3.1.26: pStyle opens the paragraph properties, numPr follows soon after.
void DocxParagraph::writeStyleAndNumbering(XmlWriter& x) const {
  if (m_headingLevel > 0) {
    x.empty("w:pStyle").attribute("w:val", "Heading" + std::to_string(m_headingLevel));
  }
  if (m_listId > 0) {
    x.open("w:numPr");
    x.empty("w:ilvl").attribute("w:val", m_listLevel);
    x.empty("w:numId").attribute("w:val", m_listId);
    x.close();
  }
}

// w:spacing then w:ind, in the sequence's order; the caller writes w:bidi before and w:jc after.
void DocxParagraph::writeLayout(XmlWriter& x) const {
  const stParaLayout& l = m_layout;
  x.empty("w:spacing")
      .attribute("w:before", clampTwips(l.nBefore))
      .attribute("w:after", clampTwips(l.nAfter));
  if (l.nLine > 0) {
    const char* rule = l.nLineRule == kLineExact     ? "exact"
                       : l.nLineRule == kLineAtLeast ? "atLeast"
                                                     : "auto";
    x.attribute("w:line", clampTwips(l.nLine)).attribute("w:lineRule", rule);
  }
  if (l.nLeft != 0 || l.nFirstLine != 0 || l.nRight != 0) {
    x.empty("w:ind")
        .attribute("w:left", clampTwips(l.nLeft))
        .attribute("w:right", clampTwips(l.nRight));
    if (l.nFirstLine < 0) {
      // A hanging line cannot reach past the margin.
      x.attribute("w:hanging", std::min(clampTwips(-l.nFirstLine), clampTwips(l.nLeft)));
    } else {
      x.attribute("w:firstLine", clampTwips(l.nFirstLine));
    }
  }
}

int DocxDocument::DefineHeadingStyle(std::int32_t nLevel, const stRunFormat* pFormat) {
  if (nLevel < 1 || nLevel > HeadingStyles::kLevels || m_saved) return 0;
  try {
    m_headingStyles.define(nLevel, pFormat ? runProperties(*pFormat) : std::string());
    return 1;
  } catch (...) {
    return 0;
  }
}

std::int32_t DocxDocument::AddList(const stListFormat* pFormat) {
  if (pFormat == nullptr || m_saved) return 0;
  try {
    return m_numbering.add(*pFormat);
  } catch (...) {
    return 0;
  }
}

}  // namespace scriba
