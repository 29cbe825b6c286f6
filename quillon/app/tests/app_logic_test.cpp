// The window logic that needs no display: message formatting of resource texts and the open-file
// filter in Qt's form.
#include <gtest/gtest.h>

#include <string>

#include "quillon/app/FileFilter.h"
#include "quillon/app/TextFormat.h"

namespace {

TEST(TextFormatTest, FillsPlaceholdersByKindAndNeverReadsMissingArguments) {
  struct Case {
    std::u16string format;
    std::u16string expected;
  };
  const std::u16string_view name = u"a.pdf";
  const Case cases[] = {
      {u"分析文件%s已完成(%4.2f)", u"分析文件a.pdf已完成(33.33)"},
      {u"%s|%6.1f|", u"a.pdf|  33.3|"},
      {u"100%% %s", u"100% a.pdf"},
      {u"%d %s", u" "},            // kinds that do not match produce nothing, in order
      {u"%s %f %s %s", u"a.pdf 33.333333  "},  // missing arguments produce nothing
      {u"%x %n %", u"%x %n %"},    // not ours: copied as text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatText(c.format, {name, 100.0 / 3.0}), c.expected)
        << std::string(c.format.begin(), c.format.end());
  }
  EXPECT_EQ(FormatText(u"%d-%d", {1, 12}), u"1-12");
}

TEST(TextFormatTest, CutsToTheBufferWithoutSplittingAPair) {
  const std::u16string longName(300, u'x');
  const std::u16string text = FormatText(u"转换文件%s已完成(%4.2f)", {std::u16string_view(longName), 50.0});
  EXPECT_EQ(text.size(), 259u);
  EXPECT_EQ(text.substr(0, 4), u"转换文件");
  // A surrogate pair across the cut is dropped whole.
  std::u16string pairs = std::u16string(258, u'a') + u"\U0001F600";
  EXPECT_EQ(CutToBuffer(pairs, 260), std::u16string(258, u'a'));
  EXPECT_EQ(CutToBuffer(u"short", 260), u"short");
  EXPECT_EQ(CutToBuffer(std::u16string(500, u'a'), 0).size(), 500u);
}

TEST(FileFilterTest, PipeFiltersBecomeQtFilters) {
  struct Case {
    std::u16string pipe;
    std::u16string qt;
  };
  const Case cases[] = {
      {u"PDF文件 (*.pdf)|*.pdf|所有文件 (*.*)|*.*||", u"PDF文件 (*.pdf);;所有文件 (*.*)"},
      {u"PDF files|*.pdf;*.PDF||", u"PDF files (*.pdf *.PDF)"},
      {u"Only a name", u""},
      {u"", u""},
      {u"|*.pdf|Text|*.txt||", u""},  // an entry without a name ends the list
  };
  for (const Case& c : cases) EXPECT_EQ(QtFilterFromPipeFilter(c.pipe), c.qt);
}

}  // namespace
