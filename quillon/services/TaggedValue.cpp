// Searches follow the 8-bit text-list layout of the resource lists: the pattern is copied into a
// 2048-byte list and cut at '*', so only segments ended by a '*' take part.
#include "quillon/services/TaggedValue.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kPatternBytes = 2048;

// Folds A to Z only and ignores the locale, so bytes outside ASCII must match exactly.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view untilZero(std::string_view text) {
  const std::size_t zero = text.find('\0');
  return zero == std::string_view::npos ? text : text.substr(0, zero);
}

std::size_t findNoCase(std::string_view text, std::string_view segment, std::size_t from) {
  if (segment.size() > text.size()) return std::string_view::npos;
  const auto it =
      std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), segment.begin(),
                  segment.end(), [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
  return it == text.end() && !segment.empty() ? std::string_view::npos
                                              : static_cast<std::size_t>(it - text.begin());
}

void copyPattern(char (&dest)[kTaggedFieldBytes], std::string_view source) {
  source = untilZero(source).substr(0, sizeof dest - 1);
  std::memcpy(dest, source.data(), source.size());
  dest[source.size()] = '\0';
}

}  // namespace

TaggedPattern MakeTaggedPattern(std::string_view open, std::string_view close) {
  TaggedPattern pair;
  copyPattern(pair.szOpen, open);
  copyPattern(pair.szClose, close);
  return pair;
}

std::optional<std::size_t> WildcardFind(std::string_view pattern, std::string_view text,
                                        std::size_t* end) {
  // The cut comes before the splitting, so a '*' past the limit is lost and the segment it would
  // have ended takes no part.
  pattern = untilZero(pattern).substr(0, kPatternBytes - 1);
  text = untilZero(text);
  std::optional<std::size_t> first;
  std::size_t position = 0;
  std::size_t segmentStart = 0;
  // For "<a>*<b>*" in "x<A>12<b>y", the first segment matches at 1 and moves `position` to 4; the
  // second matches at 6, so the result is 1 and *end is 9.
  for (std::size_t star = pattern.find('*'); star != std::string_view::npos;
       star = pattern.find('*', segmentStart)) {
    const std::string_view segment = pattern.substr(segmentStart, star - segmentStart);
    const std::size_t found = findNoCase(text, segment, position);
    if (found == std::string_view::npos) return std::nullopt;
    if (!first) first = found;
    position = found + segment.size();
    // Written after every matched segment, so *end can change even when a later segment is absent;
    // use it only after a successful return.
    if (end) *end = position;
    segmentStart = star + 1;
  }
  return first;
}

// With "<ver>*" and "</ver>*" on "<ver>10002</ver>", `valueStart` is 5, the closing pattern is
// found 5 bytes further on, and "10002" is copied.
int ExtractTagged(const TaggedPattern& pair, std::string_view response, char* dest,
                  std::size_t capacity) {
  if (pair.bDisabled) return 0;
  response = untilZero(response);
  std::size_t valueStart = 0;
  if (!WildcardFind(pair.szOpen, response, &valueStart)) return 0;
  // Searching only the remainder makes the match offset equal to the value's length.
  const auto valueEnd = WildcardFind(pair.szClose, response.substr(valueStart));
  if (!valueEnd || *valueEnd == 0 || *valueEnd > capacity) return 0;
  std::memcpy(dest, response.data() + valueStart, *valueEnd);
  return static_cast<int>(*valueEnd);
}
