// folium against real files: hand-made PDFs whose layout is known, damaged and encrypted files,
// and the whole shared corpus compared with MuPDF's own text tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "folium/folium.h"
#include "folium/tests/TestPdf.h"
#include "platform/bitmap.h"

#include <malloc.h>
#include <zlib.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of live heap bytes (GCC ships no header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace fs = std::filesystem;
using testpdf::Page;
using testpdf::Text;

namespace {

const fs::path kCorpus = QUILLON_CORPUS_DIR;

// Closes a document however a test ends.
struct Doc {
  vel_IPdfDoc* doc = nullptr;
  std::int32_t status = -1;
  Doc(const fs::path& path, const char* password = nullptr) {
    LoadDocEx(testpdf::U16(path).c_str(), password, &doc, &status);
  }
  ~Doc() { FreeDoc(doc); }
  vel_IPdfDoc* operator->() const { return doc; }
};

std::u16string itemText(const stPdfItem* item) {
  if (item == nullptr || item->type != kPdfItemText) return {};
  const auto* text = static_cast<const stPdfText*>(item->pData);
  return std::u16string(text->chars, static_cast<std::size_t>(text->nChars));
}

std::u16string lineText(const stPdfLine* line) {
  std::u16string out;
  for (int i = 0; i < line->nItems; ++i) out += itemText(line->ppItems[i]);
  return out;
}

std::vector<std::u16string> pageLines(stPdfPage* page) {
  std::vector<std::u16string> lines;
  for (int i = 0; i < page->nLines; ++i) {
    if (page->ppLines[i] != nullptr) lines.push_back(lineText(page->ppLines[i]));
  }
  return lines;
}

// Loads one page of a hand-made single-page PDF and returns its lines.
std::vector<std::u16string> linesOf(const std::string& content) {
  testpdf::TempDir dir;
  testpdf::WriteFile(dir / "page.pdf", testpdf::Build({Page{content}}));
  Doc doc(dir / "page.pdf");
  EXPECT_NE(doc.doc, nullptr);
  if (doc.doc == nullptr) return {};
  stPdfPage* page = nullptr;
  EXPECT_NE(doc->LoadPage(1, &page), 0);
  if (page == nullptr) return {};
  auto lines = pageLines(page);
  doc->ReleasePage(page);
  return lines;
}

std::map<std::string, std::string> corpusPasswords() {
  std::map<std::string, std::string> passwords;
  std::ifstream manifest(kCorpus / "MANIFEST.tsv");
  std::string row;
  std::getline(manifest, row);  // header
  while (std::getline(manifest, row)) {
    std::vector<std::string> cols;
    std::stringstream split(row);
    for (std::string col; std::getline(split, col, '\t');) cols.push_back(col);
    if (cols.size() > 8 && !cols[8].empty()) passwords[cols[0]] = cols[8];
  }
  return passwords;
}

std::string runCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

std::u32string withoutChar(const std::u32string& text, char32_t drop) {
  std::u32string out;
  for (char32_t c : text) {
    if (c != drop) out += c;
  }
  return out;
}

// UTF-8 of the non-space characters, so that line breaks and joins do not count.
std::u32string withoutSpace(const std::u32string& text) {
  std::u32string out;
  for (char32_t c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0xA0) out += c;
  }
  return out;
}

std::u32string decodeUtf8(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    out += cp;
    i += len;
  }
  return out;
}

std::u32string decodeUtf16(const std::u16string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    }
    out += c;
  }
  return out;
}

