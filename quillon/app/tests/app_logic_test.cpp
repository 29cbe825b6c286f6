// The window logic that needs no display: message formatting of resource texts, the open-file
// filter in Qt's form, page-range texts, what a drop of files and folders queues (on real folders)
// and which command-line arguments are files to open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quillon/app/DroppedPaths.h"
#include "quillon/app/FileFilter.h"
#include "quillon/app/OcrText.h"
#include "quillon/app/OpenWithPaths.h"
#include "quillon/app/PageRangeText.h"
#include "quillon/app/TextFormat.h"

namespace fs = std::filesystem;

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
      {u"%d %s", u" "},                        // kinds that do not match produce nothing, in order
      {u"%s %f %s %s", u"a.pdf 33.333333  "},  // missing arguments produce nothing
      {u"%x %n %", u"%x %n %"},                // not ours: copied as text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatText(c.format, {name, 100.0 / 3.0}), c.expected)
        << std::string(c.format.begin(), c.format.end());
  }
  EXPECT_EQ(FormatText(u"%d-%d", {1, 12}), u"1-12");
}

TEST(TextFormatTest, CutsToTheBufferWithoutSplittingAPair) {
  const std::u16string longName(300, u'x');
  const std::u16string text =
      FormatText(u"转换文件%s已完成(%4.2f)", {std::u16string_view(longName), 50.0});
  EXPECT_EQ(text.size(), 259u);
  EXPECT_EQ(text.substr(0, 4), u"转换文件");
  // A surrogate pair across the cut is dropped whole.
  std::u16string pairs = std::u16string(258, u'a') + u"\U0001F600";
  EXPECT_EQ(CutToBuffer(pairs, kMaxPath), std::u16string(258, u'a'));
  EXPECT_EQ(CutToBuffer(u"short", kMaxPath), u"short");
  EXPECT_EQ(CutToBuffer(std::u16string(500, u'a'), 0).size(), 500u);
}

TEST(OcrTextTest, TheRowNamesThePagesReadAndThePagesKeptAsPictures) {
  using R = OcrResult;
  const struct {
    std::vector<OcrPage> pages;
    std::u16string text;
  } cases[] = {
      {{}, u""},
      {{{1, R::Recognised, 90.4f, 200}, {2, R::Recognised, 93.0f, 180}},
       u"第1, 2页已识别为文字(平均置信度92)"},
      // A dropped reading and a failed one both leave the page a picture: both are named, and
      // their confidence does not pull the mean of the pages read down.
      {{{1, R::Recognised, 91.0f, 200}, {3, R::Dropped, 38.0f, 40}, {7, R::Failed, 0, 0}},
       u"第1页已识别为文字(平均置信度91); 第3, 7页未能识别,保留为图片"},
      {{{12, R::Dropped, 94.0f, 16}}, u"第12页未能识别,保留为图片"},
  };
  for (const auto& c : cases) EXPECT_EQ(OcrOutcomeText(c.pages), c.text);
  EXPECT_EQ(OcrStateText(u"letter.pdf", 2), u"正在识别文件letter.pdf第2页的文字...");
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

TEST(PageRangeTextTest, AcceptsRangesInsideTheDocumentAndRefusesTheRest) {
  struct Case {
    std::u16string text;
    bool ok;
    std::int32_t first, last;
  };
  const Case cases[] = {
      {u"3 - 10", true, 3, 10},
      {u"3-10", true, 3, 10},
      {u"  1 -12 ", true, 1, 12},
      {u"5", true, 5, 5},
      {u"12 - 12", true, 12, 12},
      {u"\uFF13\uFF0D\uFF11\uFF10", true, 3, 10},  // full-width digits and dash of an input method
      {u"2 \u2013 4", true, 2, 4},                 // an en dash pasted from a document
      {u"\u30002 ~ 4\u3000", true, 2, 4},          // ideographic spaces, a tilde
      {u"10 - 3", false, 0, 0},                    // backwards
      {u"0 - 3", false, 0, 0},                     // pages count from 1
      {u"3 - 13", false, 0, 0},                    // past the end of a 12-page document
      {u"13", false, 0, 0},
      {u"", false, 0, 0},
      {u"   ", false, 0, 0},
      {u"-3", false, 0, 0},
      {u"3 -", false, 0, 0},
      {u"3 - 5 - 7", false, 0, 0},
      {u"3,5", false, 0, 0},
      {u"a - b", false, 0, 0},
      {u"3 - 10x", false, 0, 0},
      {u"99999999999 - 3", false, 0, 0},  // too many digits: no overflow into a small number
      {u"4294967299", false, 0, 0},
  };
  for (const Case& c : cases) {
    PageRange range{77, 88};
    EXPECT_EQ(ParsePageRange(c.text, 12, range), c.ok) << std::string(c.text.begin(), c.text.end());
    if (c.ok) {
      EXPECT_EQ(range.first, c.first);
      EXPECT_EQ(range.last, c.last);
    } else {
      EXPECT_EQ(range.first, 77) << "a refused text leaves the range alone";
      EXPECT_EQ(range.last, 88);
    }
  }
  PageRange range;
  EXPECT_FALSE(ParsePageRange(u"1", 0, range)) << "a document without pages has no range";
  EXPECT_EQ(FormatPageRange(3, 10), u"3 - 10");
  EXPECT_EQ(FormatPageRange(1, 1056), u"1 - 1056");
}

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quillon-drop-XXXXXX";
    // Absolute as the system reads it: on Windows "/tmp" still lacks its drive.
    m_dir = fs::absolute(mkdtemp(tmpl));
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path touch(const fs::path& relative) {
    const fs::path p = m_dir / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
    return p;
  }
  fs::path m_dir;
};

