// A real two-column PDF whose content stream draws the columns row by row (left line, right line,
// left line...), through quillon-cli: the Word document sets them as a section in two columns,
// each column whole, and
// --dump-layout writes the regions, lines and blocks as JSON that a JSON reader takes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "folium/tests/TestPdf.h"
#include "scriba/tests/DocxTestSupport.h"

namespace fs = std::filesystem;
using namespace docx_test;

namespace {

const std::string kCli = std::string(QUILLON_BIN_DIR) + "/quillon-cli";

class ColumnsCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/columns-cli-XXXXXX";
    m_dir = mkdtemp(tmpl);
    setenv("XDG_DATA_HOME", (m_dir / "data").string().c_str(), 1);
    // A4: a title over the gutter, two columns of twelve lines of 11 words (each line runs the
    // width of its column), drawn row by row, and a page number under the gutter.
    std::string content = testpdf::Text(240, 780, "Columns Title", "F2", 16);
    for (int k = 0; k < 12; ++k) {
      const double y = 740 - 13 * k;
      content += testpdf::Text(
          60, y, "L" + std::to_string(k) + " aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii", "F1",
          10);
      content += testpdf::Text(
          310, y, "R" + std::to_string(k) + " aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii", "F1",
          10);
    }
    content += testpdf::Text(292, 60, "7", "F1", 10);
    m_pdf = m_dir / "two-columns.pdf";
    testpdf::WriteFile(m_pdf, testpdf::Build({{content}}));
  }
  void TearDown() override { fs::remove_all(m_dir); }

  static std::string column(char side) {
    std::string out;
    for (int k = 0; k < 12; ++k) {
      out += (k == 0 ? "" : " ") + std::string(1, side) + std::to_string(k) +
             " aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii";
    }
    return out;
  }

  fs::path m_dir;
  fs::path m_pdf;
};

// The columns are a Word section in two columns between the title's and the page number's, each
// column whole and the right one after a column break; the Word columns divide the text area as
// the page's columns and their gutter divide the extent of their lines.
TEST_F(ColumnsCliTest, WordSectionInColumnsHoldsEachColumnWholeAsThePageDividesThem) {
  QUILLON_NEEDS_HOST_READERS();
  const std::string docx = (m_dir / "out" / "two-columns.docx").string();
  ASSERT_EQ(RunProcess({kCli, "-q", "-t", "docx", "-o", (m_dir / "out").string(), m_pdf.string()}),
            0);
  ASSERT_TRUE(ReadWithPythonDocx(docx).ok);
  const std::string sections = ReadSections(docx);
  std::smatch m;
  const std::regex shape(
      R"re(\[\{"start": "NEW_PAGE", "text_width": (\d+), "columns": \[\], "text": "Columns Title"\}, )re"
      R"re(\{"start": "CONTINUOUS", "text_width": \d+, "columns": \[\[(\d+), (\d+)\], \[(\d+), 0\]\], )re"
      R"re("text": "([^"]*)"\}, \{"start": "CONTINUOUS", "text_width": \d+, "columns": \[\], "text": "7"\}\])re");
  ASSERT_TRUE(std::regex_match(sections, m, shape)) << sections;
  EXPECT_EQ(m[5].str(), column('L') + "/|" + column('R'));  // paragraphs joined by "/"
  const double width = std::stod(m[1]);
  const double left = std::stod(m[2]);
  const double gutter = std::stod(m[3]);
  EXPECT_NEAR(left + gutter + std::stod(m[4]), width, 1.0);

  ASSERT_EQ(RunProcess({kCli, "--dump-layout", (m_dir / "layout").string(), m_pdf.string()}), 0);
  std::string boxes;
  ASSERT_EQ(RunProcess({"/usr/bin/python3", "-c",
                        "import json, sys\n"
                        "r = json.load(open(sys.argv[1]))['pages'][0]['regions']\n"
                        "print(r[1]['box'][0], r[1]['box'][2], r[2]['box'][0], r[2]['box'][2])\n",
                        (m_dir / "layout" / "two-columns.layout.json").string()},
                       &boxes),
            0);
  std::istringstream in(boxes);
  double l0 = 0, r0 = 0, l1 = 0, r1 = 0;
  ASSERT_TRUE(in >> l0 >> r0 >> l1 >> r1) << boxes;
  EXPECT_NEAR(left / width, (r0 - l0) / (r1 - l0), 0.005);
  EXPECT_NEAR((left + gutter) / width, (l1 - l0) / (r1 - l0), 0.005);
}