// Share of characters the two texts have in common, counted as multisets.
double bagSimilarity(const std::u32string& a, const std::u32string& b) {
  if (a.empty() && b.empty()) return 1.0;
  std::map<char32_t, long> count;
  for (char32_t c : a) ++count[c];
  long common = 0;
  for (char32_t c : b) {
    if (count[c] > 0) {
      --count[c];
      ++common;
    }
  }
  return static_cast<double>(common) / static_cast<double>(std::max(a.size(), b.size()));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Bad input: every case fails cleanly with its reason, or (where MuPDF repairs) its pages load.

TEST(FoliumBadInput, EveryCaseFailsCleanlyOrRepairs) {
  testpdf::TempDir dir;
  const std::string good =
      testpdf::Build({Page{Text(72, 700, "first page")}, Page{Text(72, 700, "second page")},
                      Page{Text(72, 700, "third page")}});
  const std::string tracemonkey = testpdf::ReadFile(kCorpus / "tracemonkey.pdf");
  testpdf::WriteFile(dir / "empty.pdf", "");
  testpdf::WriteFile(dir / "text.pdf", "This is a plain text file\nwith a .pdf name.\n");
  testpdf::WriteFile(dir / "made-truncated.pdf", good.substr(0, good.size() * 2 / 5));
  testpdf::WriteFile(dir / "tex-truncated.pdf", tracemonkey.substr(0, tracemonkey.size() / 2));
  testpdf::WriteFile(dir / "broken-xref.pdf",
                     testpdf::Build({Page{Text(72, 700, "repaired")}}, true));
  testpdf::WriteFile(dir / "header-only.pdf", "%PDF-1.7\n%%EOF\n");

  struct Case {
    fs::path path;
    const char* password;
    std::int32_t expectStatus;  // kFoliumOk: must open and every page must load
    bool mayRepair;             // may open instead, with every page loading
  };
  const Case cases[] = {
      {dir / "missing.pdf", nullptr, kFoliumNoFile, false},
      {dir.path(), nullptr, kFoliumNoFile, false},  // a folder
      {dir / "empty.pdf", nullptr, kFoliumNotPdf, false},
      {dir / "text.pdf", nullptr, kFoliumNotPdf, false},
      {dir / "header-only.pdf", nullptr, kFoliumDamaged, false},
      {dir / "made-truncated.pdf", nullptr, kFoliumDamaged, true},
      {dir / "tex-truncated.pdf", nullptr, kFoliumDamaged, true},
      {dir / "broken-xref.pdf", nullptr, kFoliumOk, false},
      {kCorpus / "issue9418.pdf", nullptr, kFoliumDamaged, false},
      {kCorpus / "issue3371.pdf", nullptr, kFoliumPassword, false},
      {kCorpus / "issue3371.pdf", "wrong", kFoliumPassword, false},
      {kCorpus / "issue3371.pdf", "ELXRTQWS", kFoliumOk, false},
      {kCorpus / "pr6531_1.pdf", nullptr, kFoliumPassword, false},
      {kCorpus / "pr6531_1.pdf", "asdfasdf", kFoliumOk, false},
      {kCorpus / "bug900822.pdf", nullptr, kFoliumOk, false},  // owner password only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string() + (c.password ? std::string(" / ") + c.password : ""));
    vel_IPdfDoc* doc = reinterpret_cast<vel_IPdfDoc*>(1);
    std::int32_t status = -1;
    const int ok = LoadDocEx(testpdf::U16(c.path).c_str(), c.password, &doc, &status);
    if (ok == 0) {
      EXPECT_EQ(doc, nullptr);
      EXPECT_EQ(status, c.expectStatus);
      EXPECT_NE(c.expectStatus, kFoliumOk);
      if (c.password == nullptr) {
        vel_IPdfDoc* plain = nullptr;
        EXPECT_EQ(LoadDoc(testpdf::U16(c.path).c_str(), &plain), 0);
        EXPECT_EQ(plain, nullptr);
      }
      continue;
    }
    EXPECT_EQ(status, kFoliumOk);
    EXPECT_TRUE(c.expectStatus == kFoliumOk || c.mayRepair);
    ASSERT_NE(doc, nullptr);
    EXPECT_GT(doc->GetPageCount(), 0);
    for (int p = 1; p <= doc->GetPageCount(); ++p) {
      stPdfPage* page = nullptr;
      EXPECT_NE(doc->LoadPage(p, &page), 0) << "page " << p;
      if (page != nullptr) doc->ReleasePage(page);
    }
    FreeDoc(doc);
  }
}

// An empty page tree in a sound file is a document of no pages, not a damaged one; the same tree
// after a repair (nothing usable was found) stays refused.
TEST(FoliumBadInput, ASoundFileWithAnEmptyPageTreeOpensWithNoPages) {
  testpdf::TempDir dir;
  testpdf::WriteFile(dir / "no-pages.pdf", testpdf::Build({}));
  testpdf::WriteFile(dir / "no-pages-broken.pdf", testpdf::Build({}, true));
  Doc empty(dir / "no-pages.pdf");
  ASSERT_NE(empty.doc, nullptr);
  EXPECT_EQ(empty->GetPageCount(), 0);
  stPdfPage* page = reinterpret_cast<stPdfPage*>(1);
  EXPECT_EQ(empty->LoadPage(1, &page), 0);
  vel_IPdfDoc* doc = nullptr;
  std::int32_t status = -1;
  EXPECT_EQ(LoadDocEx(testpdf::U16(dir / "no-pages-broken.pdf").c_str(), nullptr, &doc, &status),
            0);
  EXPECT_EQ(status, kFoliumDamaged);
}

TEST(FoliumBadInput, RepairedFileKeepsItsTextAndCountsWarnings) {
  testpdf::TempDir dir;
  testpdf::WriteFile(dir / "broken.pdf", testpdf::Build({Page{Text(72, 700, "repaired")}}, true));
  testpdf::WriteFile(dir / "sound.pdf", testpdf::Build({Page{Text(72, 700, "repaired")}}));
  Doc broken(dir / "broken.pdf");
  Doc sound(dir / "sound.pdf");
  ASSERT_NE(broken.doc, nullptr);
  ASSERT_NE(sound.doc, nullptr);
  stPdfPage* page = nullptr;
  ASSERT_NE(broken->LoadPage(1, &page), 0);
  EXPECT_EQ(pageLines(page), std::vector<std::u16string>{u"repaired"});
  broken->ReleasePage(page);
  EXPECT_GT(GetDocWarningCount(broken.doc), 0);
  ASSERT_NE(sound->LoadPage(1, &page), 0);
  EXPECT_EQ(GetPageWarningCount(page), 0);
  sound->ReleasePage(page);
  EXPECT_EQ(GetDocWarningCount(sound.doc), 0);
}

TEST(FoliumBadInput, PageOutsideTheDocumentOrAHoleInThePageTreeFails) {
  testpdf::TempDir dir;
  testpdf::WriteFile(dir / "hole.pdf", testpdf::Build({Page{Text(72, 700, "one")}, Page{"", true},
                                                       Page{Text(72, 700, "three")}}));
  Doc doc(dir / "hole.pdf");
  ASSERT_NE(doc.doc, nullptr);
  ASSERT_EQ(doc->GetPageCount(), 3);
  stPdfPage* page = reinterpret_cast<stPdfPage*>(1);
  for (int bad : {0, -1, 4}) {
    EXPECT_EQ(doc->LoadPage(bad, &page), 0);
    EXPECT_EQ(page, nullptr);
  }
  EXPECT_EQ(doc->LoadPage(2, &page), 0);
  EXPECT_EQ(page, nullptr);
  ASSERT_NE(doc->LoadPage(3, &page), 0);
  EXPECT_EQ(pageLines(page), std::vector<std::u16string>{u"three"});
  doc->ReleasePage(page);
}

// ---------------------------------------------------------------------------------------------
// Page records.

TEST(FoliumPage, GeometryIsInPointsWithYDownward) {
  testpdf::TempDir dir;
  testpdf::WriteFile(dir / "p.pdf", testpdf::Build({Page{Text(72, 700, "Hello")}}));
  Doc doc(dir / "p.pdf");
  ASSERT_NE(doc.doc, nullptr);
  stPdfPage* page = nullptr;
  ASSERT_NE(doc->LoadPage(1, &page), 0);
  EXPECT_FLOAT_EQ(page->left, 0);
  EXPECT_FLOAT_EQ(page->top, 0);
  EXPECT_FLOAT_EQ(page->right, 595);
  EXPECT_FLOAT_EQ(page->bottom, 842);
  ASSERT_EQ(page->nLines, 1);
  const stPdfLine* line = page->ppLines[0];
  EXPECT_NEAR(line->left, 72, 1);
  // The baseline lies 700 pt above the bottom, so 142 pt below the top.
  EXPECT_LT(line->top, 142);
  EXPECT_NEAR(line->bottom, 142, 4);
  EXPECT_LT(line->right, 72 + 5 * 12);
  ASSERT_EQ(line->nItems, 1);
  EXPECT_EQ(line->ppItems[0]->type, kPdfItemText);
  EXPECT_NEAR(line->ppItems[0]->left, 72, 1);
  doc->ReleasePage(page);
}

// Glyphs wholly outside the page (printers' marks, text pushed off the edge) are no text; a
// word across the edge keeps the glyphs that touch the page, whatever side it leaves by.
TEST(FoliumPage, GlyphsWhollyOutsideThePageAreLeftOut) {
  testpdf::TempDir dir;
  testpdf::WriteFile(dir / "p.pdf",
                     testpdf::Build({Page{Text(-100, 700, "Gone") + Text(560, 600, "EdgeWord") +
                                          Text(72, -30, "Below") + Text(72, 500, "Kept") +
                                          "BT /F1 40 Tf 300 -30 Td (gypq) Tj ET\n" +
                                          "BT /F1 40 Tf 300 -5 Td (gypq) Tj ET\n" +
                                          "BT /F1 12 Tf 0 1 -1 0 -2 400 Tm (Up) Tj ET\n"}}));
  Doc doc(dir / "p.pdf");
  ASSERT_NE(doc.doc, nullptr);
  stPdfPage* page = nullptr;
  ASSERT_NE(doc->LoadPage(1, &page), 0);
  // Of the "gypq" lines only the one whose letters reach above the bottom edge is kept; of "Up"
  // written upwards along the left edge, only the "p" whose descender reaches onto the page.
  EXPECT_EQ(pageLines(page), (std::vector<std::u16string>{u"EdgeW", u"Kept", u"gypq", u"p"}));
  doc->ReleasePage(page);
}

TEST(FoliumPage, RunsSplitAtFontAndSizeChangesAndDropTheSubsetPrefix) {
  testpdf::TempDir dir;
  testpdf::WriteFile(dir / "p.pdf",
                     testpdf::Build({Page{"BT /F1 12 Tf 72 700 Td (Plain ) Tj /F2 12 Tf (Bold ) Tj "
                                          "/F2 18 Tf (Big) Tj ET\n"}}));
  Doc doc(dir / "p.pdf");
  ASSERT_NE(doc.doc, nullptr);
  stPdfPage* page = nullptr;
  ASSERT_NE(doc->LoadPage(1, &page), 0);
  ASSERT_EQ(page->nLines, 1);
  const stPdfLine* line = page->ppLines[0];
  ASSERT_EQ(line->nItems, 3);
  const auto* plain = static_cast<const stPdfText*>(line->ppItems[0]->pData);
  const auto* bold = static_cast<const stPdfText*>(line->ppItems[1]->pData);
  const auto* big = static_cast<const stPdfText*>(line->ppItems[2]->pData);
  EXPECT_EQ(std::string(plain->szFont), "Helvetica");
  EXPECT_EQ(std::string(bold->szFont), "Times-Bold");
  EXPECT_EQ(std::string(big->szFont), "Times-Bold");
  EXPECT_DOUBLE_EQ(plain->dSize, 12);
  EXPECT_DOUBLE_EQ(big->dSize, 18);
  EXPECT_EQ(plain->nFlags & kPdfTextBold, 0u);
  EXPECT_NE(bold->nFlags & kPdfTextBold, 0u);
  EXPECT_EQ(itemText(line->ppItems[0]), u"Plain ");
  EXPECT_EQ(itemText(line->ppItems[1]), u"Bold ");
  EXPECT_EQ(itemText(line->ppItems[2]), u"Big");
  EXPECT_LT(line->ppItems[0]->left, line->ppItems[1]->left);
  doc->ReleasePage(page);
}

// MuPDF cuts a row at gaps wider than 0.8 em; folium joins gaps up to 1.5 em with one space and
// keeps wider ones (table cells, columns) apart. Content order decides, not position.
TEST(FoliumPage, GapsBecomeSpacesAndFragmentsOfOneBaselineJoinUpToOneAndAHalfEm) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {"word gap", "BT /F1 12 Tf 72 700 Td [(Lorem) -250 (ipsum)] TJ ET\n", {u"Lorem ipsum"}},
      // MuPDF itself spaces gaps from 0.15 em; a visible gap of 0.12 em (before a leader of
      // dots) is one too, kerning of 0.05 em is not.
      {"leader gap of 0.12 em",
       "BT /F1 12 Tf 72 700 Td [(Notation) -120 (. . . 7)] TJ ET\n",
       {u"Notation . . . 7"}},
      {"kerning of 0.05 em", "BT /F1 12 Tf 72 700 Td [(A) -50 (V)] TJ ET\n", {u"AV"}},
      {"sentence gap of 1 em",
       "BT /F1 12 Tf 72 700 Td [(elit.) -1000 (Ut purus)] TJ ET\n",
       {u"elit. Ut purus"}},
      {"gap of 1.4 em", "BT /F1 12 Tf 72 700 Td [(mauris.) -1400 (Nam)] TJ ET\n", {u"mauris. Nam"}},
      {"cell gap of 2 em",
       "BT /F1 12 Tf 72 700 Td [(Area) -2000 (Capital)] TJ ET\n",
       {u"Area", u"Capital"}},
      // "left" is 16 pt wide in 12 pt Helvetica.
      {"two text objects, 1 em apart",
       Text(72, 700, "left") + Text(100, 700, "right"),
       {u"left right"}},
      {"two text objects, 2 em apart",
       Text(72, 700, "left") + Text(112, 700, "right"),
       {u"left", u"right"}},
      {"other baseline", Text(72, 700, "upper") + Text(110, 680, "lower"), {u"upper", u"lower"}},
      {"backwards on one baseline",
       Text(300, 700, "second") + Text(72, 700, "first"),
       {u"second", u"first"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(linesOf(c.content), c.lines);
  }
}

// Codes without a glyph in the font draw .notdef, which shows nothing: they give no character
// (MuPDF alone would give U+FFFD for each); the gap their advance leaves reads as a space.
TEST(FoliumPage, BlankNotdefGlyphsGiveNoCharacter) {
  EXPECT_EQ(linesOf("BT /F1 12 Tf 72 700 Td (a\\001\\002\\037b) Tj ET\n"),
            std::vector<std::u16string>{u"a b"});
}

// ZapfDingbats names its glyphs "a1".."a191"; their characters come from the font's Unicode
// table (MuPDF alone gave U+FFFD for "a1" and "\xCA" for "a202").
TEST(FoliumPage, DingbatsGlyphsGiveTheirDingbatCharacters) {
  Doc doc(fs::path(kCorpus) / "standard_fonts.pdf");
  ASSERT_NE(doc.doc, nullptr);
  std::u16string text;
  for (int p = 1; p <= doc->GetPageCount(); ++p) {
    stPdfPage* page = nullptr;
    ASSERT_NE(doc->LoadPage(p, &page), 0);
    for (const auto& line : pageLines(page)) {
      for (char16_t c : line) {
        if (c != u' ') text += c;
      }
    }
    doc->ReleasePage(page);
  }
  EXPECT_NE(text.find(u"zapfdingbats\u2701\u2702\u2703\u2704\u260E"), std::u16string::npos);
}

// The font's own traits reach each run; a font the PDF embeds gives its PANOSE number, one MuPDF
// stands in for (the standard fonts left out of the file) gives none.
TEST(FoliumPage, RunsCarryTheFontsTraitsAndEmbeddedFontsTheirPanose) {
  std::map<std::string, std::uint32_t> flags;
  std::map<std::string, std::vector<std::uint8_t>> panoses;
  for (const char* file : {"standard_fonts.pdf", "pr20043.pdf"}) {
    Doc doc(kCorpus / file);
    ASSERT_NE(doc.doc, nullptr) << file;
    for (int p = 1; p <= doc->GetPageCount(); ++p) {
      stPdfPage* page = nullptr;
      ASSERT_NE(doc->LoadPage(p, &page), 0) << file;
      for (int l = 0; l < page->nLines; ++l) {
        for (int k = 0; k < page->ppLines[l]->nItems; ++k) {
          const stPdfItem* item = page->ppLines[l]->ppItems[k];
          if (item->type != kPdfItemText) continue;
          const auto* text = static_cast<const stPdfText*>(item->pData);
          flags[text->szFont] |= text->nFlags;
          std::vector<std::uint8_t> panose(10, 0);
          if (GetPageFontPanose(page, text->szFont, panose.data()) != 0) {
            panoses[text->szFont] = panose;
          }
        }
      }
      EXPECT_EQ(GetPageFontPanose(page, "NoSuchFont", nullptr), 0);
      doc->ReleasePage(page);
    }
  }
  const std::uint32_t kStyle = kPdfTextBold | kPdfTextItalic | kPdfTextFixedPitch;
  EXPECT_EQ(flags["Courier"] & kStyle, kPdfTextFixedPitch);
  EXPECT_EQ(flags["Courier-BoldOblique"] & kStyle, kStyle);
  EXPECT_EQ(flags["Helvetica-Bold"] & kStyle, kPdfTextBold);
  EXPECT_EQ(flags["Helvetica"] & (kStyle | kPdfTextHasPanose), 0u);
  // Calibri's published PANOSE number, from the subset the Word-made file embeds.
  EXPECT_NE(flags["Calibri"] & kPdfTextHasPanose, 0u);
  EXPECT_EQ(panoses["Calibri"], (std::vector<std::uint8_t>{2, 15, 5, 2, 2, 2, 4, 3, 2, 4}));
  EXPECT_EQ(panoses.size(), 1u);
}

// Where the page draws: each path with its kind, invisible text as such (and still as text),
// white fills (a figure's background, in RGB and in CMYK) not at all; a part of the page renders
// into a PNG of that part's size at the asked resolution.
TEST(FoliumPage, PathsAreRecordedAndAPartOfThePageRenders) {
  testpdf::TempDir dir;
  testpdf::WriteFile(
      dir / "p.pdf",
      testpdf::Build({Page{"1 1 1 rg 50 50 400 400 re f 0 0 0 0 k 60 60 10 10 re f 0 g\n"
                           "100 700 m 200 750 l 300 700 l S\n"
                           "72 600 200 20 re f\n"
                           "BT 3 Tr /F1 12 Tf 72 500 Td (hidden) Tj ET\n"}}));
  Doc doc(dir / "p.pdf");
  ASSERT_NE(doc.doc, nullptr);
  stPdfPage* page = nullptr;
  ASSERT_NE(doc->LoadPage(1, &page), 0);
  std::int32_t n = 0;
  const stPdfPath* paths = GetPagePaths(page, &n);
  ASSERT_EQ(n, 3);
  ASSERT_NE(paths, nullptr);
  EXPECT_EQ(paths[0].nKind, kPdfPathStroke);  // a slanted stroke
  // The path's box with half the line width around it.
  EXPECT_FLOAT_EQ(paths[0].left, 99.5f);
  EXPECT_FLOAT_EQ(paths[0].top, 842 - 750.5f);
  EXPECT_EQ(paths[1].nKind, kPdfPathFill | kPdfPathStraight);
  EXPECT_FLOAT_EQ(paths[1].left, 72);
  EXPECT_FLOAT_EQ(paths[1].top, 842 - 620);
  EXPECT_FLOAT_EQ(paths[1].right, 272);
  EXPECT_FLOAT_EQ(paths[1].bottom, 842 - 600);
  EXPECT_EQ(paths[2].nKind, kPdfPathInvisibleText);
  EXPECT_EQ(pageLines(page), std::vector<std::u16string>{u"hidden"});
  std::int32_t none = -1;
  EXPECT_EQ(GetPagePaths(nullptr, &none), nullptr);
  EXPECT_EQ(none, 0);

  const float part[4] = {72, 842 - 620, 272, 842 - 600};
  std::uint8_t* png = nullptr;
  std::int32_t bytes = 0;
  ASSERT_NE(RenderPageArea(doc.doc, 1, part, 144, &png, &bytes), 0);
  const std::string data(reinterpret_cast<const char*>(png), static_cast<std::size_t>(bytes));
  FreePageArea(png);
  ASSERT_GT(data.size(), 33u);
  EXPECT_EQ(data.substr(1, 3), "PNG");
  const auto be32 = [&](std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 2])) << 8) |
           static_cast<unsigned char>(data[at + 3]);
  };
  EXPECT_EQ(be32(16), 400u);  // 200 pt at 144 dpi
  EXPECT_EQ(be32(20), 40u);
  const std::size_t phys = data.find("pHYs");
  ASSERT_NE(phys, std::string::npos);
  EXPECT_EQ(be32(phys + 4), 5669u);  // 144 dpi in pixels per metre
  const float outside[4] = {700, 900, 800, 1000};
  EXPECT_EQ(RenderPageArea(doc.doc, 1, outside, 144, &png, &bytes), 0);
  EXPECT_EQ(png, nullptr);
  EXPECT_EQ(RenderPageArea(doc.doc, 2, part, 144, &png, &bytes), 0);
  doc->ReleasePage(page);
}

