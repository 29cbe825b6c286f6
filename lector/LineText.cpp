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

namespace {

// The full-width form of an ASCII mark that Chinese text writes full width, or 0. The models
// read 。 as "." and （ as "(" beside Chinese characters.
char16_t fullWidthOf(char16_t c) {
  switch (c) {
    case u'.': return u'\u3002';  // 。
    case u',': return u'\uFF0C';
    case u':': return u'\uFF1A';
    case u';': return u'\uFF1B';
    case u'?': return u'\uFF1F';
    case u'!': return u'\uFF01';
    case u'(': return u'\uFF08';
    case u')': return u'\uFF09';
    default: return 0;
  }
}

// A mark between or after Chinese characters becomes full width: "努力 ." is "努力。", "(中文)"
// is "（中文）", while "3.5" and "(see p. 4)" stay as they are.
void widenChineseMarks(std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t wide = fullWidthOf(text[i]);
    if (wide == 0) continue;
    std::size_t before = i, after = i + 1;
    while (before > 0 && text[before - 1] == u' ') --before;
    while (after < text.size() && text[after] == u' ') ++after;
    const bool chineseBefore = before > 0 && IsUnspacedChar(text[before - 1]);
    const bool chineseAfter = after < text.size() && IsUnspacedChar(text[after]);
    const bool opening = text[i] == u'(';
    if (opening ? !chineseAfter : !chineseBefore) continue;
    text[i] = wide;
    // Full-width marks carry their own space: none around them.
    text.erase(i + 1, after - (i + 1));
    text.erase(before, i - before);
    i = before;
  }
}

}  // namespace

std::u16string LineText(const Line& line) {
  std::u16string text;
  for (const Word& word : line.words) {
    if (word.text.empty()) continue;
    if (!text.empty() && !(IsUnspacedChar(text.back()) && IsUnspacedChar(word.text.front()))) {
      text += u' ';
    }
    text += word.text;
  }
  widenChineseMarks(text);
  return text;
}

}  // namespace lector
