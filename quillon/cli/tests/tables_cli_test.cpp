// Tables end to end: a report with a ruled table (merged cells, a shaded header), an option list
// set in aligned columns and a long table running across a page break with its head repeated,
// made with python-docx and printed by LibreOffice
// (testdata/fixtures/tables/make_tables.py), converted through quillon-cli; python-docx reads the
// tables' shapes and cells back. The corpus's forms, drawn with boxes, stay text and gain no table.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scriba/tests/DocxTestSupport.h"

namespace fs = std::filesystem;
using namespace docx_test;

namespace {

const std::string kCli = std::string(QUILLON_BIN_DIR) + "/quillon-cli";

class TablesCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tables-cli-XXXXXX";
    m_dir = mkdtemp(tmpl);
    setenv("XDG_DATA_HOME", (m_dir / "data").string().c_str(), 1);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // Converts `pdf` and returns read_tables.py's lines for the document.
  std::vector<std::string> convertAndReadTables(const std::string& pdf) {
    EXPECT_EQ(RunProcess({kCli, "-q", "-t", "docx", "-o", (m_dir / "out").string(), pdf}), 0);
    const fs::path docx = m_dir / "out" / fs::path(pdf).filename().replace_extension(".docx");
    std::string out;
    const std::string script = std::string(QUILLON_SOURCE_DIR) + "/scriba/tests/read_tables.py";
    EXPECT_EQ(RunProcess({"timeout", "300", "/usr/bin/python3", script, docx.string()}, &out), 0);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  fs::path m_dir;
};

TEST_F(TablesCliTest, RuledAndAlignedTablesComeBackWithTheirShapeAndCells) {
  QUILLON_NEEDS_HOST_READERS();
  const std::string pdf = std::string(QUILLON_SOURCE_DIR) + "/testdata/fixtures/tables/tables.pdf";
  const std::vector<std::string> read = convertAndReadTables(pdf);
  // python-docx repeats a merged cell's text over every grid position it covers.
  const std::vector<std::string> expected{"table 5 4 0",
                                          "cell 0 0 Region",
                                          "cell 0 1 Store",
                                          "cell 0 2 Sales",
                                          "cell 0 3 Sales",
                                          "cell 1 0 Region",
                                          "cell 1 1 Store",
                                          "cell 1 2 Q1",
                                          "cell 1 3 Q2",
                                          "cell 2 0 North",
                                          "cell 2 1 Oslo",
                                          "cell 2 2 120",
                                          "cell 2 3 135",
                                          "cell 3 0 North",
                                          "cell 3 1 Bergen",
                                          "cell 3 2 80",
                                          "cell 3 3 95",
                                          "cell 4 0 South",
                                          "cell 4 1 Rome",
                                          "cell 4 2 210",
                                          "cell 4 3 190",
                                          "table 4 3 0",
                                          "cell 0 0 -r NAME",
                                          "cell 0 1 region",
                                          "cell 0 2 report one region only",
                                          "cell 1 0 -q N",
                                          "cell 1 1 quarter",
                                          "cell 1 2 report quarter N (1 to 4)",
                                          "cell 2 0 -o FILE",
                                          "cell 2 1 output",
                                          "cell 2 2 write the report to FILE",
                                          "cell 3 0 -v",
                                          "cell 3 1 verbose",
                                          "cell 3 2 print every store's line"};
  ASSERT_GT(read.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(read.begin(),
                                     read.begin() + static_cast<std::ptrdiff_t>(expected.size())),
            expected);
  // The long table runs from the second page onto the third, where its head row stands again:
  // one table of 61 rows whose head is a header row, written once, and no page break inside it.
  const std::vector<std::string> rest(read.begin() + static_cast<std::ptrdiff_t>(expected.size()),
                                      read.end());
  ASSERT_EQ(rest.size(), 1u + 61u * 3u + 1u);
  EXPECT_EQ(rest[0], "table 61 3 1");
  EXPECT_EQ(rest[1], "cell 0 0 Number");
  EXPECT_EQ(rest[1 + 46 * 3 + 1], "cell 46 1 Store 46");
  EXPECT_EQ(rest[1 + 60 * 3 + 2], "cell 60 2 North");
  EXPECT_EQ(rest.back(), "anchored 0");

  // The ruled table keeps its rules and its shaded head; the option list draws none. The cells'
  // text is in no paragraph outside the tables.
  const auto xml = ReadZipEntry((m_dir / "out" / "tables.docx").string(), "word/document.xml");
  ASSERT_TRUE(xml);
  EXPECT_EQ(AttributeValues(*xml, "w:tblStyle", "w:val"),
            (std::vector<std::string>{"TableNormal", "PlainTable", "TableNormal"}));
  // The head rows' five cells, and the lower halves of the two cells merged down through both.
  EXPECT_EQ(CountOf(*xml, "w:fill=\"D9D9D9\""), 7u);
  EXPECT_EQ(CountOf(*xml, ">Oslo<"), 1u);
  EXPECT_EQ(CountOf(*xml, ">Number<"), 1u);
  EXPECT_EQ(CountOf(*xml, "<w:tblHeader/>"), 1u);
  EXPECT_EQ(CountOf(*xml, "w:type=\"page\""), 1u) << "only the break before the second page";
  const DocxReading body = ReadWithPythonDocx((m_dir / "out" / "tables.docx").string());
  ASSERT_TRUE(body.ok);
  std::string text;
  for (const std::string& p : body.paragraphs) text += p + "\n";
  EXPECT_NE(text.find("End of the report."), std::string::npos);
  EXPECT_EQ(text.find("Bergen"), std::string::npos);

  // The layout dump lists the tables with their cells.
  ASSERT_EQ(RunProcess({kCli, "--dump-layout", (m_dir / "dump").string(), pdf}), 0);
  std::ifstream in(m_dir / "dump" / "tables.layout.json");
  const std::string dump((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(dump.find("\"rowSpan\": 2, \"columnSpan\": 1"), std::string::npos);
  EXPECT_NE(dump.find("\"text\": \"report quarter N (1 to 4)\""), std::string::npos);
}

// Tables of the structure bench (bench/structure) that run over page breaks, their head rows
// repeated on each page: a report's table set by pandoc (rules under the head and at the end
// only, cells wrapping, a row split by the break) and a parts list's ruled tables over six pages.
// Each comes back as one table whose head is one header row; a split row is one row again; the
// head's second line, standing at the top of every page, is the table's and no running head.
TEST_F(TablesCliTest, TablesOverPageBreaksComeBackWhole) {
  QUILLON_NEEDS_HOST_READERS();
  const std::string dir = std::string(QUILLON_SOURCE_DIR) + "/bench/structure/pdf/";
  const std::vector<std::string> water = convertAndReadTables(dir + "report-water.pdf");
  ASSERT_GE(water.size(), 14u);
  EXPECT_EQ(water[0], "table 8 4 1");
  EXPECT_EQ(std::vector<std::string>(water.begin() + 1, water.begin() + 5),
            (std::vector<std::string>{"cell 0 0 Measure", "cell 0 1 2024", "cell 0 2 2025",
                                      "cell 0 3 Change"}));
  EXPECT_EQ(water[5], "cell 1 0 Water put into supply (million litres a day)");
  EXPECT_EQ(water[9], "cell 2 0 Leakage (share of water put into supply)");
  EXPECT_EQ(water[10], "cell 2 1 15.9 %");
  EXPECT_EQ(water[13], "cell 3 0 Mains replaced (km)");

  const std::vector<std::string> parts = convertAndReadTables(dir + "tables-long.pdf");
  std::vector<std::string> shapes;
  for (const std::string& line : parts) {
    if (line.rfind("table ", 0) == 0) shapes.push_back(line);
  }
  EXPECT_EQ(shapes, (std::vector<std::string>{"table 109 5 1", "table 51 4 1"}));
  // The row split between the fourth page and the fifth, and no row of its last words alone.
  EXPECT_EQ(std::count(parts.begin(), parts.end(),
                       "cell 11 1 Inspect visually for leaks at the shaft seal and flanges"),
            1);
  EXPECT_EQ(std::count(parts.begin(), parts.end(), "cell 12 1 and flanges"), 0);
  const auto header =
      ReadZipEntry((m_dir / "out" / "tables-long.docx").string(), "word/header1.xml");
  ASSERT_TRUE(header);
  EXPECT_EQ(header->find("number"), std::string::npos);
}

// A Chinese reference card (testdata/fixtures/cards): two page columns of command tables, the
// commands in a Latin face beside descriptions in a CJK face of another ascent, a command and
// descriptions wrapping in their cells. Each table comes back whole, row by row, in its own Word
// column, its cells' lines joined without a space inside the Chinese text.
TEST_F(TablesCliTest, ReferenceCardInTwoFacesKeepsEveryTableInItsColumn) {
  QUILLON_NEEDS_HOST_READERS();
  const std::string pdf =
      std::string(QUILLON_SOURCE_DIR) + "/testdata/fixtures/cards/card-larch.pdf";
  const std::vector<std::string> read = convertAndReadTables(pdf);
  std::vector<std::string> shapes;
  for (const std::string& line : read) {
    if (line.rfind("table ", 0) == 0) shapes.push_back(line);
  }
  // The left column's four tables (the third one ruled), then the right column's.
  EXPECT_EQ(shapes, (std::vector<std::string>{"table 3 2 0", "table 5 2 0", "table 4 2 0",
                                              "table 4 2 0", "table 4 2 0"}));
  for (const char* cell : {"cell 0 0 larch init", "cell 1 1 把远程仓库复制到本地，并记住它的地址。",
                           "cell 0 0 larch restore 文件",
                           "cell 1 1 把文件移出暂存区，改动仍然保留。", "cell 3 0 larch stash"}) {
    EXPECT_EQ(std::count(read.begin(), read.end(), cell), 1) << cell;
  }
  const auto xml = ReadZipEntry((m_dir / "out" / "card-larch.docx").string(), "word/document.xml");
  ASSERT_TRUE(xml);
  EXPECT_EQ(CountOf(*xml, "<w:cols w:num=\"2\""), 1u);
}

TEST_F(TablesCliTest, FormsStayTextAndGainNoTable) {
  QUILLON_NEEDS_HOST_READERS();
  struct Form {
    const char* file;
    const char* words;  // still read as text
  };
  const Form forms[] = {{"prefilled_f1040.pdf", "U.S. Individual Income Tax Return"},
                        {"libreoffice-form.pdf", "Example for a Form"}};
  for (const Form& f : forms) {
    SCOPED_TRACE(f.file);
    const std::string pdf = std::string(QUILLON_CORPUS_DIR) + "/" + f.file;
    EXPECT_EQ(convertAndReadTables(pdf), std::vector<std::string>{"anchored 0"});
    const DocxReading r = ReadWithPythonDocx(
        (m_dir / "out" / fs::path(f.file).replace_extension(".docx").filename()).string());
    ASSERT_TRUE(r.ok);
    std::string text;
    for (const std::string& p : r.paragraphs) text += p + "\n";
    EXPECT_NE(text.find(f.words), std::string::npos);
  }
}

}  // namespace
