// Running heads and page numbers on bare line boxes: which lines leave the body, and what the
// header and footer show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pagina/RunningHeads.h"

using namespace pagina;

namespace {

// An A4 page (595 x 842) whose body is two lines of running text that differ from page to page,
// with `head` at the top and `foot` at the bottom (none when empty).
PageLines page(int n, const std::u16string& head, const std::u16string& foot,
               float footLeft = 280) {
  PageLines p{0, 0, 595, 842, {}};
  if (!head.empty()) p.lines.push_back(TextLine{200, 40, 395, 50, head, "Times-Italic", 9, 0});
  const std::u16string number = std::u16string(u"body text of page ") + char16_t(u'0' + n % 10);
  p.lines.push_back(TextLine{72, 120, 523, 132, number + u" first line", "Times", 11, 0});
  p.lines.push_back(TextLine{72, 134, 523, 146, number + u" second line", "Times", 11, 0});
  if (!foot.empty())
    p.lines.push_back(TextLine{footLeft, 800, footLeft + 40, 810, foot, "Times", 9, 0});
  return p;
}

std::u16string num(int n) {
  std::u16string s;
  for (char c : std::to_string(n)) s += static_cast<char16_t>(c);
  return s;
}

std::u16string describe(const RunningText& t) {
  std::u16string out;
  for (const RunningPiece& piece : t.pieces) out += piece.pageNumber ? u"{PAGE}" : piece.text;
  return out;
}

}  // namespace

