// The line's characters get embedding levels from their bidirectional kind, then the stretches of
// each level are reversed from the highest level down. Only what lines of PDF text need is here:
// two levels, numbers and Latin words kept left to right, marks kept with their letter, brackets
// mirrored.
#include "folium/text/LogicalOrder.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace folium::text {
namespace {

enum class Kind { Rtl, Ltr, Number, Mark, Neutral };

// Nonspacing marks of the right-to-left scripts: they belong to the letter before them.
bool isRtlMark(char32_t c) {
  return (c >= 0x0591 && c <= 0x05C7 && c != 0x05BE && c != 0x05C0 && c != 0x05C3 && c != 0x05C6) ||
         (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
         (c >= 0x06D6 && c <= 0x06ED && c != 0x06DD && c != 0x06DE && c != 0x06E5 && c != 0x06E6 &&
          c != 0x06E9) ||
         (c >= 0x08D3 && c <= 0x08FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

Kind kindOf(char32_t c) {
  if (isRtlMark(c)) return Kind::Mark;
  if ((c >= '0' && c <= '9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9)) {
    return Kind::Number;
  }
  if (c == 0x060C) return Kind::Neutral;  // Arabic comma separates like a Latin one
  if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
      (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
      (c >= 0x1E800 && c <= 0x1EFFF)) {
    return Kind::Rtl;
  }
  if (c < 0x80) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return letter ? Kind::Ltr : Kind::Neutral;
  }
  if (c <= 0xBF || c == 0xD7 || c == 0xF7) return Kind::Neutral;  // Latin-1 signs
  if ((c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x3003) ||
      (c >= 0xFE30 && c <= 0xFE4F) || c == 0xFFFD) {
    return Kind::Neutral;  // spaces, punctuation, symbols, arrows, shapes
  }
  return Kind::Ltr;
}

// Reverses every maximal stretch of positions whose level is at least `from`, for each level
// from the highest down to 1. Levels travel with the characters, so the same reordering turns
// drawing order into reading order and back.
void reorderByLevels(std::vector<std::size_t>& order, std::vector<int>& levels) {
  const int highest = *std::max_element(levels.begin(), levels.end());
  for (int level = highest; level >= 1; --level) {
    std::size_t i = 0;
    while (i < levels.size()) {
      if (levels[i] < level) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < levels.size() && levels[end] >= level) ++end;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                   order.begin() + static_cast<std::ptrdiff_t>(end));
      std::reverse(levels.begin() + static_cast<std::ptrdiff_t>(i),
                   levels.begin() + static_cast<std::ptrdiff_t>(end));
      i = end;
    }
  }
}

}  // namespace

char32_t mirrorOf(char32_t c) {
  static constexpr char32_t kPairs[][2] = {{'(', ')'},      {'[', ']'},   {'{', '}'},
                                           {'<', '>'},      {0xAB, 0xBB}, {0x2039, 0x203A},
                                           {0x2264, 0x2265}};
  for (const auto& pair : kPairs) {
    if (c == pair[0]) return pair[1];
    if (c == pair[1]) return pair[0];
  }
  return c;
}

bool mayHoldRightToLeft(std::u16string_view text) {
  for (const char16_t c : text) {
    // The right-to-left blocks of the basic plane, and the high surrogates of U+10800-U+10FFF
    // and U+1E800-U+1EFFF.
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
        (c >= 0xFE70 && c <= 0xFEFF) || c == 0xD802 || c == 0xD803 || c == 0xD83A || c == 0xD83B) {
      return true;
    }
  }
  return false;
}

