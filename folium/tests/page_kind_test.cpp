// Telling scanned pages: the rule as a table, and the ink that real corpus pages report (scans
// with and without a text layer, photographs, a cover, pages of text); a recognised page's lines
// put in place of the page's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "folium/PageKind.h"
#include "folium/folium.h"
#include "platform/utf.h"

namespace {

const std::filesystem::path kCorpus = QUILLON_CORPUS_DIR;

TEST(PageKind, Rule) {
  struct Case {
    const char* what;
    stPdfInk ink;
    std::int32_t kind;
  };
  const Case cases[] = {
      {"nothing drawn", {0, 0, 0, 0, 0}, kPdfPageText},
      {"text only", {2400, 0, 0, 0, 0}, kPdfPageText},
      {"one full-page image", {0, 0, 1, 1.0f, 300}, kPdfPageScan},
      {"image a little larger than the page", {0, 0, 1, 1.3f, 200}, kPdfPageScan},
      {"strips together covering the page", {0, 0, 12, 0.95f, 300}, kPdfPageScan},
      {"scan with a stamped page number", {3, 0, 1, 1.0f, 300}, kPdfPageScan},
      {"scan with a hundred glyphs", {100, 0, 1, 1.0f, 300}, kPdfPageScan},
      {"text over a full-page background", {101, 0, 1, 1.0f, 300}, kPdfPageText},
      {"scan with its text layer", {0, 693, 1, 1.0f, 300}, kPdfPageTextLayer},
      {"layer and some visible text", {53, 915, 1, 1.0f, 300}, kPdfPageTextLayer},
      {"image on most but not enough", {0, 0, 1, 0.79f, 300}, kPdfPageText},
      {"invisible text without a scan", {0, 500, 0, 0, 0}, kPdfPageText},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(folium::pageKindOf(c.ink, 595, 842), c.kind) << c.what;
    EXPECT_EQ(PdfPageKindOf(&c.ink, 595, 842), c.kind) << c.what;
  }
  const stPdfInk scan{0, 0, 1, 1.0f, 300};
  EXPECT_EQ(folium::pageKindOf(scan, 0, 842), kPdfPageText);
  EXPECT_EQ(PdfPageKindOf(nullptr, 595, 842), kPdfPageText);
}

struct Doc {
  vel_IPdfDoc* doc = nullptr;
  explicit Doc(const char* name) {
    const std::u16string path = platform::ToUtf16((kCorpus / name).string());
    if (LoadDoc(path.c_str(), &doc) == 0) doc = nullptr;
  }
  ~Doc() { FreeDoc(doc); }
};

TEST(PageKind, CorpusPages) {
  struct Case {
    const char* file;
    int page;
    std::int32_t kind;
    float minDpi, maxDpi;  // of the page's images
  };
  const Case cases[] = {
      {"issue7229.pdf", 1, kPdfPageScan, 100, 600},       // a scanned table, JPEG, no text
      {"issue5481.pdf", 2, kPdfPageScan, 50, 2000},       // a photograph
      {"freeculture.pdf", 1, kPdfPageScan, 50, 1200},     // a cover
      {"issue5747.pdf", 1, kPdfPageTextLayer, 150, 600},  // CCITT scan with its OCR layer
      {"tracemonkey.pdf", 1, kPdfPageText, 0, 0},        {"pdkids.pdf", 3, kPdfPageText, 0, 1e9f},
  };
  // The text output loads pages without their images: the ink is counted all the same.
  for (std::int32_t mode : {kFoliumImagesEncoded, kFoliumImagesNone}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.file) + " page " + std::to_string(c.page));
      Doc doc(c.file);
      ASSERT_NE(doc.doc, nullptr);
      SetDocPageImages(doc.doc, mode);
      stPdfPage* page = nullptr;
      ASSERT_NE(doc.doc->LoadPage(c.page, &page), 0);
      stPdfInk ink{};
      ASSERT_NE(GetPageInk(page, &ink), 0);
      EXPECT_EQ(PdfPageKindOf(&ink, page->right - page->left, page->bottom - page->top), c.kind)
          << ink.nVisibleGlyphs << " " << ink.nInvisibleGlyphs << " " << ink.nImages << " "
          << ink.fImageCover << " " << ink.fImageDpi;
      if (c.kind != kPdfPageText) {
        EXPECT_GE(ink.fImageDpi, c.minDpi);
        EXPECT_LE(ink.fImageDpi, c.maxDpi);
      }
      doc.doc->ReleasePage(page);
    }
  }
  stPdfInk ink{};
  EXPECT_EQ(GetPageInk(nullptr, &ink), 0);
}

TEST(SetPageTextLines, ReplacesTheLinesAndKeepsThePage) {
  Doc doc("issue7229.pdf");
  ASSERT_NE(doc.doc, nullptr);
  for (std::int32_t mode : {kFoliumLinesKept, kFoliumLinesPacked}) {
    SetDocPageLines(doc.doc, mode);
    stPdfPage* page = nullptr;
    ASSERT_NE(doc.doc->LoadPage(1, &page), 0);
    stPdfInk before{};
    GetPageInk(page, &before);
    const float right = page->right, bottom = page->bottom;
    const std::u16string first = u"Recognised first line", second = u"识别的第二行";
    const stPdfTextLine lines[] = {
        {72, 100, 300, 112, 11.5, "Times New Roman", kPdfTextSerif, first.data(),
         static_cast<std::int32_t>(first.size())},
        {72, 120, 200, 134, 12, "SimSun", 0, second.data(),
         static_cast<std::int32_t>(second.size())},
        {72, 140, 200, 150, 12, "SimSun", 0, nullptr, 0},  // empty: left out
    };
    ASSERT_NE(SetPageTextLines(doc.doc, &page, lines, 3), 0);
    ASSERT_NE(OpenPageLines(page), 0);
    EXPECT_EQ(page->right, right);
    EXPECT_EQ(page->bottom, bottom);
    ASSERT_EQ(page->nLines, 2);
    const stPdfItem* item = page->ppLines[1]->ppItems[0];
    ASSERT_EQ(item->type, kPdfItemText);
    const auto* text = static_cast<const stPdfText*>(item->pData);
    EXPECT_EQ(std::u16string(text->chars, static_cast<std::size_t>(text->nChars)), second);
    EXPECT_STREQ(text->szFont, "SimSun");
    EXPECT_EQ(text->dSize, 12);
    EXPECT_EQ(page->ppLines[0]->top, 100);
    stPdfInk after{};
    ASSERT_NE(GetPageInk(page, &after), 0);
    EXPECT_EQ(after.nImages, before.nImages);
    ClosePageLines(page);
    // A page not of this document, or none, is refused and left alone.
    Doc other("issue7229.pdf");
    stPdfPage* kept = page;
    EXPECT_EQ(SetPageTextLines(other.doc, &kept, lines, 1), 0);
    EXPECT_EQ(kept, page);
    EXPECT_EQ(SetPageTextLines(doc.doc, nullptr, lines, 1), 0);
    doc.doc->ReleasePage(page);
  }
}

}  // namespace