// A picture with three or more lines level with it floats beside them, but only beside the text
// of its own column: on a page in columns the next column's lines level with it are another Word
// column's, and the picture stays inline in its own (twelve lines on the left; on the right, the
// picture stands between lines 0-3 and 8-11 of the right column, or alone beside the left text).
TEST_F(ColumnsCliTest, APictureFloatsBesideTheTextOfItsOwnColumnOnly) {
  QUILLON_NEEDS_HOST_READERS();
  const auto image = [](double x, double y, double w, double h) {
    char head[96];
    std::snprintf(head, sizeof head, "q %g 0 0 %g %g %g cm BI /W 4 /H 4 /CS /RGB /BPC 8 ID ", w, h,
                  x, y);
    std::string pixels;
    for (int k = 0; k < 16; ++k) pixels += "\xC8\x1E\x1E";
    return std::string(head) + pixels + " EI Q\n";
  };
  const struct {
    const char* name;
    bool rightColumn;  // text in the right column above and below the picture
    int anchored;      // floating pictures in the .docx, and in the layout dump
  } kCases[] = {{"beside-left-text", false, 1}, {"in-right-column", true, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string content;
    for (int k = 0; k < 12; ++k) {
      const double y = 740 - 13 * k;
      content += testpdf::Text(
          60, y, "L" + std::to_string(k) + " aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii", "F1",
          10);
      if (c.rightColumn && (k < 4 || k > 7)) {
        content += testpdf::Text(
            310, y, "R" + std::to_string(k) + " aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii", "F1",
            10);
      }
    }
    content += image(c.rightColumn ? 360 : 330, 740 - 13 * 7 - 2, 100, 13 * 3 + 4);
    const fs::path pdf = m_dir / (std::string(c.name) + ".pdf");
    testpdf::WriteFile(pdf, testpdf::Build({{content}}));
    ASSERT_EQ(RunProcess({kCli, "-q", "-t", "docx", "-o", (m_dir / "out").string(), pdf.string()}),
              0);
    const std::string xml = ReadZipEntry((m_dir / "out" / (std::string(c.name) + ".docx")).string(),
                                         "word/document.xml")
                                .value_or("");
    EXPECT_EQ(CountOf(xml, "<wp:anchor"), static_cast<std::size_t>(c.anchored));
    EXPECT_EQ(CountOf(xml, "<wp:inline"), static_cast<std::size_t>(1 - c.anchored));
    EXPECT_EQ(CountOf(xml, "<w:cols "), c.rightColumn ? 1u : 0u);
    ASSERT_EQ(RunProcess({kCli, "--dump-layout", (m_dir / "layout").string(), pdf.string()}), 0);
    std::string out;
    ASSERT_EQ(RunProcess({"/usr/bin/python3", "-c",
                          "import json, sys\n"
                          "print(len(json.load(open(sys.argv[1]))['pages'][0]['floating']))\n",
                          (m_dir / "layout" / (std::string(c.name) + ".layout.json")).string()},
                         &out),
              0);
    EXPECT_EQ(out, std::to_string(c.anchored) + "\n");
  }
}

TEST_F(ColumnsCliTest, DumpLayoutWritesRegionsLinesAndBlocksAsJson) {
  QUILLON_NEEDS_HOST_READERS();
  ASSERT_EQ(RunProcess({kCli, "--dump-layout", (m_dir / "layout").string(), m_pdf.string()}), 0);
  EXPECT_FALSE(fs::exists(m_dir / "layout" / "two-columns.docx"));  // a dump converts nothing
  // Each region as "kind band left", whether the columns leave a gutter between them, then each
  // block as "region: first line's text".
  const std::string script =
      "import json, sys\n"
      "d = json.load(open(sys.argv[1]))\n"
      "p = d['pages'][0]\n"
      "r = p['regions']\n"
      "for x in r: print(x['kind'], x['band'], round(x['box'][0]))\n"
      "print('gutter', r[1]['box'][2] < r[2]['box'][0])\n"
      "for b in p['blocks']: print('%d: %s' % (b['region'], "
      "p['lines'][b['lines'][0]]['text'][:2]))\n";
  std::string out;
  ASSERT_EQ(RunProcess({"/usr/bin/python3", "-c", script,
                        (m_dir / "layout" / "two-columns.layout.json").string()},
                       &out),
            0);
  EXPECT_EQ(out,
            "band 0 0\ncolumn 1 60\ncolumn 1 310\nband 2 0\ngutter True\n"
            "0: Co\n1: L0\n2: R0\n3: 7\n");
}

// Each block says its kind: the guide's running head and page number as header and footer blocks
// (out of the body, as the Word output takes them), its title as a heading with its level.
TEST_F(ColumnsCliTest, DumpLayoutGivesEachBlockItsKind) {
  QUILLON_NEEDS_HOST_READERS();
  const fs::path guide = fs::path(QUILLON_SOURCE_DIR) / "testdata/fixtures/linked-guide.pdf";
  ASSERT_EQ(RunProcess({kCli, "--dump-layout", (m_dir / "layout").string(), guide.string()}), 0);
  const std::string script =
      "import json, sys\n"
      "d = json.load(open(sys.argv[1]))\n"
      "for p in d['pages'][:2]:\n"
      "  for b in p['blocks']:\n"
      "    if b['kind'] in ('header', 'footer'): print(p['page'], b['kind'], b['text'])\n"
      "    elif b['kind'] == 'heading': print(p['page'], 'heading', b['level'])\n"
      "    elif b['kind'] == 'body' and b['lines']: print(p['page'], 'body')\n";
  std::string out;
  ASSERT_EQ(RunProcess({"/usr/bin/python3", "-c", script,
                        (m_dir / "layout" / "linked-guide.layout.json").string()},
                       &out),
            0);
  EXPECT_EQ(out,
            "1 header Quillon Field Guide\n1 heading 1\n"
            "1 body\n1 body\n1 body\n1 body\n1 body\n1 body\n1 body\n"
            "1 footer Page 1\n"
            "2 header Quillon Field Guide\n2 body\n2 footer Page 2\n");
}

TEST_F(ColumnsCliTest, DumpLayoutNamesAFileItCannotOpen) {
  QUILLON_NEEDS_HOST_READERS();
  std::string out;
  const int status = RunProcess({"sh", "-c",
                                 kCli + " --dump-layout " + (m_dir / "layout").string() + " " +
                                     (m_dir / "missing.pdf").string() + " 2>&1"},
                                &out);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("missing.pdf: cannot open"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(m_dir / "layout" / "missing.layout.json"));
}

}  // namespace

