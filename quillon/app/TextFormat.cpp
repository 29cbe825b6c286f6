// The resource pack's texts are outside data: they are never passed to printf. Placeholders are
// filled here from typed arguments, so a text with a wrong or extra placeholder prints less, not
// memory it was never given.
#include "quillon/app/TextFormat.h"

#include <cstdio>
#include <vector>

namespace {

// Turns a text with placeholders and a list of typed arguments into one UTF-16 string. FormatText
// walks the format once, takes the next argument at each placeholder it recognises, renders
// numbers as ASCII, widens them here and pads them to the requested width. CutToBuffer runs last,
// on the finished string, so the limit counts padding and inserted text too.
std::u16string fromAscii(const char* s) {
  std::u16string out;
  for (; *s; ++s) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
  return out;
}

std::u16string pad(std::u16string s, int width, bool left) {
  if (width > 0 && s.size() < static_cast<std::size_t>(width)) {
    const std::u16string fill(static_cast<std::size_t>(width) - s.size(), u' ');
    s = left ? s + fill : fill + s;
  }
  return s;
}

}  // namespace

// A text of capacity - 1 units still fits with its terminator and comes back whole. With capacity
// 260 and 300 units, 259 are kept, or 258 when the unit at index 258 is a high surrogate whose
// partner would be cut off.
std::u16string CutToBuffer(std::u16string text, std::size_t capacity) {
  if (capacity == 0 || text.size() < capacity) return text;
  std::size_t n = capacity - 1;
  if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;  // keep pairs whole
  text.resize(n);
  return text;
}

std::u16string FormatText(std::u16string_view format, std::initializer_list<TextArg> args,
                          std::size_t capacity) {
  const std::vector<TextArg> list(args);
  std::size_t next = 0;
  std::u16string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    if (c != u'%') {
      out.push_back(c);
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == u'%') {
      out.push_back(u'%');
      ++i;
      continue;
    }
    // %[-][width][.precision](s|d|f)
    std::size_t j = i + 1;
    bool left = false;
    if (j < format.size() && format[j] == u'-') {
      left = true;
      ++j;
    }
    int width = 0;
    while (j < format.size() && format[j] >= u'0' && format[j] <= u'9' && width < 1000) {
      width = width * 10 + (format[j++] - u'0');
    }
    int precision = -1;
    if (j < format.size() && format[j] == u'.') {
      precision = 0;
      ++j;
      while (j < format.size() && format[j] >= u'0' && format[j] <= u'9' && precision < 100) {
        precision = precision * 10 + (format[j++] - u'0');
      }
    }
    if (j >= format.size() || (format[j] != u's' && format[j] != u'd' && format[j] != u'f')) {
      out.push_back(c);  // not a placeholder of ours: copied as text
      continue;
    }
    const char16_t kind = format[j];
    i = j;
    if (next >= list.size()) continue;
    const TextArg& arg = list[next++];
    if (kind == u's' && std::holds_alternative<std::u16string_view>(arg)) {
      out += pad(std::u16string(std::get<std::u16string_view>(arg)), width, left);
    } else if (kind == u'd' && std::holds_alternative<int>(arg)) {
      out += pad(fromAscii(std::to_string(std::get<int>(arg)).c_str()), width, left);
    } else if (kind == u'f' && std::holds_alternative<double>(arg)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.*f", precision < 0 ? 6 : precision, std::get<double>(arg));
      out += pad(fromAscii(buf), width, left);
    }
  }
  return CutToBuffer(std::move(out), capacity);
}