// A form asking for fresh appearances (NeedAppearances) with empty stored ones: the field values
// are drawn from /V, as other readers do, so "Alice" and "Bob" are part of the text.
TEST(FoliumPage, UnmappedGlyphsThatDrawNothingAreSpaces) {
  // TAMReview's Cambria subsets map every letter but leave the space glyph without a character.
  Doc doc(kCorpus / "TAMReview.pdf");
  ASSERT_NE(doc.doc, nullptr);
  stPdfPage* page = nullptr;
  ASSERT_NE(doc->LoadPage(2, &page), 0);
  bool found = false;
  for (const auto& line : pageLines(page)) {
    if (line.find(u"Overview of the Technology Acceptance Model:") != std::u16string::npos) {
      found = true;
    }
  }
  EXPECT_TRUE(found);
  doc->ReleasePage(page);
}

TEST(FoliumPage, RightToLeftLinesComeInReadingOrder) {
  // Four headings in four Arabic fonts, drawn left to right and mapped to presentation forms.
  Doc doc(kCorpus / "ArabicCIDTrueType.pdf");
  ASSERT_NE(doc.doc, nullptr);
  stPdfPage* page = nullptr;
  ASSERT_NE(doc->LoadPage(1, &page), 0);
  const auto lines = pageLines(page);
  ASSERT_GE(lines.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    // Read from right to left, in letters rather than the presentation forms the file maps its
    // glyphs to (U+FCCB, the lam-khah ligature, became lam and khah).
    EXPECT_EQ(lines[i],
              u"\u0627\u0646\u0648\u0627\u0639 \u0627\u0644\u062E\u0637\u0648\u0637 "
              u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629")
        << "line " << i;
  }
  doc->ReleasePage(page);
}

TEST(FoliumPage, FormFieldValuesAreDrawnWhenTheFormAsksForFreshAppearances) {
  Doc doc(fs::path(kCorpus) / "libreoffice-form.pdf");
  ASSERT_NE(doc.doc, nullptr);
  stPdfPage* page = nullptr;
  ASSERT_NE(doc->LoadPage(1, &page), 0);
  std::u16string text;
  for (const auto& line : pageLines(page)) text += line + u"\n";
  doc->ReleasePage(page);
  EXPECT_NE(text.find(u"Alice"), std::u16string::npos);
  EXPECT_NE(text.find(u"Bob"), std::u16string::npos);
  EXPECT_NE(text.find(u"First Name"), std::u16string::npos);
}

TEST(FoliumPage, ImagesAreEmbeddableBytesUnlessSwitchedOff) {
  struct Expect {
    const char* file;
    int page;
    std::vector<std::uint8_t> signature;
  };
  // pdkids: plain RGB JPEG illustrations pass unchanged; images.pdf: Flate images with soft
  // masks become PNG; cmykjpeg: a CMYK JPEG cannot pass and becomes PNG.
  const Expect expects[] = {
      {"images.pdf", 1, {0x89, 'P', 'N', 'G'}},
      {"cmykjpeg.pdf", 1, {0x89, 'P', 'N', 'G'}},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.file);
    Doc doc(kCorpus / e.file);
    ASSERT_NE(doc.doc, nullptr);
    stPdfPage* page = nullptr;
    ASSERT_NE(doc->LoadPage(e.page, &page), 0);
    int images = 0;
    for (int l = 0; l < page->nLines; ++l) {
      const stPdfLine* line = page->ppLines[l];
      for (int i = 0; i < line->nItems; ++i) {
        if (line->ppItems[i]->type != kPdfItemImage) continue;
        ++images;
        EXPECT_EQ(line->nItems, 1);  // an image line holds one image item
        const auto* image = static_cast<const stPdfImage*>(line->ppItems[i]->pData);
        EXPECT_GT(image->width, 0);
        EXPECT_GT(image->height, 0);
        ASSERT_GT(image->nBytes, 8);
        const std::uint8_t* bytes = image->bytes;
        EXPECT_TRUE(std::equal(e.signature.begin(), e.signature.end(), bytes));
      }
    }
    EXPECT_GT(images, 0);
    doc->ReleasePage(page);
  }

  // A PNG made from a soft-masked image carries alpha (colour type 6 in its header).
  Doc masked(kCorpus / "images.pdf");
  ASSERT_NE(masked.doc, nullptr);
  stPdfPage* page = nullptr;
  ASSERT_NE(masked->LoadPage(1, &page), 0);
  bool sawAlpha = false;
  for (int l = 0; l < page->nLines; ++l) {
    const stPdfItem* item = page->ppLines[l]->ppItems[0];
    if (item->type != kPdfItemImage) continue;
    const auto* image = static_cast<const stPdfImage*>(item->pData);
    const std::uint8_t* bytes = image->bytes;
    if (image->nBytes > 26 && bytes[25] == 6) sawAlpha = true;
  }
  EXPECT_TRUE(sawAlpha);
  masked->ReleasePage(page);

  // A stencil mask becomes a 1-bit grey PNG (colour type 0) whose white is transparent (tRNS):
  // black where it paints.
  {
    testpdf::TempDir dir;
    std::string stencil = "q 80 0 0 80 72 600 cm BI /IM true /W 8 /H 8 /BPC 1 ID ";
    stencil += std::string("\x0F\x0F\x0F\x0F\xF0\xF0\xF0\xF0", 8);
    stencil += "\nEI Q\n";
    testpdf::WriteFile(dir / "stencil.pdf", testpdf::Build({Page{stencil}}));
    Doc doc(dir / "stencil.pdf");
    ASSERT_NE(doc.doc, nullptr);
    ASSERT_NE(doc->LoadPage(1, &page), 0);
    ASSERT_EQ(page->nLines, 1);
    const stPdfItem* item = page->ppLines[0]->ppItems[0];
    ASSERT_EQ(item->type, kPdfItemImage);
    const auto* image = static_cast<const stPdfImage*>(item->pData);
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->height, 8);
    const std::uint8_t* bytes = image->bytes;
    ASSERT_GT(image->nBytes, 66);
    EXPECT_EQ(bytes[0], 0x89);
    EXPECT_EQ(bytes[24], 1);
    EXPECT_EQ(bytes[25], 0);
    // After the header, the resolution the page shows it at: 8 pixels over 80 pt are 7.2 dpi,
    // 283 pixels per metre.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 37, 4), "pHYs");
    EXPECT_EQ((bytes[41] << 24) | (bytes[42] << 16) | (bytes[43] << 8) | bytes[44], 283);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 58, 4), "tRNS");
    EXPECT_NEAR(item->left, 72, 0.5);
    doc->ReleasePage(page);
  }

  // A bitonal image shown at more than 600 pixels per inch is averaged down by the largest power
  // of two that keeps 220 or more, into grey with alpha; the size it is shown at stays.
  {
    struct Shown {
      const char* size;  // points the 64-pixel square is drawn at
      int pixels;        // of the picture
      int colourType;
      int pixelsPerMetre;
    };
    const Shown cases[] = {
        {"7.7", 64, 0, 23561},  // 598 ppi: kept
        {"7.6", 32, 4, 11937},  // 606 ppi: halved to 303
        {"2", 8, 4, 11339},     // 2304 ppi: an eighth, 288
    };
    for (const Shown& c : cases) {
      SCOPED_TRACE(c.size);
      testpdf::TempDir dir;
      std::string stencil = std::string("q ") + c.size + " 0 0 " + c.size +
                            " 72 600 cm BI /IM true /W 64 /H 64 /BPC 1 ID ";
      for (int row = 0; row < 64; ++row) stencil += std::string(8, row % 2 ? '\x0F' : '\xF0');
      stencil += "\nEI Q\n";
      testpdf::WriteFile(dir / "stencil.pdf", testpdf::Build({Page{stencil}}));
      Doc doc(dir / "stencil.pdf");
      ASSERT_NE(doc.doc, nullptr);
      ASSERT_NE(doc->LoadPage(1, &page), 0);
      ASSERT_EQ(page->nLines, 1);
      const auto* image = static_cast<const stPdfImage*>(page->ppLines[0]->ppItems[0]->pData);
      const std::uint8_t* bytes = image->bytes;
      EXPECT_EQ(image->width, c.pixels);
      EXPECT_EQ(image->height, c.pixels);
      ASSERT_GT(image->nBytes, 45);
      EXPECT_EQ((bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19], c.pixels);
      EXPECT_EQ(bytes[25], c.colourType);
      EXPECT_NEAR((bytes[41] << 24) | (bytes[42] << 16) | (bytes[43] << 8) | bytes[44],
                  c.pixelsPerMetre, 2);
      doc->ReleasePage(page);
    }
  }

  // A plain JPEG passes unchanged.
  Doc kids(kCorpus / "pdkids.pdf");
  ASSERT_NE(kids.doc, nullptr);
  bool sawJpeg = false;
  for (int p = 1; p <= kids->GetPageCount() && !sawJpeg; ++p) {
    ASSERT_NE(kids->LoadPage(p, &page), 0);
    for (int l = 0; l < page->nLines; ++l) {
      const stPdfItem* item = page->ppLines[l]->ppItems[0];
      if (item->type != kPdfItemImage) continue;
      const auto* image = static_cast<const stPdfImage*>(item->pData);
      const std::uint8_t* bytes = image->bytes;
      if (image->nBytes > 4 && bytes[0] == 0xFF && bytes[1] == 0xD8) sawJpeg = true;
    }
    kids->ReleasePage(page);
  }
  EXPECT_TRUE(sawJpeg);

  // Switched off, the same page of the open document has no image lines, nor has it in a copy
  // made afterwards; another document keeps its images.
  SetDocPageImages(masked.doc, kFoliumImagesNone);
  EXPECT_EQ(GetDocPageImages(masked.doc), kFoliumImagesNone);
  EXPECT_EQ(GetDocPageImages(kids.doc), kFoliumImagesEncoded);
  vel_IPdfDoc* copy = nullptr;
  ASSERT_NE(CloneDoc(masked.doc, &copy), 0);
  EXPECT_EQ(GetDocPageImages(copy), kFoliumImagesNone);
  for (vel_IPdfDoc* doc : {masked.doc, copy}) {
    ASSERT_NE(doc->LoadPage(1, &page), 0);
    for (int l = 0; l < page->nLines; ++l) {
      for (int i = 0; i < page->ppLines[l]->nItems; ++i) {
        EXPECT_EQ(page->ppLines[l]->ppItems[i]->type, kPdfItemText);
      }
    }
    doc->ReleasePage(page);
  }
  FreeDoc(copy);
  Doc maskedAgain(kCorpus / "images.pdf");
  ASSERT_NE(maskedAgain.doc, nullptr);
  stPdfPage* other = nullptr;
  ASSERT_NE(maskedAgain->LoadPage(1, &other), 0);
  bool otherHasImage = false;
  for (int l = 0; l < other->nLines; ++l) {
    for (int i = 0; i < other->ppLines[l]->nItems; ++i) {
      otherHasImage = otherHasImage || other->ppLines[l]->ppItems[i]->type == kPdfItemImage;
    }
  }
  EXPECT_TRUE(otherHasImage) << "the setting of one document leaves another's alone";
  maskedAgain->ReleasePage(other);
}

