// The XML writer's escaping and dropping of forbidden characters, and the font-name rules.
#include <gtest/gtest.h>

#include "scriba/FontName.h"
#include "scriba/XmlWriter.h"

namespace {

// Calls text() with no element open, so the result holds the escaped characters alone and each row
// can be compared without markup around it.
std::string TextOf(std::u16string_view in) {
  std::string out;
  scriba::XmlWriter x(out);
  x.text(in);
  return out;
}

TEST(XmlWriter, TextKeepsAllowedCharactersAndDropsForbiddenOnes) {
  struct Case {
    std::u16string in;
    std::string out;
  };
  const Case cases[] = {
      {u"a&b<c>d\"e'", "a&amp;b&lt;c&gt;d\"e'"},
      {u"x\u0001\u0008\u000B\u000C\u001F\u007Fy", "x\x7Fy"},  // C0 controls go, DEL is allowed
      {u"tab\tlf\n", "tab\tlf\n"},
      {u"cr\r", "cr&#13;"},
      {std::u16string(u"nul") + char16_t(0) + u"!", "nul!"},
      {u"\uFFFE\uFFFF\uFFFD", "\xEF\xBF\xBD"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},                     // pair joined
      {std::u16string(u"a") + char16_t(0xD83D) + u"b", "ab"},  // lone high surrogate
      {std::u16string(u"a") + char16_t(0xDE00) + u"b", "ab"},  // lone low surrogate
      {std::u16string(1, char16_t(0xD800)), ""},               // high surrogate at the end
      {u"\u05E9\u05DC\u05D5\u05DD \u4E2D\u6587",
       "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE4\xB8\xAD\xE6\x96\x87"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextOf(c.in), c.out);
}

TEST(XmlWriter, AttributesEscapeQuotesAndWhitespaceAndReadBadBytesAsLatin1) {
  std::string out;
  scriba::XmlWriter x(out);
  x.empty("f").attribute("v", "A\"<&>\t\r\nB\x01").attribute("w", "\xB0\xA1 \xE5\xAE\x8B");
  x.open("g");
  x.close();
  EXPECT_EQ(
      out,
      "<f v=\"A&quot;&lt;&amp;&gt;&#9;&#13;&#10;B\" w=\"\xC2\xB0\xC2\xA1 \xE5\xAE\x8B\"/><g/>");
}

TEST(XmlWriter, ElementsCloseInOrderAndEmptyOnesSelfClose) {
  std::string out;
  scriba::XmlWriter x(out);
  x.open("a").attribute("n", 7);
  x.open("b");
  x.textUtf8("t");
  x.close();
  x.empty("c");
  // Opened and closed with nothing between, so it must give the same short form as empty(); the
  // element holding text gets a full end tag.
  x.open("d");
  x.close();
  x.close();
  EXPECT_EQ(out, "<a n=\"7\"><b>t</b><c/><d/></a>");
  // Three open() calls match three close() calls; empty() must leave the depth alone or this would
  // not return to zero.
  EXPECT_EQ(x.depth(), 0u);
}

TEST(FontName, FamilyAndStyleFromPdfNames) {
  struct Case {
    const char* pdf;
    const char* family;
    bool bold;
    bool italic;
  };
  // Rows pair near misses: "CMR10" maps to a standard family but "CMR" stays as it is, and
  // "ArialNarrow" keeps its own face. A name that is only a style, such as "Bold" or "-Bold",
  // comes back whole and not bold, since removing the style would leave no family.
  const Case cases[] = {
      {"Arial,Bold", "Arial", true, false},
      {"Arial,BoldItalic", "Arial", true, true},
      {"ArialMT", "Arial", false, false},
      {"TimesNewRomanPSMT", "Times New Roman", false, false},
      {"TimesNewRomanPS-BoldItalicMT", "Times New Roman", true, true},
      {"Times-Roman", "Times New Roman", false, false},
      {"Helvetica-Oblique", "Arial", false, true},
      {"Courier-BoldOblique", "Courier New", true, true},
      {"ABCDEF+SimSun", "Times New Roman", false, false},
      {"SimHei,Bold", "Arial", true, false},
      {"MinionPro-It", "MinionPro", false, true},
      {"MS-Mincho", "Times New Roman", false, false},  // a CJK face: Latin partner of its kind
      {"Source-Han", "Source-Han", false, false},      // the tail is not a style word
      {"CMR10", "Times New Roman", false, false},
      {"CMTI10", "Times New Roman", false, true},
      {"CMTT9", "Courier New", false, false},
      {"CMSY10", "Times New Roman", false, false},
      {"CMR", "CMR", false, false},  // no design size: not a TeX face
      {"SFBX1200", "Times New Roman", true, false},
      {"LMMono10-Regular", "Courier New", false, false},
      {"LMRoman10-BoldItalic", "Times New Roman", true, true},
      {"NimbusRomNo9L-Regu", "Times New Roman", false, false},
      {"NimbusRomNo9L-Medi", "Times New Roman", true, false},
      {"NimbusRomNo9L-MediItal", "Times New Roman", true, true},
      {"NimbusSanL-ReguItal", "Arial", false, true},
      {"NimbusMonL-Regu", "Courier New", false, false},
      {"NimbusMonoPS-Bold", "Courier New", true, false},
      {"NimbusSans-Regular", "Arial", false, false},
      {"LiberationSerif-Italic", "Times New Roman", false, true},
      {"LiberationSans-Bold", "Arial", true, false},
      {"ArialNarrow,Bold", "Arial Narrow", true, false},
      {"StandardSymL", "Symbol", false, false},
      {"ZapfDingbats", "Zapf Dingbats", false, false},
      {"Dingbats", "Zapf Dingbats", false, false},
      {"Garamond-Medium", "Garamond", false, false},  // "Medium" is not bold; URW's "Medi" is
      {"DejaVuSans-Oblique", "DejaVuSans", false, true},
      {"NimbusRomNo9L-Regu-Slant", "Times New Roman", false, true},
      // Vendors' versions of the standard families, and a style glued to the family.
      {"HelveticaNeueLTStd-BdCn", "Arial", false, false},
      {"TimesLTStd-Bold", "Times New Roman", true, false},
      {"DejaVuSansBold", "DejaVuSans", true, false},
      {"ArialBlack", "Arial Black", false, false},  // a face of its own, not a bold Arial
      {"Bold", "Bold", false, false},
      {"", "", false, false},
      {"-Bold", "-Bold", false, false},
  };
  for (const Case& c : cases) {
    const scriba::ResolvedFont f = scriba::ResolveFontName(c.pdf);
    // The PDF name is streamed into each failure because every row shares these lines; EXPECT lets
    // the remaining rows run.
    EXPECT_EQ(f.family, c.family) << c.pdf;
    EXPECT_EQ(f.bold, c.bold) << c.pdf;
    EXPECT_EQ(f.italic, c.italic) << c.pdf;
  }
}

}  // namespace
