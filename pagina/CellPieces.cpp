#include "pagina/CellPieces.h"

#include <cmath>
#include <cstring>
#include <string>

#include "pagina/LineMeasure.h"
#include "pagina/LineRules.h"
#include "pagina/PageAnalysis.h"
#include "pagina/PageRecordView.h"
#include "pagina/TableRegions.h"

namespace pagina {
namespace {

// Whether an item holds more than spaces. Its box is taken as it is: the space the PDF library
// joins two fragments with has no box of its own, so taking spaces off at the item's mean
// advance would move its start.
bool holdsText(const stPdfText& text) {
  for (std::int32_t c = 0; c < text.nChars; ++c) {
    if (text.chars[c] != u' ') return true;
  }
  return false;
}

bool sameFace(const stPdfText& a, const stPdfText& b) {
  return std::strncmp(a.szFont, b.szFont, sizeof a.szFont) == 0 &&
         std::fabs(a.dSize - b.dSize) < 0.5;
}

}  // namespace

std::vector<CellPiece> cellPieces(const stPdfLine& line) {
  const std::int32_t n = page_record::itemCount(line);
  const CellPiece whole{0, n, line.left, line.right};
  std::vector<CellPiece> out;
  const stPdfText* lastText = nullptr;
  std::u16string pieceText;
  std::int32_t spaces = 0;  // typed since the last letter
  for (std::int32_t k = 0; k < n; ++k) {
    const stPdfItem* item = line.ppItems[k];
    const stPdfText* text = page_record::textOf(item);
    if (text == nullptr) return {whole};  // a picture, or a damaged item
    for (std::int32_t c = 0; c < text->nChars; ++c) {
      // Such a line's items are not in the order of their places.
      if (page_analysis::isRightToLeft(text->chars[c])) return {whole};
    }
    if (!holdsText(*text)) {
      if (!out.empty()) out.back().end = k + 1;
      spaces += text->nChars;
      continue;
    }
    std::int32_t lead = 0;
    while (text->chars[lead] == u' ') ++lead;
    // Spaces typed to set the text apart (code and the comments aligned beside it, a form's
    // fields) are one line's own layout; so is text in fixed pitch on both sides.
    const bool typed =
        lastText != nullptr &&
        (spaces + lead >= 2 || (isMonospacedText(*lastText) && isMonospacedText(*text)));
    const bool cut = lastText != nullptr && !typed && !sameFace(*lastText, *text) &&
                     item->left - out.back().right >= table_regions::kCellGap &&
                     matchLabel(pieceText).length != static_cast<std::int32_t>(pieceText.size());
    if (out.empty() || cut) {
      if (!out.empty() && item->left < out.back().right) return {whole};  // items out of order
      out.push_back({k, k + 1, item->left, item->right});
      pieceText.clear();
    } else {
      out.back().end = k + 1;
      out.back().right = std::max(out.back().right, item->right);
    }
    pieceText.append(text->chars, static_cast<std::size_t>(text->nChars));
    lastText = text;
    spaces = 0;
    while (spaces < text->nChars && text->chars[text->nChars - 1 - spaces] == u' ') ++spaces;
  }
  if (out.size() < 2) return {whole};
  out.front().first = 0;
  out.back().end = n;
  return out;
}

}  // namespace pagina
