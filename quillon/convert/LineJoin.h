// Whether two lines flowing into one paragraph (of the body or of a table's cell) need a space
// between them: not where one side already has one, nor between CJK text, whose scripts are
// written without spaces (a line break inside a Chinese sentence is no word break).
#pragma once

namespace line_join {

inline bool isSpaceLike(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000 || c == 0xA0; }

// Ideographs, kana, hangul, CJK punctuation and full-width forms; a surrogate stands for an
// ideograph of the supplementary planes.
inline bool isCjk(char16_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0xD800 && c <= 0xDFFF);
}

// `last`: the last character before the break; `first`: the first after it.
inline bool needsSpace(char16_t last, char16_t first) {
  return !(isSpaceLike(last) || isSpaceLike(first) || isCjk(last) || isCjk(first));
}

}  // namespace line_join