// ---------------------------------------------------------------------------------------------
// Rendering.

TEST(FoliumRender, BitmapIsABottomUpDibAtTheLibraryResolution) {
  testpdf::TempDir dir;
  // A black band over the top 42 pt of the page.
  testpdf::WriteFile(dir / "band.pdf", testpdf::Build({Page{"0 0 0 rg 0 800 595 42 re f\n"}}));
  Doc doc(dir / "band.pdf");
  ASSERT_NE(doc.doc, nullptr);
  const std::size_t live = platform::LiveBitmapCount();
  int w = 0, h = 0;
  platform::HBitmap handle = platform::kNoBitmap;
  ASSERT_NE(doc->RenderPage(nullptr, 1, &w, &h, nullptr, &handle), 0);
  platform::ScopedBitmap owner(handle);
  EXPECT_NEAR(w, 595 * 150 / 72.0, 1);
  EXPECT_NEAR(h, 842 * 150 / 72.0, 1);
  auto dib = platform::BitmapObject(handle);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->width, w);
  EXPECT_EQ(dib->height, h);
  EXPECT_EQ(dib->bitsPerPixel, 24);
  const std::size_t stride = platform::DibStride(w, 24);
  // The first stored row is the bottom of the page (white), the last the top (black).
  EXPECT_EQ(dib->bits[0], 255);
  EXPECT_EQ(dib->bits[stride * (h - 1) + 3 * (w / 2)], 0);
  EXPECT_EQ(platform::LiveBitmapCount(), live + 1);
  owner.reset();
  EXPECT_EQ(platform::LiveBitmapCount(), live);

  SetRenderResolution(300);
  EXPECT_EQ(GetRenderResolution(), 300);
  int w2 = 0, h2 = 0;
  ASSERT_NE(doc->RenderPage(nullptr, 1, &w2, &h2, nullptr, &handle), 0);
  platform::DeleteBitmapObject(handle);
  EXPECT_NEAR(w2, 2 * w, 2);
  SetRenderResolution(1);
  EXPECT_EQ(GetRenderResolution(), 18);
  SetRenderResolution(150);

  EXPECT_EQ(doc->RenderPage(nullptr, 2, &w, &h, nullptr, &handle), 0);
  EXPECT_EQ(handle, platform::kNoBitmap);
}

