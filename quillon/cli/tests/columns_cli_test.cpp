// A real two-column PDF whose content stream draws the columns row by row (left line, right line,
// left line...), through quillon-cli: the Word document reads each column whole, and
// --dump-layout writes the regions, lines and blocks as JSON that a JSON reader takes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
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
      content += testpdf::Text(60, y, "L" + std::to_string(k) + " aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii", "F1", 10);
      content += testpdf::Text(310, y, "R" + std::to_string(k) + " aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii", "F1", 10);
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

TEST_F(ColumnsCliTest, WordDocumentReadsEachColumnWhole) {
  QUILLON_NEEDS_HOST_READERS();
  ASSERT_EQ(RunProcess({kCli, "-q", "-t", "docx", "-o", (m_dir / "out").string(), m_pdf.string()}), 0);
  const DocxReading r = ReadWithPythonDocx((m_dir / "out" / "two-columns.docx").string());
  ASSERT_TRUE(r.ok);
  const std::vector<std::string> expected{"Columns Title", column('L'), column('R'), "7"};
  EXPECT_EQ(r.paragraphs, expected);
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
      "for b in p['blocks']: print('%d: %s' % (b['region'], p['lines'][b['lines'][0]]['text'][:2]))\n";
  std::string out;
  ASSERT_EQ(RunProcess({"/usr/bin/python3", "-c", script,
                        (m_dir / "layout" / "two-columns.layout.json").string()},
                       &out),
            0);
  EXPECT_EQ(out,
            "band 0 0\ncolumn 1 60\ncolumn 1 310\nband 2 0\ngutter True\n"
            "0: Co\n1: L0\n2: R0\n3: 7\n");
}

TEST_F(ColumnsCliTest, DumpLayoutNamesAFileItCannotOpen) {
  QUILLON_NEEDS_HOST_READERS();
  std::string out;
  const int status = RunProcess({"sh", "-c", kCli + " --dump-layout " + (m_dir / "layout").string() +
                                                " " + (m_dir / "missing.pdf").string() + " 2>&1"},
                                &out);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("missing.pdf: cannot open"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(m_dir / "layout" / "missing.layout.json"));
}

}  // namespace
