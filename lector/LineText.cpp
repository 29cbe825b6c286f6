// Code points from the Unicode blocks: CJK Unified Ideographs and their extension A, the
// compatibility ideographs, Hiragana and Katakana, CJK Symbols and Punctuation, and the
// half- and full-width forms.
#include "lector/LineText.h"

namespace lector {

bool IsUnspacedChar(char16_t c) {
  return (c >= 0x3000 && c <= 0x30FF) ||  // CJK punctuation, Hiragana, Katakana
         (c >= 0x3400 && c <= 0x4DBF) ||  // extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||  // unified ideographs
         (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
         (c >= 0xFF00 && c <= 0xFF60);    // full-width forms
}

std::u16string LineText(const Line& line) {
  std::u16string text;
  for (const Word& word : line.words) {
    if (word.text.empty()) continue;
    if (!text.empty() && !(IsUnspacedChar(text.back()) && IsUnspacedChar(word.text.front()))) {
      text += u' ';
    }
    text += word.text;
  }
  return text;
}

}  // namespace lector
