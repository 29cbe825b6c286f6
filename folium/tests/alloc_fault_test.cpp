// C++ allocations that fail while MuPDF runs a page: folium's device callbacks grow tables inside
// MuPDF's C frames, some under MuPDF's FreeType lock. The program's operator new fails the n-th
// allocation from a chosen moment (cmake/failing_new.cpp), and the test walks n over every
// allocation a page load makes. Each load must fail or succeed cleanly; a std::bad_alloc that
// escaped through MuPDF would end the process, and a lock left held would hang the next load.
#include <gtest/gtest.h>

#include "cmake/FailingNew.h"
#include "folium/folium.h"
#include "folium/tests/TestPdf.h"

namespace {

std::u16string pageText(stPdfPage* page) {
  std::u16string out;
  for (int i = 0; i < page->nLines; ++i) {
    const stPdfLine* line = page->ppLines[i];
    for (int j = 0; line != nullptr && j < line->nItems; ++j) {
      const stPdfItem* item = line->ppItems[j];
      if (item == nullptr || item->type != kPdfItemText) continue;
      const auto* text = static_cast<const stPdfText*>(item->pData);
      out.append(text->chars, static_cast<std::size_t>(text->nChars));
    }
  }
  return out;
}

}  // namespace

// The ZapfDingbats page of standard_fonts.pdf makes the text filter build its glyph table under
// the FreeType lock.
TEST(FoliumAllocationFault, EveryFailedAllocationOfAPageLoadFailsThatLoadOnly) {
#ifdef _WIN32
  GTEST_SKIP()
      << "a program's operator new does not replace a DLL's on Windows (each module links its own)";
#else
  vel_IPdfDoc* doc = nullptr;
  const std::filesystem::path file =
      std::filesystem::path(QUILLON_CORPUS_DIR) / "standard_fonts.pdf";
  ASSERT_NE(LoadDoc(testpdf::U16(file).c_str(), &doc), 0);
  SetDocPageImages(doc, kFoliumImagesNone);
  int dingbatsPage = 0;
  std::u16string expected;
  for (int p = 1; p <= doc->GetPageCount() && dingbatsPage == 0; ++p) {
    stPdfPage* page = nullptr;
    ASSERT_NE(doc->LoadPage(p, &page), 0);
    const std::u16string text = pageText(page);
    if (text.find(u'\u2701') != std::u16string::npos) {
      dingbatsPage = p;
      expected = text;
    }
    doc->ReleasePage(page);
  }
  ASSERT_NE(dingbatsPage, 0);

  const long before = failing_new::Count();
  stPdfPage* page = nullptr;
  ASSERT_NE(doc->LoadPage(dingbatsPage, &page), 0);
  doc->ReleasePage(page);
  const long perLoad = failing_new::Count() - before;
  ASSERT_GT(perLoad, 0);

  int failed = 0;
  for (long n = 0; n < perLoad; ++n) {
    failing_new::FailAfter(n);
    page = nullptr;
    const int ok = doc->LoadPage(dingbatsPage, &page);
    failing_new::FailAfter(-1);
    if (ok != 0) {
      doc->ReleasePage(page);
    } else {
      ++failed;
      EXPECT_EQ(GetLastPageStatus(doc), kFoliumNoMemory) << "allocation " << n;
    }
    // Whatever happened, the next load is whole: MuPDF's locks and error stack are intact.
    page = nullptr;
    ASSERT_NE(doc->LoadPage(dingbatsPage, &page), 0) << "after failing allocation " << n;
    EXPECT_EQ(pageText(page), expected) << "after failing allocation " << n;
    doc->ReleasePage(page);
  }
  EXPECT_GT(failed, 0);
  FreeDoc(doc);
#endif
}
