// Reading order of right-to-left lines: a table of lines as PDF files draw them (including one of
// the corpus's Arabic headings) against the order a reader reads them in.
#include "folium/text/LogicalOrder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using folium::text::logicalOrder;
using folium::text::toLogical;

struct Case {
  const char* what;
  std::u32string visual;   // drawing order, left to right
  std::u32string logical;  // reading order
};

TEST(LogicalOrder, DrawingOrderBecomesReadingOrder) {
  const Case cases[] = {
      // A heading of ArabicCIDTrueType.pdf as drawn (presentation forms, left to right).
      {"arabic line", U"ﺔﻴﺑﺮﻌﻟا طﻮﻄﳋا عاﻮﻧا", U"اﻧﻮاع اﳋﻄﻮط اﻟﻌﺮﺑﻴﺔ"},
      {"hebrew with a number", U"םלוע 123 םולש", U"שלום 123 עולם"},
      {"latin word inside hebrew", U"הכרב PDF file ץבוק", U"קובץ PDF file ברכה"},
      {"hebrew word inside latin", U"abc םולש def", U"abc שלום def"},
      {"brackets are mirrored", U"(םולש)", U"(שלום)"},
      {"arabic-indic digits keep their order", U"١٢٣ مقر", U"رقم ١٢٣"},
      // A fatha (U+064E) drawn after its letter stays after it in reading order.
      {"marks follow their letter", U"بَ ت", U"ت بَ"},
      {"no right-to-left text", U"plain (text) 42", U"plain (text) 42"},
      {"empty", U"", U""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(toLogical(c.visual), c.logical);
  }
}

TEST(LogicalOrder, PresentationFormsStandForTheirLetters) {
  using folium::text::lettersOfPresentationForm;
  EXPECT_EQ(lettersOfPresentationForm(0xFE8D), U"\u0627");        // alef, isolated
  EXPECT_EQ(lettersOfPresentationForm(0xFEFB), U"\u0644\u0627");  // lam-alef ligature
  EXPECT_EQ(lettersOfPresentationForm(0xFB1D), U"\u05D9\u05B4");  // yod with hiriq
  EXPECT_EQ(lettersOfPresentationForm(0xFDFA).size(), 18u);       // a phrase in one glyph
  EXPECT_EQ(lettersOfPresentationForm(0xFEFF), U"");              // byte order mark: no form
  EXPECT_EQ(lettersOfPresentationForm(0x0627), U"");              // already a letter
  EXPECT_EQ(lettersOfPresentationForm(U'a'), U"");
}

TEST(LogicalOrder, QuickTestFindsEveryRightToLeftScript) {
  using folium::text::mayHoldRightToLeft;
  EXPECT_TRUE(mayHoldRightToLeft(u"abc \u05D0"));    // Hebrew
  EXPECT_TRUE(mayHoldRightToLeft(u"\u0627"));        // Arabic
  EXPECT_TRUE(mayHoldRightToLeft(u"\uFEFB"));        // a presentation form
  EXPECT_TRUE(mayHoldRightToLeft(u"x \U00010900"));  // Phoenician, beyond the basic plane
  EXPECT_FALSE(mayHoldRightToLeft(u"Latin, \u4E2D\u6587, \u0416"));
  EXPECT_FALSE(mayHoldRightToLeft(u"\U0001F600"));  // an emoji
  EXPECT_FALSE(mayHoldRightToLeft(u""));
}

TEST(LogicalOrder, BaseDirectionAndOrderOfALine) {
  EXPECT_TRUE(logicalOrder(U"םולש").rightToLeft);
  EXPECT_FALSE(logicalOrder(U"one two םולש").rightToLeft);
  EXPECT_TRUE(logicalOrder(U"latin").order.empty());
  // The order is a permutation of the visual positions.
  const auto order = logicalOrder(U"ab םולש 12 cd").order;
  ASSERT_EQ(order.size(), 13u);
  std::vector<bool> seen(order.size());
  for (std::size_t i : order) {
    ASSERT_LT(i, seen.size());
    EXPECT_FALSE(seen[i]);
    seen[i] = true;
  }
}

}  // namespace
