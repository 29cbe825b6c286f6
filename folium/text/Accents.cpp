// The composition table is generated from Unicode's decompositions (gen_accent_forms.py).
#include "folium/text/Accents.h"

#include <algorithm>
#include <iterator>

namespace folium::text {
namespace {

struct AccentForm {
  char32_t base;
  char32_t accent;
  char32_t letter;
};

constexpr AccentForm kForms[] = {
#include "folium/text/AccentForms.inc"
};

struct Spacing {
  char32_t spacing;
  char32_t combining;
};

// The spacing forms of the accents (their compatibility decompositions), and the ASCII circumflex
// and tilde, which fonts of old use as accents too. The grave accent is U+0060.
constexpr Spacing kSpacing[] = {
    {0x005E, 0x0302}, {0x0060, 0x0300}, {0x007E, 0x0303}, {0x00A8, 0x0308},
    {0x00AF, 0x0304}, {0x00B4, 0x0301}, {0x00B8, 0x0327}, {0x02C6, 0x0302},
    {0x02C7, 0x030C}, {0x02C9, 0x0304}, {0x02D8, 0x0306}, {0x02D9, 0x0307},
    {0x02DA, 0x030A}, {0x02DB, 0x0328}, {0x02DC, 0x0303}, {0x02DD, 0x030B},
};

}  // namespace

char32_t combiningAccentOf(char32_t spacing) {
  for (const Spacing& s : kSpacing) {
    if (s.spacing == spacing) return s.combining;
  }
  return 0;
}

char32_t composeAccent(char32_t base, char32_t accent) {
  if (base == 0x0131) base = U'i';  // dotless i
  if (base == 0x0237) base = U'j';  // dotless j
  const AccentForm key{base, accent, 0};
  const auto less = [](const AccentForm& a, const AccentForm& b) {
    return a.base != b.base ? a.base < b.base : a.accent < b.accent;
  };
  const auto* found = std::lower_bound(std::begin(kForms), std::end(kForms), key, less);
  if (found == std::end(kForms) || found->base != base || found->accent != accent) return 0;
  return found->letter;
}

bool accentStandsOn(float accentLeft, float accentRight, float accentTop, float accentBottom,
                    float letterLeft, float letterRight, float letterTop, float letterBottom) {
  const float width = letterRight - letterLeft;
  const float height = letterBottom - letterTop;
  if (width <= 0 || height <= 0 || accentRight < accentLeft) return false;
  const float middle = (accentLeft + accentRight) / 2;
  const float slack = width / 6;
  if (middle < letterLeft - slack || middle > letterRight + slack) return false;
  return accentBottom >= letterTop - height / 2 && accentTop <= letterBottom + height / 2;
}

}  // namespace folium::text
