// Word documents made from real PDFs of the corpus by quillon-cli (the real engine: folium, the
// job, CP2WConvertor, scriba), opened by python-docx and converted to PDF by LibreOffice.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "quillon/convert/tests/CorpusToDocx.h"
#include "scriba/tests/DocxTestSupport.h"

namespace fs = std::filesystem;
using namespace docx_test;

namespace {

struct CorpusCase {
  const char* file;
  int pages;
  const char* phrase;  // UTF-8 text the document must contain
  bool pageCountKept;  // round trip within max(1, 25%) of the source's pages
};

// A plain-text book; a two-column paper; a table of contents; a Chinese poster; Arabic; a CMYK
// JPEG page; a page of six photos shown small; scanned pages with an OCR layer.
// Pages that are whole-page pictures plus more (the poster's two page-sized images, the scans'
// OCR text under each page image) take more than one Word page each: a page-sized picture fills
// the text area, and what follows it goes on the next page. Pictures take the size the page
// shows them at, so the photos (over 1000 pixels each, 190 pt wide) share one page and the
// two-column paper's 209 small figure images keep it near its 14 pages.
const CorpusCase kCases[] = {
    {"pdkids", 55, "", true},
    {"tracemonkey", 14, "Trace-based Just-in-Time Type Specialization", true},
    {"bug886717", 1, "Substitution-permutation networks", true},
    {"issue19360", 1, "\xE5\x9D\x9A\xE6\x8C\x81", false},  // 坚持
    // The heading read from right to left, in letters: "انواع الخطوط العربية".
    {"ArabicCIDTrueType", 1,
     "\xD8\xA7\xD9\x86\xD9\x88\xD8\xA7\xD8\xB9\x20\xD8\xA7\xD9\x84\xD8\xAE\xD8\xB7\xD9\x88\xD8\xB7"
     "\x20\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9",
     true},
    {"cmykjpeg", 1, "", true},
    {"S2", 1, "", true},
    {"issue12963", 8, "", false},
};

TEST(DocxCorpus, DocumentsOpenInPythonDocxAndLibreOffice) {
  QUILLON_NEEDS_HOST_READERS();
  char tmpl[] = "/tmp/docx-corpus-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  std::vector<std::string> stems;
  for (const CorpusCase& c : kCases) stems.push_back(c.file);
  ASSERT_EQ(ConvertCorpusToDocx(dir, stems, 1), 0);

  for (const CorpusCase& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string docx = (dir / "out" / (std::string(c.file) + ".docx")).string();
    const std::string xml = ReadZipEntry(docx, "word/document.xml").value_or("");
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(CountOf(xml, "w:type=\"page\""), static_cast<std::size_t>(c.pages - 1));
    const DocxReading r = ReadWithPythonDocx(docx);
    ASSERT_TRUE(r.ok);
    std::string all;
    for (const std::string& p : r.paragraphs) all += p + "\n";
    EXPECT_NE(all.find(c.phrase), std::string::npos);
    const int roundTrip = LibreOfficePageCount(docx, dir);
    ASSERT_GT(roundTrip, 0);
    // Text flowed into paragraphs and substituted fonts move page ends a little.
    if (c.pageCountKept) {
      EXPECT_LE(std::abs(roundTrip - c.pages), std::max(1, c.pages / 4)) << roundTrip;
    } else {
      EXPECT_GE(roundTrip, c.pages);
    }
  }
  fs::remove_all(dir);
}

// A TeX paper set in URW's clones (NimbusRomNo9L-Regu/-Medi/-ReguItal, NimbusMonL, CM maths) and a
// Word page with an embedded Calibri: every run names a face word processors have, the bold and
// italic faces give bold and italic runs, and the font table keeps the PDF's names and Calibri's
// PANOSE number.
TEST(DocxCorpus, RunFontsAreFacesWordProcessorsHaveWithTheirBoldAndItalic) {
  QUILLON_NEEDS_HOST_READERS();
  char tmpl[] = "/tmp/docx-fonts-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  setenv("XDG_DATA_HOME", (dir / "data").string().c_str(), 1);
  ASSERT_EQ(RunProcess({std::string(QUILLON_BIN_DIR) + "/quillon-cli", "-q", "-t", "docx", "-j",
                        "1", "-o", (dir / "out").string(),
                        std::string(QUILLON_CORPUS_DIR) + "/tracemonkey.pdf",
                        std::string(QUILLON_CORPUS_DIR) + "/pr20043.pdf"}),
            0);
  const std::string paper = (dir / "out" / "tracemonkey.docx").string();
  const std::string xml = ReadZipEntry(paper, "word/document.xml").value_or("");
  ASSERT_FALSE(xml.empty());
  std::map<std::string, int> faces;
  for (const std::string& f : AttributeValues(xml, "w:rFonts", "w:ascii")) ++faces[f];
  for (const auto& [face, runs] : faces) {
    EXPECT_TRUE(face == "Times New Roman" || face == "Courier New" || face == "Arial" ||
                face == "Calibri")
        << face;
  }
  EXPECT_GT(faces["Times New Roman"], 1000);
  EXPECT_GT(faces["Courier New"], 50);  // the code listings keep a fixed-pitch face
  // The paper's section titles are bold, its emphasis and maths italic; most text is neither.
  const std::size_t bold = CountOf(xml, "<w:b/>");
  const std::size_t italic = CountOf(xml, "<w:i/>");
  EXPECT_GT(bold, 20u);
  EXPECT_GT(italic, 100u);
  EXPECT_LT(bold + italic, CountOf(xml, "<w:r>") / 2);

  const std::string table = ReadZipEntry(paper, "word/fontTable.xml").value_or("");
  const std::vector<std::string> names = AttributeValues(table, "w:font", "w:name");
  const std::vector<std::string> alt = AttributeValues(table, "w:altName", "w:val");
  EXPECT_NE(std::find(names.begin(), names.end(), "Courier New"), names.end());
  ASSERT_FALSE(alt.empty());
  EXPECT_EQ(alt.front().rfind("NimbusRomNo9L-", 0), 0u) << alt.front();  // Times New Roman's
  EXPECT_NE(table.find("<w:family w:val=\"modern\"/><w:pitch w:val=\"fixed\"/>"),
            std::string::npos);

  const std::string word = (dir / "out" / "pr20043.docx").string();
  const std::string wordTable = ReadZipEntry(word, "word/fontTable.xml").value_or("");
  EXPECT_NE(wordTable.find("<w:font w:name=\"Calibri\"><w:panose1 w:val=\"020F0502020204030204\"/>"
                           "<w:family w:val=\"swiss\"/>"),
            std::string::npos)
      << wordTable;
  EXPECT_EQ(LibreOfficePageCount(word, dir), 1);
  fs::remove_all(dir);
}

// Pictures of the document whose PNG states the page resolution (150 dpi): the drawings the
// convertor rendered, as opposed to the images the PDF holds.
int DrawingPictures(const std::string& docx) {
  int count = 0;
  for (const std::string& name : ZipEntryNames(docx)) {
    if (!name.starts_with("word/media/") || !name.ends_with(".png")) continue;
    const std::string png = ReadZipEntry(docx, name).value_or("");
    const std::size_t phys = png.find("pHYs");
    if (phys == std::string::npos || phys + 8 > png.size()) continue;
    std::uint32_t ppm = 0;
    for (int k = 0; k < 4; ++k) ppm = ppm << 8 | static_cast<unsigned char>(png[phys + 4 + k]);
    if (ppm == 5906) ++count;  // 150 dpi in pixels per metre
  }
  return count;
}

// Drawings come back as pictures, their labels inside them rather than loose paragraphs; a form
// of boxes and rules gains no picture; the OCR layer of scanned pages stays text.
TEST(DocxCorpus, DrawingsBecomePicturesAndFramesAndScansDoNot) {
  QUILLON_NEEDS_HOST_READERS();
  char tmpl[] = "/tmp/docx-figures-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  ASSERT_EQ(ConvertCorpusToDocx(
                dir, {"tracemonkey", "prefilled_f1040", "libreoffice-form", "issue12963"}, 1),
            0);
  const auto docx = [&](const char* name) {
    return (dir / "out" / (std::string(name) + ".docx")).string();
  };

  // The paper's flow chart, trace trees and bar chart: at least its six vector figures.
  EXPECT_GE(DrawingPictures(docx("tracemonkey")), 6);
  const DocxReading paper = ReadWithPythonDocx(docx("tracemonkey"));
  ASSERT_TRUE(paper.ok);
  std::string text;
  for (const std::string& p : paper.paragraphs) text += p + "\n";
  EXPECT_NE(text.find("Trace-based Just-in-Time Type Specialization"), std::string::npos);
  EXPECT_NE(text.find("Figure 1."), std::string::npos);  // captions stay text
  // The flow chart's legend and boxes are in its picture, not scattered as paragraphs.
  for (const char* label : {"Symbol Key", "no existing trace", "cold/blacklisted"}) {
    EXPECT_EQ(text.find(label), std::string::npos) << label;
  }
  // Its columns are Word columns (TwoColumnPaperIsSetInSectionsOfTwoColumns): its 14 pages.
  const int roundTrip = LibreOfficePageCount(docx("tracemonkey"), dir);
  EXPECT_LE(std::abs(roundTrip - 14), 1) << roundTrip;

  EXPECT_EQ(DrawingPictures(docx("prefilled_f1040")), 0);
  EXPECT_EQ(DrawingPictures(docx("libreoffice-form")), 0);

  // Eight page scans with their invisible OCR text: the scans stay the PDF's own images.
  const DocxReading scans = ReadWithPythonDocx(docx("issue12963"));
  ASSERT_TRUE(scans.ok);
  EXPECT_EQ(scans.pictures, 8);
  EXPECT_EQ(DrawingPictures(docx("issue12963")), 0);
  std::size_t scanText = 0;
  for (const std::string& p : scans.paragraphs) scanText += p.size();
  EXPECT_GT(scanText, 10000u);
  fs::remove_all(dir);
}

