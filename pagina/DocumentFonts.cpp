// The body style is the one holding most characters; heading styles are the larger or bolder
// ones whose lines are short and few. Ranking only what the document really uses keeps a paper
// with one title size and one section size at levels 1 and 2 whatever the sizes are.
#include "pagina/DocumentFonts.h"

#include <algorithm>
#include <cmath>

#include "pagina/LineMeasure.h"
#include "pagina/PageRecordView.h"

namespace pagina {

TextStyleKey styleKey(float size, bool bold) {
  const float rounded = std::isfinite(size) ? std::round(size / kSizeStep) * kSizeStep : 0.0f;
  return TextStyleKey{rounded, bold};
}

void DocumentFonts::addLine(float size, bool bold, std::int32_t chars) {
  if (!(size > 0) || chars <= 0) return;
  Tally& t = m_tallies[styleKey(size, bold)];
  t.chars += chars;
  t.lines += 1;
}

void DocumentFonts::addPage(const stPdfPage& page) {
  for (std::int32_t i = 0; i < page_record::lineCount(page); ++i) {
    const stPdfLine* line = page.ppLines[i];
    if (line == nullptr) continue;
    const LineFacts facts = measureLine(*line);
    addLine(facts.size, facts.bold, static_cast<std::int32_t>(facts.text.size()));
  }
}

void DocumentFonts::finish() {
  m_headings.clear();
  std::int64_t most = 0;
  for (const auto& [key, tally] : m_tallies) {
    if (tally.chars > most) {
      most = tally.chars;
      m_body = key;
    }
  }
  if (most == 0) return;
  for (const auto& [key, tally] : m_tallies) {
    const bool larger = key.size >= m_body.size * kHeadingRatio;
    const bool bolder = key.size >= m_body.size && key.bold && !m_body.bold;
    if (!larger && !bolder) continue;
    const float perLine = static_cast<float>(tally.chars) / static_cast<float>(tally.lines);
    if (perLine > kHeadingLineChars) continue;
    if (static_cast<float>(tally.chars) > kHeadingShare * static_cast<float>(most)) continue;
    m_headings.push_back(key);
  }
  // Largest first; at one size the bold style ranks above the regular one.
  std::sort(m_headings.begin(), m_headings.end(),
            [](const TextStyleKey& a, const TextStyleKey& b) { return b < a; });
}

std::int32_t DocumentFonts::headingLevel(float size, bool bold) const {
  const TextStyleKey key = styleKey(size, bold);
  for (std::size_t i = 0; i < m_headings.size(); ++i) {
    if (m_headings[i].size == key.size && m_headings[i].bold == key.bold) {
      return std::min(static_cast<std::int32_t>(i) + 1, kHeadingLevels);
    }
  }
  return 0;
}

}  // namespace pagina