using DroppedPathsTest = ScratchFolder;

TEST_F(DroppedPathsTest, FoldersGiveTheirPdfsByNameAndOnlyShiftGoesDown) {
  const fs::path folder = m_dir / "in";
  touch("in/b.pdf");
  touch("in/a.PDF");
  touch("in/c.txt");
  touch("in/sub/d.pdf");
  touch("in/sub/deeper/e.pdf");
  touch("in/zz.pdf");
  fs::create_directories(folder / "folder.pdf");  // a folder named like a PDF is no file
#ifndef _WIN32
  // The C++ library of the Windows build cannot make links.
  fs::create_directory_symlink(folder, folder / "sub" / "loop");
#endif
  const fs::path loose = touch("loose.doc");

  EXPECT_EQ(ExpandDroppedPaths({folder}, FolderScan::TopLevel),
            (std::vector<fs::path>{folder / "a.PDF", folder / "b.pdf", folder / "zz.pdf"}));
  EXPECT_EQ(ExpandDroppedPaths({folder}, FolderScan::Recursive),
            (std::vector<fs::path>{folder / "a.PDF", folder / "b.pdf", folder / "sub/d.pdf",
                                   folder / "sub/deeper/e.pdf", folder / "zz.pdf"}))
      << "the link back to the folder is not followed";
  // Files dropped as files pass whatever their name (the queue judges them), in the drop's order,
  // before and after a folder's files.
  EXPECT_EQ(
      ExpandDroppedPaths({loose, folder / "sub", m_dir / "missing.pdf"}, FolderScan::TopLevel),
      (std::vector<fs::path>{loose, folder / "sub/d.pdf", m_dir / "missing.pdf"}));
  EXPECT_TRUE(ExpandDroppedPaths({m_dir / "in/folder.pdf"}, FolderScan::Recursive).empty());
  EXPECT_TRUE(ExpandDroppedPaths({}, FolderScan::Recursive).empty());
}

using OpenWithPathsTest = ScratchFolder;

TEST_F(OpenWithPathsTest, OnlyReadableFilesAreOpenedWhateverElseTheLineHolds) {
  const fs::path a = touch("a.pdf");
  const fs::path b = touch("with space.pdf");
  const fs::path notes = touch("notes.txt");
  const fs::path cwd = fs::current_path();
  fs::current_path(m_dir);
  const std::vector<fs::path> paths =
      OpenWithPaths({"quillon", "-Loader", a.string(), "--anything", "missing.pdf", m_dir.string(),
                     "", "with space.pdf", "./notes.txt", "/dev/null"});
  fs::current_path(cwd);
  // Relative names become full paths; a folder, a missing file and a device are ignored.
  EXPECT_EQ(paths, (std::vector<fs::path>{a, b, notes}));
  EXPECT_TRUE(OpenWithPaths({"quillon"}).empty());
  EXPECT_TRUE(OpenWithPaths({"quillon", "-Loader"}).empty());
  EXPECT_TRUE(OpenWithPaths({}).empty());
}

}  // namespace
