// The document's heading styles: "Heading1" to "Heading6", each with the text look the source's
// headings of that level had, so that giving a paragraph the style changes nothing on the page
// while word processors' outlines and tables of contents find it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace scriba {

class HeadingStyles {
 public:
  static constexpr std::int32_t kLevels = 6;
  // The level (1-6) a style id names, or 0.
  static std::int32_t levelOf(std::string_view styleId);
  // `runProperties` is a whole w:rPr element (or empty for the document's default text).
  void define(std::int32_t level, std::string runProperties);
  // A paragraph took the style: it is written even when never defined.
  void use(std::int32_t level);
  // The w:style elements of every level defined or used, for styles.xml.
  std::string xml() const;

 private:
  std::array<std::string, kLevels> m_runProperties;
  std::array<bool, kLevels> m_wanted{};
};

}  // namespace scriba