// ---------------------------------------------------------------------------------------------
// The memory ceiling: a page that needs more than its document may allocate fails alone, with
// NoMemory, and the document goes on.

// Sets the ceiling of documents opened in a test and puts the previous one back.
struct MemoryLimit {
  std::uint64_t saved = GetMemoryLimit();
  explicit MemoryLimit(std::uint64_t bytes) { SetMemoryLimit(bytes); }
  ~MemoryLimit() { SetMemoryLimit(saved); }
};

// An inline RGB image of side x side pixels, all zeros, deflated: a few hundred kilobytes that
// decode to side * side * 3 bytes.
std::string bombImage(int side) {
  const std::vector<unsigned char> raw(static_cast<std::size_t>(side) * side * 3, 0);
  uLongf packedSize = compressBound(raw.size());
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(), raw.size(), 9);
  packed.resize(packedSize);
  return "q 100 0 0 100 72 600 cm BI /W " + std::to_string(side) + " /H " + std::to_string(side) +
         " /CS /RGB /BPC 8 /F /Fl ID\n" + packed + "\nEI Q\n";
}

TEST(FoliumMemoryCeiling, APageBeyondTheCeilingFailsAloneWithNoMemory) {
  constexpr std::uint64_t kCeiling = 64 << 20;
  struct Case {
    const char* name;
    Page page;
  };
  const Case cases[] = {
      // 8000 pt square at 150 dpi: an 800 MB bitmap.
      {"giant page", Page{Text(72, 700, "giant"), false, "0 0 8000 8000"}},
      // 6000 x 6000 pixels: 108 MB once decoded.
      {"decompression bomb", Page{bombImage(6000) + Text(72, 700, "bomb")}},
  };
  MemoryLimit limit(kCeiling);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testpdf::TempDir dir;
    testpdf::WriteFile(dir / "doc.pdf", testpdf::Build({Page{Text(72, 700, "before")}, c.page,
                                                        Page{Text(72, 700, "after")}}));
    Doc doc(dir / "doc.pdf");
    ASSERT_NE(doc.doc, nullptr);
    int w = 0, h = 0;
    platform::HBitmap handle = platform::kNoBitmap;
    EXPECT_EQ(doc->RenderPage(nullptr, 2, &w, &h, nullptr, &handle), 0);
    EXPECT_EQ(handle, platform::kNoBitmap);
    EXPECT_EQ(GetLastPageStatus(doc.doc), kFoliumNoMemory);
    // The pages after it still render and load.
    ASSERT_NE(doc->RenderPage(nullptr, 3, &w, &h, nullptr, &handle), 0);
    platform::ScopedBitmap owner(handle);
    EXPECT_EQ(GetLastPageStatus(doc.doc), kFoliumOk);
    stPdfPage* page = nullptr;
    ASSERT_NE(doc->LoadPage(3, &page), 0);
    EXPECT_EQ(pageLines(page), std::vector<std::u16string>{u"after"});
  }
}

TEST(FoliumMemoryCeiling, WithoutTheCeilingTheSamePageRenders) {
  MemoryLimit limit(0);
  testpdf::TempDir dir;
  testpdf::WriteFile(dir / "doc.pdf", testpdf::Build({Page{bombImage(6000)}}));
  Doc doc(dir / "doc.pdf");
  ASSERT_NE(doc.doc, nullptr);
  int w = 0, h = 0;
  platform::HBitmap handle = platform::kNoBitmap;
  ASSERT_NE(doc->RenderPage(nullptr, 1, &w, &h, nullptr, &handle), 0);
  platform::ScopedBitmap owner(handle);
  EXPECT_EQ(GetLastPageStatus(doc.doc), kFoliumOk);
}

TEST(FoliumMemoryCeiling, ADocumentThatCannotEvenOpenReportsNoMemory) {
  MemoryLimit limit(1024);
  Doc doc(kCorpus / "tracemonkey.pdf");
  EXPECT_EQ(doc.doc, nullptr);
  EXPECT_EQ(doc.status, kFoliumNoMemory);
}

// ---------------------------------------------------------------------------------------------
// The resource cache: what a document keeps between pages of the fonts and images they used.

namespace {

// Sets the cache of documents opened in a test and puts the previous one back.
struct ResourceCache {
  std::uint64_t saved = GetResourceCache();
  explicit ResourceCache(std::uint64_t bytes) { SetResourceCache(bytes); }
  ~ResourceCache() { SetResourceCache(saved); }
};

#ifndef _WIN32
// Bytes the program has allocated and not freed. AddressSanitizer replaces the heap that
// mallinfo2 describes.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}
#endif

#ifndef _WIN32
// The heap a document still holds once every page of it was loaded and released: its parsed
// objects and what its cache kept.
std::size_t keptAfterReading(vel_IPdfDoc* doc) {
  const std::size_t before = heapInUse();
  for (int p = 1; p <= doc->GetPageCount(); ++p) {
    stPdfPage* page = nullptr;
    EXPECT_NE(doc->LoadPage(p, &page), 0) << p;
    if (page != nullptr) doc->ReleasePage(page);
  }
  const std::size_t after = heapInUse();
  return after > before ? after - before : 0;
}
#endif

}  // namespace

TEST(FoliumResourceCache, ADocumentAndItsCopiesKeepNoMoreThanTheCacheOpenedWith) {
#ifdef _WIN32
  GTEST_SKIP() << "measures the heap with glibc's mallinfo2";
#else
  // freeculture.pdf: 352 pages whose fonts and compressed pictures come to a few megabytes.
  const fs::path file = kCorpus / "freeculture.pdf";
  // Pages read with their pictures (each document's default; text alone leaves them unread, and
  // out of the cache).
  EXPECT_EQ(GetResourceCache(), std::uint64_t{16} << 20);
  std::size_t keptByDefault = 0;
  {
    Doc doc(file);
    ASSERT_NE(doc.doc, nullptr);
    keptByDefault = keptAfterReading(doc.doc);
  }
  std::size_t keptSmall = 0;
  std::size_t keptByCopy = 0;
  {
    ResourceCache small(256 << 10);
    Doc doc(file);
    ASSERT_NE(doc.doc, nullptr);
    keptSmall = keptAfterReading(doc.doc);
    // A copy keeps what its document keeps, whatever the setting is when it is made.
    SetResourceCache(std::uint64_t{16} << 20);
    vel_IPdfDoc* copy = nullptr;
    ASSERT_NE(CloneDoc(doc.doc, &copy), 0);
    keptByCopy = keptAfterReading(copy);
    FreeDoc(copy);
  }
  // The objects MuPDF parsed stay with every document alike; the pictures and fonts of read
  // pages stay only as far as the cache allows.
  EXPECT_GT(keptByDefault, keptSmall + (std::size_t{1} << 20));
  EXPECT_LT(keptByCopy, keptSmall + (std::size_t{256} << 10));
  // Zero would be no limit to MuPDF: the smallest cache is taken instead.
  ResourceCache none(0);
  EXPECT_EQ(GetResourceCache(), std::uint64_t{64} << 10);
#endif
}

// ---------------------------------------------------------------------------------------------
// The whole corpus: no crash, every page of every file that opens loads, and the text matches
// MuPDF's own text output once whitespace is ignored.