TEST(RunningPattern, DigitsAndRomanNumeralsAreWildcardsSpacesCollapse) {
  const struct {
    std::u16string text;
    std::u16string pattern;
  } cases[] = {
      {u"12", u"#"},
      {u"  Page 12 of 40 ", u"Page # of #"},
      {u"- 7 -", u"- # -"},
      {u"xiv", u"#"},
      {u"XIV", u"#"},
      {u"Mix", u"Mix"},  // not one case: a word
      {u"Chapter   3:  Intro", u"Chapter #: Intro"},
      {u"", u""},
      {u"   ", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(runningPattern(c.text), c.pattern);
}

TEST(RunningHeads, TableOfDocuments) {
  struct Case {
    const char* name;
    std::vector<PageLines> pages;
    std::vector<std::vector<std::int32_t>> perPage;
    std::vector<std::u16string> texts;  // headers then footers, the page number as {PAGE}
  };
  std::vector<Case> cases;
  {
    Case c{"title head and page number foot on every page", {}, {}, {u"Field Guide", u"{PAGE}"}};
    for (int n = 1; n <= 4; ++n) {
      c.pages.push_back(page(n, u"Field Guide", num(n)));
      c.perPage.push_back({0, 3});
    }
    cases.push_back(c);
  }
  {
    Case c{"\"Page N of M\" keeps the total as text, without the spaces around it",
           {},
           {},
           {u"Page {PAGE} of 12"}};
    for (int n = 1; n <= 3; ++n) {
      c.pages.push_back(page(n, u"", u"   Page " + num(n) + u" of 12 "));
      c.perPage.push_back({2});
    }
    cases.push_back(c);
  }
  {
    Case c{"page numbers alternating left and right", {}, {}, {u"{PAGE}"}};
    for (int n = 1; n <= 6; ++n) {
      c.pages.push_back(page(n, u"", num(n), n % 2 == 1 ? 500.0f : 60.0f));
      c.perPage.push_back({2});
    }
    cases.push_back(c);
  }
  {
    Case c{"front matter counted in roman numerals", {}, {}, {u"{PAGE}"}};
    const char16_t* romans[] = {u"i", u"ii", u"iii", u"iv"};
    for (int n = 0; n < 4; ++n) {
      c.pages.push_back(page(n, u"", romans[n]));
      c.perPage.push_back({2});
    }
    cases.push_back(c);
  }
  {
    Case c{"a head on two pages of six is no running head", {}, {}, {}};
    for (int n = 1; n <= 6; ++n) {
      c.pages.push_back(page(n, n <= 2 ? u"Draft" : u"", u""));
      c.perPage.push_back({});
    }
    cases.push_back(c);
  }
  {
    // Every page's first line stands at the same place but says something else.
    Case c{"body lines at one place with texts of their own", {}, {}, {}};
    for (int n = 1; n <= 4; ++n) {
      PageLines p = page(n, u"", u"");
      p.lines[0].top = 40;
      p.lines[0].bottom = 52;
      p.lines[0].text = u"A sentence unlike any other, number " + num(n * 7919);
      p.lines[0].text += char16_t(u'a' + n);
      c.pages.push_back(p);
      c.perPage.push_back({});
    }
    cases.push_back(c);
  }
  {
    Case c{"one page alone has nothing to repeat", {page(1, u"Field Guide", u"1")}, {{}}, {}};
    cases.push_back(c);
  }
  {
    // Chapter heads change with the chapter; the one most pages show goes into the header and
    // every repeated one leaves the body.
    Case c{"chapter heads that change", {}, {}, {u"Chapter One"}};
    const char16_t* heads[] = {u"Chapter One", u"Chapter One", u"Chapter One", u"Chapter Two",
                               u"Chapter Two"};
    for (int n = 0; n < 5; ++n) {
      c.pages.push_back(page(n, heads[n], u""));
      c.perPage.push_back({0});
    }
    cases.push_back(c);
  }
  {
    Case c{"a page without lines in between", {}, {}, {u"{PAGE}"}};
    for (int n = 1; n <= 3; ++n) {
      c.pages.push_back(page(n, u"", num(n)));
      c.perPage.push_back({2});
    }
    c.pages.insert(c.pages.begin() + 1, PageLines{0, 0, 595, 842, {}});
    c.perPage.insert(c.perPage.begin() + 1, std::vector<std::int32_t>{});
    cases.push_back(c);
  }
  {
    // A book's footer on its right-hand pages only, left out on the two that open a chapter,
    // with one left-hand page showing it too: fewer than half of all pages, most of one side.
    Case c{"a footer of the right-hand pages", {}, {}, {u"<http://example.org/get-it>"}};
    for (int n = 0; n < 30; ++n) {
      const bool shown = (n % 2 == 1 && n != 9 && n != 21) || n == 14;
      c.pages.push_back(page(n, u"", shown ? u"<http://example.org/get-it>" : u""));
      c.perPage.push_back(shown ? std::vector<std::int32_t>{2} : std::vector<std::int32_t>{});
    }
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunningLines found = findRunningLines(c.pages);
    EXPECT_EQ(found.perPage, c.perPage);
    std::vector<std::u16string> texts;
    for (const RunningText& t : found.texts) texts.push_back(describe(t));
    EXPECT_EQ(texts, c.texts);
  }
}

TEST(RunningHeads, HeaderAndFooterTakePlaceAlignmentAndFontOfTheirLines) {
  std::vector<PageLines> pages;
  for (int n = 1; n <= 3; ++n) {
    PageLines p = page(n, u"Field Guide", num(n), 500);
    pages.push_back(p);
  }
  const RunningLines found = findRunningLines(pages);
  ASSERT_EQ(found.texts.size(), 2u);
  EXPECT_EQ(found.texts[0].place, RunningPlace::Header);
  EXPECT_EQ(found.texts[0].align, RunningAlign::Center);
  EXPECT_EQ(found.texts[0].font, "Times-Italic");
  EXPECT_EQ(found.texts[0].size, 9);
  EXPECT_EQ(found.texts[1].place, RunningPlace::Footer);
  EXPECT_EQ(found.texts[1].align, RunningAlign::Right);
  // The line each shows, on the first page that has it.
  EXPECT_EQ(found.texts[0].page, 0);
  EXPECT_EQ(found.texts[0].line, 0);
  EXPECT_EQ(found.texts[1].line, 3);
}
