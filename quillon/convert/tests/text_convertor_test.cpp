// The text convertor's byte layout and the output naming rule, over real PDFs made for the test.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/paths.h"
#include "folium/folium.h"
#include "folium/tests/TestPdf.h"
#include "quillon/convert/CP2TConvertor.h"
#include "quillon/convert/OutputName.h"

namespace fs = std::filesystem;
using testpdf::Page;

namespace {

std::string utf16le(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

const std::string kBom = "\xFF\xFE";
const std::string kSeparator = utf16le(u"\r\n\r\n\r\n");

// Converts every page of `pdf` with a fresh text convertor into `folder`.
void convertAll(const fs::path& pdf, const fs::path& folder) {
  vel_IPdfDoc* doc = nullptr;
  ASSERT_NE(LoadDoc(testpdf::U16(pdf).c_str(), &doc), 0);
  ConvertItem item;
  testpdf::U16(pdf).copy(item.path, 259);
  char16_t out[kMaxPath] = {};
  testpdf::U16(folder).copy(out, 259);
  CP2TConvertor convertor;
  EXPECT_EQ(convertor.BeginDoc(doc, &item, out), 0);
  const int n = doc->GetPageCount();
  for (int p = 1; p <= n; ++p) {
    stPdfPage* page = nullptr;
    ASSERT_NE(doc->LoadPage(p, &page), 0);
    EXPECT_EQ(convertor.ConvertPage(p - 1, page, p == n), 0);
    doc->ReleasePage(page);
  }
  convertor.EndDoc();
  FreeDoc(doc);
}

}  // namespace

TEST(TextConvertor, ByteOrderMarkThenEachPageWithItsLinesAndSeparator) {
  testpdf::TempDir dir;
  const std::string page1 = testpdf::Text(72, 700, "first line") + testpdf::Text(72, 680, "second");
  // An image-free page without text and a page with two font runs on one line.
  const std::string page3 = "BT /F1 12 Tf 72 700 Td (Plain ) Tj /F2 12 Tf (Bold) Tj ET\n";
  testpdf::WriteFile(
      dir / "three.pdf",
      testpdf::Build({Page{page1}, Page{"0 0 1 rg 72 72 100 100 re f\n"}, Page{page3}}));
  convertAll(dir / "three.pdf", dir.path());
  const std::string expect = kBom + utf16le(u"first line\r\nsecond\r\n") + kSeparator + kSeparator +
                             utf16le(u"Plain Bold\r\n") + kSeparator;
  EXPECT_EQ(testpdf::ReadFile(dir / "three.txt"), expect);
}

TEST(TextConvertor, ConvertingAgainReplacesTheFile) {
  testpdf::TempDir dir;
  testpdf::WriteFile(dir / "again.pdf", testpdf::Build({Page{testpdf::Text(72, 700, "x")}}));
  convertAll(dir / "again.pdf", dir.path());
  convertAll(dir / "again.pdf", dir.path());
  EXPECT_EQ(testpdf::ReadFile(dir / "again.txt"), kBom + utf16le(u"x\r\n") + kSeparator);
}

TEST(TextConvertor, CharactersBeyondTheBasicPlaneStayAsSurrogatePairs) {
  testpdf::TempDir dir;
  testpdf::WriteFile(dir / "smile.pdf",
                     testpdf::Build({Page{"BT /F3 12 Tf 72 700 Td (A) Tj ET\n"}}));
  convertAll(dir / "smile.pdf", dir.path());
  EXPECT_EQ(testpdf::ReadFile(dir / "smile.txt"), kBom + utf16le(u"\U0001F600\r\n") + kSeparator);
}

TEST(TextConvertor, AnOutputThatCannotBeCreatedGetsNoFileAndPagesAreNoOps) {
  testpdf::TempDir dir;
  testpdf::WriteFile(dir / "doc.pdf", testpdf::Build({Page{testpdf::Text(72, 700, "x")}}));
  // A folder in the way of the output file: no user, root included, can create it.
  fs::create_directory(dir / "doc.txt");
  convertAll(dir / "doc.pdf", dir.path());
  EXPECT_TRUE(fs::is_directory(dir / "doc.txt"));
  EXPECT_TRUE(fs::is_empty(dir / "doc.txt"));
}

TEST(OutputName, FolderSeparatorAndBaseName) {
  struct Case {
    const char16_t* pdf;
    const char16_t* folder;
    const char16_t* folderAfter;
    const char16_t* base;  // null: no output
  };
  const Case cases[] = {
      {u"/in/report.pdf", u"/out", u"/out/", u"/out/report"},
      {u"/in/report.pdf", u"/out/", u"/out/", u"/out/report"},
      {u"/in/report.PDF", u"/out", u"/out/", u"/out/report"},
      {u"/in/report.pdf", u"/out\\", u"/out\\", u"/out\\report"},
      {u"/in/archive.tar.gz", u"/o", u"/o/", u"/o/archive.ta"},
      {u"/in/a.pd", u"/o", u"/o/", u"/o/a.pd"},  // too short to cut: kept whole
      {u"plain.pdf", u"/o", u"/o/", u"/o/plain"},
      {u"/in/report.pdf", u"", u"", nullptr},  // no folder: nowhere to write
      {u"/", u"/o", u"/o/", u"/o/"},
  };
  for (const Case& c : cases) {
    char16_t folder[kMaxPath] = {};
    std::u16string(c.folder).copy(folder, 259);
    char16_t base[kMaxPath] = {u'x'};
    const bool ok = MakeOutputBase(c.pdf, folder, base, 4);
    SCOPED_TRACE(testpdf::U16(fs::path(std::u16string(c.pdf))).size());
    EXPECT_EQ(std::u16string(folder), std::u16string(c.folderAfter));
    if (c.base == nullptr) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(base[0], u'\0');
    } else {
      EXPECT_TRUE(ok);
      EXPECT_EQ(std::u16string(base), std::u16string(c.base));
    }
  }
  // A result that would not fit 260 code units with its suffix gives no output.
  char16_t folder[kMaxPath] = {};
  std::u16string(250, u'd').copy(folder, 250);
  folder[0] = u'/';
  char16_t base[kMaxPath] = {};
  EXPECT_FALSE(MakeOutputBase(u"/in/longname.pdf", folder, base, 4));
  EXPECT_EQ(base[0], u'\0');
}

TEST(OutputName, AChosenFolderThatDoesNotFitIsRefusedNotShortened) {
  char16_t folder[kMaxPath];
  const std::u16string fits = u"/" + std::u16string(kMaxPath - 2, u'f');
  FillOutputFolder(fits, folder);
  EXPECT_EQ(std::u16string(folder), fits);
  // One unit more: cut to 259 it would name a sibling of the folder asked for.
  FillOutputFolder(fits + u"g", folder);
  EXPECT_EQ(folder[0], u'\0');
  char16_t base[kMaxPath] = {};
  EXPECT_FALSE(MakeOutputBase(u"/in/a.pdf", folder, base, 4));
}