TEST(FoliumCorpus, EveryFileOpensOrFailsCleanlyAndItsTextMatchesMutool) {
  const auto passwords = corpusPasswords();
  int opened = 0;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(kCorpus)) {
    if (entry.path().extension() != ".pdf") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++files;
    const auto pw = passwords.find(name);
    Doc doc(entry.path(), pw == passwords.end() ? nullptr : pw->second.c_str());
    if (doc.doc == nullptr) {
      EXPECT_EQ(name, "issue9418.pdf");  // the one file MuPDF cannot open either
      EXPECT_EQ(doc.status, kFoliumDamaged);
      continue;
    }
    ++opened;
    std::u16string text;
    for (int p = 1; p <= doc->GetPageCount(); ++p) {
      stPdfPage* page = nullptr;
      ASSERT_NE(doc->LoadPage(p, &page), 0) << "page " << p;
      for (const auto& line : pageLines(page)) text += line;
      doc->ReleasePage(page);
    }
    int w = 0, h = 0;
    platform::HBitmap handle = platform::kNoBitmap;
    EXPECT_NE(doc->RenderPage(nullptr, 1, &w, &h, nullptr, &handle), 0);
    platform::ScopedBitmap owner(handle);

    std::string command = "mutool draw -q -F txt -o - ";
    if (pw != passwords.end()) command += "-p '" + pw->second + "' ";
    command += "'" + entry.path().string() + "' 2>/dev/null";
    // MuPDF's own output has U+FFFD for glyphs that folium leaves out as blank .notdef, and
    // U+FFFD otherwise carries no text: it is compared on neither side.
    const std::u32string theirs =
        withoutChar(withoutSpace(decodeUtf8(runCommand(command))), 0xFFFD);
    const std::u32string ours = withoutChar(withoutSpace(decodeUtf16(text)), 0xFFFD);
    if (theirs.size() < 20) continue;  // no text layer worth comparing
    // mutool draws this form's fields from their empty stored appearances; folium draws the
    // values (FormFieldValuesAreDrawnWhenTheFormAsksForFreshAppearances checks them).
    if (name == "libreoffice-form.pdf") continue;
    // mutool reads ZapfDingbats glyph names as codes (DingbatsGlyphsGiveTheirDingbatCharacters).
    if (name == "standard_fonts.pdf") continue;
    // mutool keeps Arabic in drawing order and presentation forms; folium reads it in letters
    // (RightToLeftLinesComeInReadingOrder).
    if (name == "ArabicCIDTrueType.pdf") continue;
    EXPECT_GE(bagSimilarity(ours, theirs), 0.99) << ours.size() << " vs " << theirs.size();
    // Same order: the first hundred characters agree.
    EXPECT_EQ(ours.substr(0, 100), theirs.substr(0, 100));
  }
  EXPECT_EQ(opened, files - 1);
}

TEST(FoliumThreads, DocumentsOnTwoThreadsAtOnce) {
  auto readAll = [](const char* file, std::u16string* out) {
    Doc doc(kCorpus / file);
    if (doc.doc == nullptr) return;
    for (int p = 1; p <= doc->GetPageCount(); ++p) {
      stPdfPage* page = nullptr;
      if (doc->LoadPage(p, &page) == 0) continue;
      for (const auto& line : pageLines(page)) *out += line;
      doc->ReleasePage(page);
    }
  };
  std::u16string a, b, aAlone;
  readAll("tracemonkey.pdf", &aAlone);
  std::thread t1(readAll, "tracemonkey.pdf", &a);
  std::thread t2(readAll, "GeoTopo-komprimiert.pdf", &b);
  t1.join();
  t2.join();
  EXPECT_FALSE(a.empty());
  EXPECT_FALSE(b.empty());
  EXPECT_EQ(a, aAlone);
}

// Pixel sinks of RenderPageRgb that take or refuse every page.
int takeRows(void*, const std::uint8_t*, std::int32_t, std::int32_t, std::ptrdiff_t) { return 1; }
int refuseRows(void*, const std::uint8_t*, std::int32_t, std::int32_t, std::ptrdiff_t) { return 0; }

// ---------------------------------------------------------------------------------------------
// Copies of one document for several threads (CloneDoc): the same pages, one memory ceiling and
// one abort for all of them.

TEST(FoliumCopies, ACopyOnAnotherThreadReadsTheSamePagesWithThePassword) {
  struct Case {
    fs::path path;
    const char* password;
  };
  testpdf::TempDir dir;
  std::vector<Page> pages;
  for (int p = 1; p <= 6; ++p) pages.push_back(Page{Text(72, 700, "page " + std::to_string(p))});
  testpdf::WriteFile(dir / "six.pdf", testpdf::Build(pages));
  const Case cases[] = {{dir / "six.pdf", nullptr},
                        {kCorpus / "tracemonkey.pdf", nullptr},
                        {kCorpus / "pr6531_1.pdf", "asdfasdf"}};
  for (const Case& c : cases) {
    Doc doc(c.path, c.password);
    ASSERT_NE(doc.doc, nullptr);
    vel_IPdfDoc* copy = nullptr;
    ASSERT_NE(CloneDoc(doc.doc, &copy), 0);
    ASSERT_EQ(copy->GetPageCount(), doc->GetPageCount());
    // The copy reads the odd pages on its own thread while the original reads the even ones.
    std::vector<std::vector<std::u16string>> fromCopy(
        static_cast<std::size_t>(copy->GetPageCount()));
    std::thread other([&] {
      for (int p = 1; p <= copy->GetPageCount(); p += 2) {
        stPdfPage* page = nullptr;
        if (copy->LoadPage(p, &page) == 0) continue;
        fromCopy[static_cast<std::size_t>(p - 1)] = pageLines(page);
        copy->ReleasePage(page);
      }
    });
    for (int p = 2; p <= doc->GetPageCount(); p += 2) {
      stPdfPage* page = nullptr;
      ASSERT_NE(doc->LoadPage(p, &page), 0);
      doc->ReleasePage(page);
    }
    other.join();
    for (int p = 1; p <= doc->GetPageCount(); p += 2) {
      stPdfPage* page = nullptr;
      ASSERT_NE(doc->LoadPage(p, &page), 0);
      EXPECT_EQ(pageLines(page), fromCopy[static_cast<std::size_t>(p - 1)]) << p;
      doc->ReleasePage(page);
    }
    FreeDoc(copy);
  }
}

TEST(FoliumCopies, PagesHandedToTheDocumentOutliveTheCopyThatLoadedThem) {
  testpdf::TempDir dir;
  std::vector<Page> pages;
  for (int p = 1; p <= 4; ++p) pages.push_back(Page{Text(72, 700, "page " + std::to_string(p))});
  testpdf::WriteFile(dir / "four.pdf", testpdf::Build(pages));
  Doc doc(dir / "four.pdf");
  ASSERT_NE(doc.doc, nullptr);
  SetDocPageLines(doc.doc, kFoliumLinesPacked);
  vel_IPdfDoc* copy = nullptr;
  ASSERT_NE(CloneDoc(doc.doc, &copy), 0);
  std::vector<stPdfPage*> held;
  for (int p = 1; p <= 3; ++p) {
    stPdfPage* page = nullptr;
    ASSERT_NE(copy->LoadPage(p, &page), 0);
    held.push_back(page);
  }
  stPdfPage* own = nullptr;
  ASSERT_NE(doc->LoadPage(4, &own), 0);
  EXPECT_EQ(AdoptPages(nullptr, copy), 0);
  EXPECT_EQ(AdoptPages(doc.doc, nullptr), 0);
  ASSERT_NE(AdoptPages(doc.doc, copy), 0);
  FreeDoc(copy);
  // The copy is gone; its pages still unpack their lines and are released by the document.
  held.push_back(own);
  const std::vector<std::u16string> expected = {u"page 1", u"page 2", u"page 3", u"page 4"};
  for (std::size_t i = 0; i < held.size(); ++i) {
    ASSERT_NE(OpenPageLines(held[i]), 0);
    EXPECT_EQ(pageLines(held[i]), std::vector<std::u16string>{expected[i]});
    ClosePageLines(held[i]);
    doc->ReleasePage(held[i]);
  }
}

TEST(FoliumCopies, AFileChangedSinceItOpenedGivesNoCopy) {
  testpdf::TempDir dir;
  testpdf::WriteFile(dir / "doc.pdf",
                     testpdf::Build({Page{Text(72, 700, "one")}, Page{Text(72, 700, "two")}}));
  Doc doc(dir / "doc.pdf");
  ASSERT_NE(doc.doc, nullptr);
  testpdf::WriteFile(dir / "doc.pdf", testpdf::Build({Page{Text(72, 700, "only")}}));
  vel_IPdfDoc* copy = nullptr;
  EXPECT_EQ(CloneDoc(doc.doc, &copy), 0);
  EXPECT_EQ(copy, nullptr);
#ifndef _WIN32  // Windows cannot remove a file the document still holds open
  fs::remove(dir / "doc.pdf");
  EXPECT_EQ(CloneDoc(doc.doc, &copy), 0);
#endif
  EXPECT_EQ(CloneDoc(nullptr, &copy), 0);
}

TEST(FoliumCopies, AbortingOneAbortsEveryCopyAndLaterOnes) {
  Doc doc(kCorpus / "tracemonkey.pdf");
  ASSERT_NE(doc.doc, nullptr);
  vel_IPdfDoc* copy = nullptr;
  ASSERT_NE(CloneDoc(doc.doc, &copy), 0);
  AbortDoc(copy);
  stPdfPage* page = nullptr;
  EXPECT_EQ(doc->LoadPage(1, &page), 0);
  EXPECT_EQ(copy->LoadPage(2, &page), 0);
  vel_IPdfDoc* later = nullptr;
  ASSERT_NE(CloneDoc(doc.doc, &later), 0);
  int w = 0, h = 0;
  platform::HBitmap handle = platform::kNoBitmap;
  EXPECT_EQ(later->RenderPage(nullptr, 1, &w, &h, nullptr, &handle), 0);
  FreeDoc(later);
  FreeDoc(copy);
}

