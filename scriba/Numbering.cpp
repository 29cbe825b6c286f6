// Every level of a list repeats the outer level's label style (a decimal list nests decimals),
// which is what a nested list printed from a word processor shows most often; the paragraph's own
// indent still places each item where the page had it.
#include "scriba/Numbering.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/utf.h"
#include "scriba/OoxmlNames.h"
#include "scriba/XmlWriter.h"

namespace scriba {
namespace {

std::u16string field(const char16_t* p, std::size_t capacity) {
  std::size_t n = 0;
  while (n < capacity && p[n] != 0) ++n;
  return std::u16string(p, n);
}

const char* formatValue(const stListFormat& f) {
  const std::string_view name(f.szFormat, strnlen(f.szFormat, sizeof f.szFormat));
  for (const char* known : {"decimal", "lowerLetter", "upperLetter", "lowerRoman", "upperRoman"}) {
    if (name == known) return known;
  }
  return "bullet";
}

}  // namespace

std::int32_t Numbering::add(const stListFormat& format) {
  m_lists.push_back(format);
  return static_cast<std::int32_t>(m_lists.size());
}

std::string Numbering::xml() const {
  std::string out;
  XmlWriter x(out);
  x.declaration();
  x.open("w:numbering").attribute("xmlns:w", ooxml::kNsW);
  for (std::size_t i = 0; i < m_lists.size(); ++i) {
    const stListFormat& f = m_lists[i];
    const char* format = formatValue(f);
    const bool bullet = std::string_view(format) == "bullet";
    const std::int32_t step = std::clamp(f.nIndent, 0, 31680 / kLevels);
    const std::int32_t hanging = std::clamp(f.nHanging, 0, 31680);
    x.open("w:abstractNum").attribute("w:abstractNumId", static_cast<std::int64_t>(i));
    x.empty("w:multiLevelType").attribute("w:val", "multilevel");
    for (std::int32_t level = 0; level < kLevels; ++level) {
      x.open("w:lvl").attribute("w:ilvl", level);
      x.empty("w:start").attribute("w:val", f.nStart > 0 ? f.nStart : 1);
      x.empty("w:numFmt").attribute("w:val", format);
      std::u16string text;
      if (bullet) {
        text = field(f.szBullet, sizeof f.szBullet / sizeof f.szBullet[0]);
        if (text.empty()) text = u"\u2022";
      } else {
        text = field(f.szPrefix, 8) + u"%" + static_cast<char16_t>(u'1' + level) +
               field(f.szSuffix, 8);
      }
      x.empty("w:lvlText").attribute("w:val", platform::ToUtf8(text));
      x.empty("w:lvlJc").attribute("w:val", "left");
      x.open("w:pPr");
      x.empty("w:ind")
          .attribute("w:left", std::max(step * (level + 1), hanging))
          .attribute("w:hanging", hanging);
      x.close();
      x.close();
    }
    x.close();
  }
  for (std::size_t i = 0; i < m_lists.size(); ++i) {
    x.open("w:num").attribute("w:numId", static_cast<std::int64_t>(i + 1));
    x.empty("w:abstractNumId").attribute("w:val", static_cast<std::int64_t>(i));
    x.close();
  }
  x.close();
  return out;
}

}  // namespace scriba