LogicalOrder logicalOrder(std::u32string_view visual) {
  LogicalOrder result;
  const std::size_t n = visual.size();
  std::vector<Kind> kinds(n);
  std::size_t rtl = 0;
  std::size_t ltr = 0;
  for (std::size_t i = 0; i < n; ++i) {
    kinds[i] = kindOf(visual[i]);
    if (kinds[i] == Kind::Rtl) ++rtl;
    if (kinds[i] == Kind::Ltr) ++ltr;
  }
  if (rtl == 0) return result;
  // The direction most of the line's letters are written in is the line's own.
  result.rightToLeft = rtl >= ltr;

  // Each character's direction: letters their own, numbers left-to-right, a mark that of the
  // letter it sits on, a neutral that of both sides when they agree, else the line's.
  enum Dir { kR, kL, kUnset };
  std::vector<Dir> dir(n, kUnset);
  for (std::size_t i = 0; i < n; ++i) {
    if (kinds[i] == Kind::Rtl) dir[i] = kR;
    if (kinds[i] == Kind::Ltr || kinds[i] == Kind::Number) dir[i] = kL;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (kinds[i] != Kind::Mark) continue;
    // Drawn next to its letter: whichever neighbour is a letter gives the direction.
    Dir d = result.rightToLeft ? kR : kL;
    for (std::size_t j = i; j-- > 0;) {
      if (kinds[j] != Kind::Mark) {
        if (dir[j] != kUnset) d = dir[j];
        break;
      }
    }
    dir[i] = d;
  }
  const Dir base = result.rightToLeft ? kR : kL;
  for (std::size_t i = 0; i < n;) {
    if (dir[i] != kUnset) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < n && dir[end] == kUnset) ++end;
    const Dir before = i > 0 ? dir[i - 1] : base;
    const Dir after = end < n ? dir[end] : base;
    const Dir d = before == after ? before : base;
    for (std::size_t k = i; k < end; ++k) dir[k] = d;
    i = end;
  }

  std::vector<int> levels(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (result.rightToLeft) {
      levels[i] = dir[i] == kR ? 1 : 2;
    } else {
      levels[i] = dir[i] == kR ? 1 : 0;
    }
  }
  result.order.resize(n);
  for (std::size_t i = 0; i < n; ++i) result.order[i] = i;
  std::vector<int> logicalLevels = levels;
  reorderByLevels(result.order, logicalLevels);

  // A mark drawn after its letter now stands before it: put it back after the letter.
  for (std::size_t i = 0; i < n;) {
    if (kinds[result.order[i]] != Kind::Mark || logicalLevels[i] % 2 == 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < n && kinds[result.order[end]] == Kind::Mark) ++end;
    if (end < n && kinds[result.order[end]] != Kind::Neutral && logicalLevels[end] % 2 == 1) {
      std::rotate(result.order.begin() + static_cast<std::ptrdiff_t>(i),
                  result.order.begin() + static_cast<std::ptrdiff_t>(end),
                  result.order.begin() + static_cast<std::ptrdiff_t>(end + 1));
      std::rotate(logicalLevels.begin() + static_cast<std::ptrdiff_t>(i),
                  logicalLevels.begin() + static_cast<std::ptrdiff_t>(end),
                  logicalLevels.begin() + static_cast<std::ptrdiff_t>(end + 1));
      ++end;
    }
    i = end;
  }

  result.mirrored.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t c = visual[result.order[i]];
    result.mirrored[i] = logicalLevels[i] % 2 == 1 && mirrorOf(c) != c;
  }
  return result;
}

namespace {

struct PresentationForm {
  char32_t form;
  const char32_t* letters;
};

// Ascending by form.
constexpr PresentationForm kPresentationForms[] = {
#include "folium/text/PresentationForms.inc"
};

}  // namespace

std::u32string_view lettersOfPresentationForm(char32_t c) {
  if (c < 0xFB1D || c > 0xFEFF) return {};
  const auto* end = std::end(kPresentationForms);
  const auto* it =
      std::lower_bound(std::begin(kPresentationForms), end, c,
                       [](const PresentationForm& f, char32_t v) { return f.form < v; });
  if (it == end || it->form != c) return {};
  return it->letters;
}

std::u32string toLogical(std::u32string_view visual) {
  const LogicalOrder order = logicalOrder(visual);
  if (order.order.empty()) return std::u32string(visual);
  std::u32string out;
  out.reserve(visual.size());
  for (std::size_t i = 0; i < order.order.size(); ++i) {
    const char32_t c = visual[order.order[i]];
    out += order.mirrored[i] ? mirrorOf(c) : c;
  }
  return out;
}

}  // namespace folium::text