TEST(FoliumCopies, CopiesShareTheCeilingOfTheirDocument) {
  // A 1750 pt square page is a 40 MB bitmap at 150 dpi: one fits under a 64 MB ceiling, two at
  // once do not. The second is rendered while the first is held (inside its pixel callback).
  MemoryLimit limit(64 << 20);
  testpdf::TempDir dir;
  testpdf::WriteFile(dir / "big.pdf",
                     testpdf::Build({Page{Text(72, 700, "big"), false, "0 0 1750 1750"}}));
  struct Nested {
    vel_IPdfDoc* other;
    int result = -2;
    std::int32_t status = -1;
  };
  auto renderWhileHolding = [](vel_IPdfDoc* holder, vel_IPdfDoc* other) {
    Nested nested{other};
    const int outer = RenderPageRgb(
        holder, 1,
        [](void* user, const std::uint8_t*, std::int32_t, std::int32_t, std::ptrdiff_t) {
          auto* n = static_cast<Nested*>(user);
          n->result = RenderPageRgb(n->other, 1, takeRows, nullptr);
          n->status = GetLastPageStatus(n->other);
          return 1;
        },
        &nested);
    EXPECT_EQ(outer, 1);
    return nested;
  };
  Doc doc(dir / "big.pdf");
  ASSERT_NE(doc.doc, nullptr);
  vel_IPdfDoc* copy = nullptr;
  ASSERT_NE(CloneDoc(doc.doc, &copy), 0);
  const Nested shared = renderWhileHolding(doc.doc, copy);
  EXPECT_EQ(shared.result, 0);
  EXPECT_EQ(shared.status, kFoliumNoMemory);
  // Once the first is let go the copy renders it.
  EXPECT_EQ(RenderPageRgb(copy, 1, takeRows, nullptr), 1);
  FreeDoc(copy);
  // Two documents opened on their own have a ceiling each.
  Doc second(dir / "big.pdf");
  ASSERT_NE(second.doc, nullptr);
  EXPECT_EQ(renderWhileHolding(doc.doc, second.doc).result, 1);
}

TEST(FoliumRender, RowsAreTheBitmapsPixelsTopDownWithoutACopy) {
  testpdf::TempDir dir;
  // A black band over the top 42 pt of the page.
  testpdf::WriteFile(dir / "band.pdf", testpdf::Build({Page{"0 0 0 rg 0 800 595 42 re f\n"}}));
  Doc doc(dir / "band.pdf");
  ASSERT_NE(doc.doc, nullptr);
  int w = 0, h = 0;
  platform::HBitmap handle = platform::kNoBitmap;
  ASSERT_NE(doc->RenderPage(nullptr, 1, &w, &h, nullptr, &handle), 0);
  platform::ScopedBitmap owner(handle);
  const auto dib = platform::BitmapObject(handle);
  ASSERT_NE(dib, nullptr);
  struct Seen {
    const platform::DibBitmap* dib;
    int width = 0, height = 0;
    bool same = true;
  } seen{dib.get()};
  ASSERT_EQ(RenderPageRgb(
                doc.doc, 1,
                [](void* user, const std::uint8_t* rgb, std::int32_t width, std::int32_t height,
                   std::ptrdiff_t stride) {
                  auto* s = static_cast<Seen*>(user);
                  s->width = width;
                  s->height = height;
                  const std::size_t dibStride = platform::DibStride(width, 24);
                  for (int y = 0; y < height && s->same; ++y) {
                    const std::uint8_t* row = rgb + y * stride;
                    const std::uint8_t* dibRow = s->dib->bits.data() + (height - 1 - y) * dibStride;
                    for (int x = 0; x < width; ++x) {
                      if (row[3 * x] != dibRow[3 * x + 2] || row[3 * x + 1] != dibRow[3 * x + 1] ||
                          row[3 * x + 2] != dibRow[3 * x]) {
                        s->same = false;
                        break;
                      }
                    }
                  }
                  return 1;
                },
                &seen),
            1);
  EXPECT_EQ(seen.width, w);
  EXPECT_EQ(seen.height, h);
  EXPECT_TRUE(seen.same);
  // A sink that refuses the page, and a page that is not there.
  EXPECT_EQ(RenderPageRgb(doc.doc, 1, refuseRows, nullptr), 0);
  EXPECT_EQ(RenderPageRgb(doc.doc, 2, takeRows, nullptr), 0);
}

// Text alone does not read the page's pictures: an image that cannot be loaded (its width is 0),
// in the page itself and in a form it draws, costs no warning, as MuPDF never looks at it.
TEST(FoliumPage, TextAloneLeavesThePicturesUnread) {
  const std::string content =
      "BT /F1 12 Tf 72 700 Td (caption) Tj ET q 100 0 0 100 72 500 cm "
      "/Im Do Q /Fm Do";
  const std::string form = "q 50 0 0 50 300 500 cm /Im2 Do Q";
  const std::string bad =
      "<</Type/XObject/Subtype/Image/Width 0/Height 2/ColorSpace/DeviceGray"
      "/BitsPerComponent 8/Length 2>>stream\nab\nendstream";
  const std::vector<std::string> objects = {
      "<</Type/Catalog/Pages 2 0 R>>",
      "<</Type/Pages/Count 1/Kids[3 0 R]>>",
      "<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Resources<</Font<</F1 5 0 R>>"
      "/XObject<</Im 6 0 R/Fm 7 0 R>>>>/Contents 4 0 R>>",
      "<</Length " + std::to_string(content.size()) + ">>stream\n" + content + "\nendstream",
      "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>",
      bad,
      "<</Type/XObject/Subtype/Form/BBox[0 0 595 842]/Resources<</XObject<</Im2 8 0 R>>>>"
      "/Length " +
          std::to_string(form.size()) + ">>stream\n" + form + "\nendstream",
      bad,
  };
  std::string pdf = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<</Size " + std::to_string(objects.size() + 1) + "/Root 1 0 R>>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  testpdf::TempDir dir;
  testpdf::WriteFile(dir / "pictures.pdf", pdf);
  Doc doc(dir / "pictures.pdf");
  ASSERT_NE(doc.doc, nullptr);
  SetDocPageImages(doc.doc, kFoliumImagesNone);
  // Twice: the second load finds what the first left in the document's store.
  for (int round = 0; round < 2; ++round) {
    stPdfPage* page = nullptr;
    ASSERT_NE(doc->LoadPage(1, &page), 0);
    EXPECT_EQ(pageLines(page), std::vector<std::u16string>{u"caption"});
    EXPECT_EQ(GetPageWarningCount(page), 0);
    doc->ReleasePage(page);
  }
}

// Without lines the page is read (and fails) as with them; as a box its contents are not read
// at all, and it still fails where the page itself is missing. Both render the same.
TEST(FoliumPage, WithoutLinesAPageIsItsBoxAndFailsWhereItWould) {
  testpdf::TempDir dir;
  testpdf::WriteFile(dir / "doc.pdf",
                     testpdf::Build({Page{Text(72, 700, "one")}, Page{"", true},
                                     Page{Text(72, 300, "three"), false, "0 0 300 400"}}));
  for (const std::int32_t mode : {kFoliumLinesNone, kFoliumLinesBox}) {
    SCOPED_TRACE(mode);
    Doc doc(dir / "doc.pdf");
    ASSERT_NE(doc.doc, nullptr);
    SetDocPageLines(doc.doc, mode);
    vel_IPdfDoc* copy = nullptr;
    ASSERT_NE(CloneDoc(doc.doc, &copy), 0);
    stPdfPage* page = nullptr;
    EXPECT_EQ(doc->LoadPage(2, &page), 0);
    EXPECT_EQ(copy->LoadPage(2, &page), 0);
    for (vel_IPdfDoc* d : {doc.doc, copy}) {
      ASSERT_NE(d->LoadPage(3, &page), 0);
      EXPECT_EQ(page->nLines, 0);
      EXPECT_FLOAT_EQ(page->left, 0);
      EXPECT_FLOAT_EQ(page->top, 0);
      EXPECT_FLOAT_EQ(page->right, 300);
      EXPECT_FLOAT_EQ(page->bottom, 400);
      EXPECT_NE(OpenPageLines(page), 0);
      EXPECT_EQ(page->nLines, 0);
      d->ReleasePage(page);
    }
    FreeDoc(copy);
    SetDocPageLines(doc.doc, kFoliumLinesKept);
    ASSERT_NE(doc->LoadPage(3, &page), 0);
    EXPECT_EQ(pageLines(page), std::vector<std::u16string>{u"three"});
  }
}

// ---------------------------------------------------------------------------------------------
// Packed pages: held in a compact form, laid out as records only while they are read.

namespace {

// The first difference between two pages' records, or empty when every field and byte is equal.
std::string recordDifference(const stPdfPage* a, const stPdfPage* b) {
  if (a->nLines != b->nLines) return "line count";
  for (int i = 0; i < a->nLines; ++i) {
    const stPdfLine* la = a->ppLines[i];
    const stPdfLine* lb = b->ppLines[i];
    const std::string at = "line " + std::to_string(i) + ": ";
    if (la->left != lb->left || la->top != lb->top || la->right != lb->right ||
        la->bottom != lb->bottom || la->nItems != lb->nItems) {
      return at + "box or item count";
    }
    for (int j = 0; j < la->nItems; ++j) {
      const stPdfItem* ia = la->ppItems[j];
      const stPdfItem* ib = lb->ppItems[j];
      if (ia->type != ib->type || ia->left != ib->left || ia->top != ib->top ||
          ia->right != ib->right || ia->bottom != ib->bottom) {
        return at + "item " + std::to_string(j);
      }
      if (ia->type == kPdfItemImage) {
        const auto* ma = static_cast<const stPdfImage*>(ia->pData);
        const auto* mb = static_cast<const stPdfImage*>(ib->pData);
        if (ma->width != mb->width || ma->height != mb->height || ma->nBytes != mb->nBytes ||
            std::memcmp(ma->bytes, mb->bytes, static_cast<std::size_t>(ma->nBytes)) != 0) {
          return at + "image " + std::to_string(j);
        }
        continue;
      }
      const auto* ta = static_cast<const stPdfText*>(ia->pData);
      const auto* tb = static_cast<const stPdfText*>(ib->pData);
      if (std::memcmp(ta->szFont, tb->szFont, sizeof ta->szFont) != 0 || ta->dSize != tb->dSize ||
          ta->nFlags != tb->nFlags || ta->nChars != tb->nChars ||
          std::memcmp(ta->chars, tb->chars, static_cast<std::size_t>(ta->nChars) * 2) != 0) {
        return at + "text " + std::to_string(j);
      }
    }
  }
  return {};
}

}  // namespace