// The two-column paper: each page's columns are a section in two columns that divide the text
// area as the page's columns divide theirs (54-293 and 317-556 pt: the right one starts 52 % of
// the way across), and each right column starts after a column break, where it starts on the
// page: one break on each of its 14 pages (page 10's chart stands in its right column).
TEST(DocxCorpus, TwoColumnPaperIsSetInSectionsOfTwoColumns) {
  QUILLON_NEEDS_HOST_READERS();
  char tmpl[] = "/tmp/docx-columns-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  setenv("XDG_DATA_HOME", (dir / "data").string().c_str(), 1);
  ASSERT_EQ(
      RunProcess({std::string(QUILLON_BIN_DIR) + "/quillon-cli", "-q", "-t", "docx", "-o",
                  (dir / "out").string(), std::string(QUILLON_CORPUS_DIR) + "/tracemonkey.pdf"}),
      0);
  const std::string docx = (dir / "out" / "tracemonkey.docx").string();
  ASSERT_TRUE(ReadWithPythonDocx(docx).ok);
  { std::ofstream(dir / "sections.json") << ReadSections(docx); }
  // One line per section in columns: its columns and where the second starts, as a share of the
  // text area; then the column breaks, and the text that follows the first.
  const std::string script =
      "import json, sys\n"
      "s = json.load(open(sys.argv[1]))\n"
      "for x in s:\n"
      "    c = x['columns']\n"
      "    if c: print('columns', len(c), round((c[0][0] + c[0][1]) / x['text_width'], 3))\n"
      "text = '/'.join(x['text'] for x in s)\n"
      "print('breaks', text.count('|'))\n"
      "print('right', text.split('|')[1][:37])\n";
  std::string out;
  ASSERT_EQ(RunProcess({"/usr/bin/python3", "-c", script, (dir / "sections.json").string()}, &out),
            0);
  std::istringstream in(out);
  std::string word;
  int sections = 0;
  while (in >> word && word == "columns") {
    int count = 0;
    double start = 0;
    in >> count >> start;
    ++sections;
    EXPECT_EQ(count, 2);
    EXPECT_NEAR(start, (317.01 - 54.0) / (556.12 - 54.0), 0.02);
  }
  EXPECT_GE(sections, 1);
  int breaks = 0;
  EXPECT_EQ(word, "breaks");
  in >> breaks;
  EXPECT_EQ(breaks, 14);
  std::string right;
  in >> word;
  std::getline(in, right);
  EXPECT_EQ(right, " and is used for the application logic") << out;  // page 1's right column
  fs::remove_all(dir);
}