// The Word page is the paper of the source's first page, turned as it is: Letter for a Letter
// page, A4 for another, the page's own size when larger than that sheet; a later page of another
// size changes nothing.
TEST_F(ColumnsCliTest, TheWordPageIsTheFirstPagesPaper) {
  QUILLON_NEEDS_HOST_READERS();
  const struct {
    const char* name;
    std::vector<std::string> boxes;  // each page's media box
    const char* page;                // its w:pgSz
  } kCases[] = {
      {"a4-then-letter-landscape",
       {"0 0 595 842", "0 0 792 612"},
       "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"},
      {"letter-landscape-then-a4",
       {"0 0 792 612", "0 0 595 842"},
       "<w:pgSz w:w=\"15840\" w:h=\"12240\" w:orient=\"landscape\"/>"},
      {"book-page", {"0 0 396 594"}, "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"},
      {"large-landscape",
       {"0 0 1090 725"},
       "<w:pgSz w:w=\"21800\" w:h=\"14500\" w:orient=\"landscape\"/>"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<testpdf::Page> pages;
    for (const std::string& box : c.boxes) {
      testpdf::Page page{testpdf::Text(60, 500, "A line of the page", "F1", 10)};
      page.mediaBox = box;
      pages.push_back(page);
    }
    const fs::path pdf = m_dir / (std::string(c.name) + ".pdf");
    testpdf::WriteFile(pdf, testpdf::Build(pages));
    ASSERT_EQ(RunProcess({kCli, "-q", "-t", "docx", "-o", (m_dir / "out").string(), pdf.string()}),
              0);
    const std::string xml = ReadZipEntry((m_dir / "out" / (std::string(c.name) + ".docx")).string(),
                                         "word/document.xml")
                                .value_or("");
    EXPECT_EQ(CountOf(xml, c.page), 1u) << xml.substr(xml.find("<w:sectPr"));
  }
}