TEST(FoliumPackedPages, APackedPageOpensToTheSameRecordsAsAKeptOne) {
  struct Case {
    const char* file;
    std::int32_t images;
  };
  // Latin text, right-to-left text beyond one byte a character, symbol fonts, and pictures.
  const Case cases[] = {{"tracemonkey.pdf", kFoliumImagesNone},
                        {"ArabicCIDTrueType.pdf", kFoliumImagesNone},
                        {"standard_fonts.pdf", kFoliumImagesNone},
                        {"images.pdf", kFoliumImagesEncoded},
                        {"issue840.pdf", kFoliumImagesEncoded}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Doc kept(kCorpus / c.file);
    Doc packed(kCorpus / c.file);
    ASSERT_NE(kept.doc, nullptr);
    ASSERT_NE(packed.doc, nullptr);
    SetDocPageImages(kept.doc, c.images);
    SetDocPageImages(packed.doc, c.images);
    SetDocPageLines(packed.doc, kFoliumLinesPacked);
    // A copy packs as its document does.
    vel_IPdfDoc* copy = nullptr;
    ASSERT_NE(CloneDoc(packed.doc, &copy), 0);
    for (int p = 1; p <= kept->GetPageCount(); ++p) {
      SCOPED_TRACE(p);
      stPdfPage* reference = nullptr;
      ASSERT_NE(kept->LoadPage(p, &reference), 0);
      for (vel_IPdfDoc* d : {packed.doc, copy}) {
        stPdfPage* page = nullptr;
        ASSERT_NE(d->LoadPage(p, &page), 0);
        EXPECT_EQ(page->nLines, 0);
        EXPECT_EQ(page->ppLines, nullptr);
        EXPECT_EQ(page->right, reference->right);
        EXPECT_EQ(page->bottom, reference->bottom);
        // Open, closed (no lines again) and opened once more: the same records each time.
        ASSERT_NE(OpenPageLines(page), 0);
        EXPECT_EQ(recordDifference(page, reference), "");
        ClosePageLines(page);
        EXPECT_EQ(page->nLines, 0);
        EXPECT_EQ(page->ppLines, nullptr);
        ASSERT_NE(OpenPageLines(page), 0);
        EXPECT_EQ(recordDifference(page, reference), "");
        d->ReleasePage(page);
      }
      // A page loaded with its lines is open already; closing leaves it so.
      const std::int32_t lines = reference->nLines;
      EXPECT_NE(OpenPageLines(reference), 0);
      ClosePageLines(reference);
      EXPECT_EQ(reference->nLines, lines);
      kept->ReleasePage(reference);
    }
    FreeDoc(copy);
  }
  EXPECT_EQ(OpenPageLines(nullptr), 0);
}

// ---- links, outline, colour ----------------------------------------------------------------

namespace {

const fs::path kLinkedGuide = kCorpus.parent_path() / "fixtures" / "linked-guide.pdf";

// The text of the items of `page` whose boxes lie in `link`, in page order.
std::u16string textInLink(stPdfPage* page, const stPdfLink& link) {
  std::u16string out;
  for (int i = 0; i < page->nLines; ++i) {
    const stPdfLine* line = page->ppLines[i];
    for (int k = 0; line != nullptr && k < line->nItems; ++k) {
      const stPdfItem* item = line->ppItems[k];
      if (item == nullptr || item->type != kPdfItemText) continue;
      const float x = (item->left + item->right) / 2;
      const float y = (item->top + item->bottom) / 2;
      if (x >= link.left && x <= link.right && y >= link.top && y <= link.bottom) {
        out += itemText(item);
      }
    }
  }
  return out;
}

}  // namespace

TEST(FoliumLinks, LinksLeadOutOrToAPlaceAndTheirTextIsARunOfItsOwn) {
  Doc doc(kLinkedGuide);
  ASSERT_NE(doc.doc, nullptr);
  stPdfPage* page = nullptr;
  ASSERT_NE(doc->LoadPage(1, &page), 0);
  std::int32_t n = 0;
  const stPdfLink* links = GetPageLinks(page, &n);
  ASSERT_EQ(n, 4);
  std::map<std::string, std::u16string> out;
  std::vector<std::u16string> inside;
  for (int i = 0; i < n; ++i) {
    const stPdfLink& link = links[i];
    EXPECT_LT(link.top, link.bottom);
    EXPECT_LT(link.bottom, 200.0f);  // y grows downwards: the links sit near the page's top
    if (link.pszUri != nullptr) {
      out[link.pszUri] = textInLink(page, link);
    } else {
      EXPECT_EQ(link.nPage, 5);  // "Details" starts page 5
      EXPECT_GE(link.y, 0.0f);
      EXPECT_LT(link.y, 100.0f);
      inside.push_back(textInLink(page, link));
    }
  }
  // Runs are cut at the links' edges: the items inside hold exactly the linked words.
  EXPECT_EQ(out["https://example.org/guide"], u"the project site");
  EXPECT_EQ(out["https://example.com/download"], u"the download page");
  ASSERT_EQ(inside.size(), 2u);
  doc->ReleasePage(page);
  EXPECT_EQ(GetPageLinks(nullptr, &n), nullptr);
  EXPECT_EQ(n, 0);
}

TEST(FoliumLinks, TheOutlineListsTitlesLevelsAndTargets) {
  Doc doc(kLinkedGuide);
  ASSERT_NE(doc.doc, nullptr);
  std::int32_t n = 0;
  const stPdfOutlineItem* items = GetDocOutline(doc.doc, &n);
  ASSERT_EQ(n, 4);
  const struct {
    const char* title;
    int level;
    int page;
  } expected[] = {
      {"Introduction", 1, 1}, {"Background", 1, 3}, {"Earlier work", 2, 4}, {"Details", 1, 5}};
  for (int i = 0; i < n; ++i) {
    EXPECT_STREQ(items[i].pszTitle, expected[i].title);
    EXPECT_EQ(items[i].nLevel, expected[i].level);
    EXPECT_EQ(items[i].nPage, expected[i].page);
  }
  EXPECT_LT(items[0].y, items[2].y);  // "Earlier work" stands lower on its page
  // A second call gives the same entries; a file without an outline gives none.
  EXPECT_EQ(GetDocOutline(doc.doc, &n), items);
  Doc plain(kCorpus / "tracemonkey.pdf");
  EXPECT_EQ(GetDocOutline(plain.doc, &n), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(GetDocOutline(nullptr, &n), nullptr);
}

TEST(FoliumPage, RunsCarryTheColourTheirTextIsFilledWith) {
  Doc doc(kLinkedGuide);
  ASSERT_NE(doc.doc, nullptr);
  stPdfPage* page = nullptr;
  ASSERT_NE(doc->LoadPage(1, &page), 0);
  std::map<std::u16string, std::uint32_t> colours;
  for (int i = 0; i < page->nLines; ++i) {
    const stPdfLine* line = page->ppLines[i];
    for (int k = 0; line != nullptr && k < line->nItems; ++k) {
      const stPdfItem* item = line->ppItems[k];
      if (item == nullptr || item->type != kPdfItemText) continue;
      colours[itemText(item)] = static_cast<const stPdfText*>(item->pData)->nColour;
    }
  }
  EXPECT_EQ(colours[u"red warning"], 0x0000C0u);  // #c00000 as 0x00BBGGRR
  EXPECT_EQ(colours[u"Introduction"], 0u);
  doc->ReleasePage(page);
}

TEST(FoliumPage, AnAccentDrawnOverItsLetterIsComposedWithIt) {
  // pdfTeX sets "naïve" as n, a, a spacing diaeresis and a dotless i under it.
  Doc doc(kCorpus / "tracemonkey.pdf");
  ASSERT_NE(doc.doc, nullptr);
  std::u16string text;
  for (int p = 1; p <= doc->GetPageCount(); ++p) {
    stPdfPage* page = nullptr;
    ASSERT_NE(doc->LoadPage(p, &page), 0);
    for (const auto& line : pageLines(page)) text += line + u"\n";
    doc->ReleasePage(page);
  }
  std::size_t composed = 0;
  for (std::size_t at = text.find(u"na\u00EFve"); at != std::u16string::npos;
       at = text.find(u"na\u00EFve", at + 1)) {
    ++composed;
  }
  EXPECT_EQ(composed, 3u);
  EXPECT_EQ(text.find(u'\u00A8'), std::u16string::npos);
  EXPECT_EQ(text.find(u'\u0131'), std::u16string::npos);
}
