// A hand-written reader for the range column's few forms; no locale or regex is involved, so the
// same text parses the same everywhere.
#include "quillon/app/PageRangeText.h"

namespace {

// Nine digits keep every accepted number far from overflow; no document has that many pages.
constexpr int kMaxDigits = 9;

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

// Chinese input methods type full-width forms unless switched to half width.
int digitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'\uFF10' && c <= u'\uFF19') return c - u'\uFF10';
  return -1;
}

bool isDash(char16_t c) {
  return c == u'-' || c == u'\uFF0D' || c == u'\u2013' || c == u'\u2014' || c == u'~' ||
         c == u'\uFF5E';
}

class Reader {
 public:
  explicit Reader(std::u16string_view text) : m_text(text) {}
  void skipSpaces() {
    while (m_pos < m_text.size() && isSpace(m_text[m_pos])) ++m_pos;
  }
  bool number(std::int32_t& value) {
    skipSpaces();
    int digits = 0;
    std::int32_t v = 0;
    while (m_pos < m_text.size() && digitValue(m_text[m_pos]) >= 0) {
      if (++digits > kMaxDigits) return false;
      v = v * 10 + digitValue(m_text[m_pos++]);
    }
    value = v;
    return digits > 0;
  }
  bool dash() {
    skipSpaces();
    if (m_pos < m_text.size() && isDash(m_text[m_pos])) {
      ++m_pos;
      return true;
    }
    return false;
  }
  bool atEnd() {
    skipSpaces();
    return m_pos == m_text.size();
  }

 private:
  std::u16string_view m_text;
  std::size_t m_pos = 0;
};

}  // namespace

std::u16string FormatPageRange(std::int32_t first, std::int32_t last) {
  const std::string text = std::to_string(first) + " - " + std::to_string(last);
  return {text.begin(), text.end()};
}

bool ParsePageRange(std::u16string_view text, std::int32_t pageCount, PageRange& range) {
  Reader in(text);
  PageRange read;
  if (!in.number(read.first)) return false;
  read.last = read.first;
  if (in.dash() && !in.number(read.last)) return false;
  if (!in.atEnd()) return false;
  if (read.first < 1 || read.first > read.last || read.last > pageCount) return false;
  range = read;
  return true;
}
