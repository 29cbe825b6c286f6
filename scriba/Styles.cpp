// Style ids and names follow what word processors write for their built-in headings ("Heading1",
// named "heading 1"), which is how they and python-docx recognise them as headings.
#include "scriba/Styles.h"

#include "scriba/XmlWriter.h"

namespace scriba {

std::int32_t HeadingStyles::levelOf(std::string_view styleId) {
  constexpr std::string_view kPrefix = "Heading";
  if (styleId.size() != kPrefix.size() + 1 || styleId.substr(0, kPrefix.size()) != kPrefix)
    return 0;
  const char digit = styleId.back();
  return digit >= '1' && digit <= '0' + kLevels ? digit - '0' : 0;
}

void HeadingStyles::define(std::int32_t level, std::string runProperties) {
  if (level < 1 || level > kLevels) return;
  m_runProperties[static_cast<std::size_t>(level - 1)] = std::move(runProperties);
  m_wanted[static_cast<std::size_t>(level - 1)] = true;
}

void HeadingStyles::use(std::int32_t level) {
  if (level >= 1 && level <= kLevels) m_wanted[static_cast<std::size_t>(level - 1)] = true;
}

std::string HeadingStyles::xml() const {
  std::string out;
  XmlWriter x(out);
  for (std::int32_t level = 1; level <= kLevels; ++level) {
    const auto i = static_cast<std::size_t>(level - 1);
    if (!m_wanted[i]) continue;
    const std::string id = "Heading" + std::to_string(level);
    x.open("w:style").attribute("w:type", "paragraph").attribute("w:styleId", id);
    x.empty("w:name").attribute("w:val", "heading " + std::to_string(level));
    x.empty("w:basedOn").attribute("w:val", "Normal");
    x.empty("w:next").attribute("w:val", "Normal");
    x.empty("w:uiPriority").attribute("w:val", 9);
    x.empty("w:qFormat");
    // §17.3.1: keepNext precedes outlineLvl in the paragraph properties.
    x.open("w:pPr");
    x.empty("w:keepNext");
    x.empty("w:outlineLvl").attribute("w:val", level - 1);
    x.close();
    x.markup(m_runProperties[i]);
    x.close();
  }
  return out;
}

}  // namespace scriba