// A bar chart drawn only with boxes and straight axes (fixtures/make_bar_chart.py) is one picture
// with its tick labels; the highlighted lines, the table with its shaded header (a Word table) and
// the empty form fields on the same page are boxes too and stay text. The layout dump lists the
// labels that went into the picture, apart from the lines that became paragraphs.
TEST(DocxCorpus, ABarChartOfBoxesIsAPictureAndHighlightsTablesAndFieldsStayText) {
  QUILLON_NEEDS_HOST_READERS();
  char tmpl[] = "/tmp/docx-bars-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  setenv("XDG_DATA_HOME", (dir / "data").string().c_str(), 1);
  const std::string pdf =
      std::string(QUILLON_SOURCE_DIR) + "/quillon/convert/tests/fixtures/bar-chart.pdf";
  const std::string cli = std::string(QUILLON_BIN_DIR) + "/quillon-cli";
  ASSERT_EQ(RunProcess({cli, "-q", "-t", "docx", "-o", (dir / "out").string(), pdf}), 0);
  const std::string docx = (dir / "out" / "bar-chart.docx").string();
  EXPECT_EQ(DrawingPictures(docx), 1);
  const DocxReading r = ReadWithPythonDocx(docx);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.pictures, 1);
  std::string text;
  for (const std::string& p : r.paragraphs) text += p + "\n";
  for (const char* kept :
       {"Highlighted: the west is new.", "Figure 1. Sales by region", "Signature"}) {
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  }
  // The table with its shaded header is a Word table, its cells text.
  const std::string xml = ReadZipEntry(docx, "word/document.xml").value_or("");
  EXPECT_NE(xml.find("<w:tbl>"), std::string::npos);
  for (const char* cell : {">Region<", ">+12<"}) {
    EXPECT_NE(xml.find(cell), std::string::npos) << cell;
  }
  EXPECT_EQ(text.find("Centre"), std::string::npos) << text;  // a tick label, in the picture

  ASSERT_EQ(RunProcess({cli, "--dump-layout", (dir / "layout").string(), pdf}), 0);
  const std::string script =
      "import json, sys\n"
      "p = json.load(open(sys.argv[1]))['pages'][0]\n"
      "print(len(p['figures']), ' '.join(l['text'] for l in p['figures'][0]['lines']))\n"
      "print(sum(l['text'] in ('Centre', '0', '50') for l in p['lines']))\n";
  std::string out;
  ASSERT_EQ(RunProcess({"/usr/bin/python3", "-c", script,
                        (dir / "layout" / "bar-chart.layout.json").string()},
                       &out),
            0);
  EXPECT_EQ(out, "1 North South East West Centre 0 50 100 150\n0\n");
  fs::remove_all(dir);
}

}  // namespace
