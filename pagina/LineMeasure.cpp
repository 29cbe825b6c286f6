// A line's size is the one most of its characters have, so a footnote mark or a bullet in a symbol
// face does not set it; bold and fixed pitch ask every letter-bearing run, so one bold word does
// not make a bold line.
#include "pagina/LineMeasure.h"

#include <cstring>
#include <map>
#include <string_view>

#include "pagina/PageRecordView.h"

namespace pagina {
namespace {

bool nameHas(const stPdfText& text, std::string_view word) {
  const std::string_view name(text.szFont, strnlen(text.szFont, sizeof text.szFont));
  return name.find(word) != std::string_view::npos;
}

bool hasLetters(const stPdfText& text) {
  for (std::int32_t c = 0; c < text.nChars; ++c) {
    if (text.chars[c] != u' ') return true;
  }
  return false;
}

}  // namespace

bool isBoldText(const stPdfText& text) {
  if ((text.nFlags & kPdfTextBold) != 0) return true;
  for (const char* word :
       {"Bold", "bold", "Black", "Heavy", "Semibold", "SemiBold", "Demi", "-Medi"}) {
    if (nameHas(text, word)) return true;
  }
  return false;
}

bool isMonospacedText(const stPdfText& text) {
  if ((text.nFlags & kPdfTextFixedPitch) != 0) return true;
  for (const char* word : {"Courier", "Mono", "mono", "Consolas", "Typewriter", "CMTT", "SFTT"}) {
    if (nameHas(text, word)) return true;
  }
  return false;
}

LineFacts measureLine(const stPdfLine& line) {
  LineFacts facts;
  facts.left = line.left;
  facts.top = line.top;
  facts.right = line.right;
  facts.bottom = line.bottom;
  std::map<float, std::int64_t> sizes;
  bool anyLetters = false;
  bool allBold = true;
  bool allMono = true;
  bool firstWordDone = false;
  for (std::int32_t k = 0; k < page_record::itemCount(line); ++k) {
    const stPdfItem* item = line.ppItems[k];
    const stPdfText* text = page_record::nonEmptyTextOf(item);
    if (text == nullptr) continue;
    facts.text.append(text->chars, static_cast<std::size_t>(text->nChars));
    if (!hasLetters(*text)) continue;
    anyLetters = true;
    sizes[static_cast<float>(text->dSize)] += text->nChars;
    allBold = allBold && isBoldText(*text);
    allMono = allMono && isMonospacedText(*text);
    if (!firstWordDone) {
      // The first word: from the item's left to its first space after a letter, at the item's
      // mean advance per character.
      const float width = item->right - item->left;
      const float advance = width > 0 ? width / static_cast<float>(text->nChars) : 0;
      std::int32_t c = 0;
      while (c < text->nChars && text->chars[c] == u' ') ++c;
      std::int32_t end = c;
      while (end < text->nChars && text->chars[end] != u' ') ++end;
      facts.firstWord = advance * static_cast<float>(end - c);
      firstWordDone = end < text->nChars;
    }
  }
  std::int64_t most = 0;
  for (const auto& [size, count] : sizes) {
    if (count > most) {
      most = count;
      facts.size = size;
    }
  }
  facts.bold = anyLetters && allBold;
  facts.monospaced = anyLetters && allMono;
  return facts;
}

}  // namespace pagina
