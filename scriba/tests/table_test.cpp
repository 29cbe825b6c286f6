// scriba's tables and floating pictures, read back from the package: the XML itself, python-docx
// (the table's shape, merged cells, header rows) and LibreOffice, which must lay the document out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scriba/scriba.h"
#include "scriba/tests/DocxTestSupport.h"

namespace fs = std::filesystem;
using namespace docx_test;

namespace {

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Docx_Init();
    char tmpl[] = "/tmp/scriba-table-XXXXXX";
    m_dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    Docx_Fini();
    fs::remove_all(m_dir);
  }
  std::string path(const char* name) const { return (m_dir / name).string(); }
  static std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  static std::string fixture(const char* name) {
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/scriba/tests/fixtures/" + name,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::vector<std::string> readTables(const std::string& docx) {
    std::string out;
    const std::string script = std::string(QUILLON_SOURCE_DIR) + "/scriba/tests/read_tables.py";
    EXPECT_EQ(RunProcess({"timeout", "300", "/usr/bin/python3", script, docx}, &out), 0);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos;
         start = end + 1) {
      lines.push_back(out.substr(start, end - start));
    }
    return lines;
  }
  fs::path m_dir;
};

void text(vel_IDocxTable& table, const char16_t* s) {
  vel_IDocxParagraph* p = table.AddCellParagraph(nullptr, nullptr, "left");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->AddRun(s, static_cast<std::int32_t>(std::char_traits<char16_t>::length(s)), nullptr),
            1);
  p->Release();
}

stTableCell cell(std::int32_t span = 1, std::int32_t merge = kCellMergeNone) {
  stTableCell c{};
  c.nGridSpan = span;
  c.nVMerge = merge;
  c.top = c.left = c.bottom = c.right = stCellBorder{4, 0x000000};
  c.nShading = kCellNoShading;
  return c;
}

// A ruled table of 3 columns: a header row repeated on each page, a cell spanning two columns,
// a cell merged down over two rows, a red left rule and a shaded cell; text after it.
TEST_F(TableTest, RuledTableKeepsItsGridMergesBordersAndHeader) {
  QUILLON_NEEDS_HOST_READERS();
  vel_IDocx* doc = nullptr;
  ASSERT_EQ(Docx_Create(&doc, wide(path("ruled.docx")).c_str()), 1);
  vel_IDocxParagraph* before = doc->AddParagraph(nullptr, nullptr, nullptr);
  before->AddRun(u"Before", 6, nullptr);
  before->Release();
  const std::int32_t widths[] = {1440, 2880, 1000};
  vel_IDocxTable* table = doc->AddTable(widths, 3, kTableStyleRuled);
  ASSERT_NE(table, nullptr);
  // Paragraphs added to the document while the table is filled come after it.
  vel_IDocxParagraph* after = doc->AddParagraph(nullptr, nullptr, nullptr);
  after->AddRun(u"After", 5, nullptr);
  after->Release();

  ASSERT_EQ(table->AddRow(400, 1), 1);
  for (const char16_t* h : {u"Name", u"Meaning", u"Size"}) {
    table->AddCell(nullptr);
    text(*table, h);
  }
  table->AddRow(0, 0);
  stTableCell merged = cell(1, kCellMergeStart);
  merged.left = stCellBorder{12, 0x0000FF};  // 1.5 pt, red
  table->AddCell(&merged);
  text(*table, u"alpha");
  stTableCell wide = cell(2);
  wide.nShading = 0x00E0E0E0;
  table->AddCell(&wide);
  text(*table, u"first and second");
  table->AddRow(0, 1);  // a header row below a body row does not repeat
  table->AddCell(&(merged = cell(1, kCellMergeContinue)));
  table->AddCell(nullptr);
  text(*table, u"beta");
  table->AddCell(nullptr);  // a cell left without text
  stTableCell past = cell(1);
  EXPECT_EQ(table->AddCell(&past), 0) << "a cell past the grid";
  table->Release();
  ASSERT_EQ(doc->Save(), 1);
  Docx_Delete(doc);

  const auto xml = ReadZipEntry(path("ruled.docx"), "word/document.xml");
  ASSERT_TRUE(xml);
  EXPECT_LT(xml->find("Before"), xml->find("<w:tbl>"));
  EXPECT_LT(xml->find("</w:tbl>"), xml->find("After"));
  EXPECT_EQ(AttributeValues(*xml, "w:gridCol", "w:w"),
            (std::vector<std::string>{"1440", "2880", "1000"}));
  EXPECT_EQ(AttributeValues(*xml, "w:gridSpan", "w:val"), std::vector<std::string>{"2"});
  EXPECT_EQ(AttributeValues(*xml, "w:vMerge", "w:val"), std::vector<std::string>{"restart"});
  EXPECT_EQ(CountOf(*xml, "<w:vMerge/>"), 1u);
  EXPECT_EQ(CountOf(*xml, "<w:tblHeader/>"), 1u);
  EXPECT_NE(xml->find("w:val=\"single\" w:sz=\"12\" w:space=\"0\" w:color=\"FF0000\""),
            std::string::npos);
  EXPECT_EQ(AttributeValues(*xml, "w:shd", "w:fill"), std::vector<std::string>{"E0E0E0"});
  EXPECT_EQ(AttributeValues(*xml, "w:trHeight", "w:val"), std::vector<std::string>{"400"});
  EXPECT_EQ(AttributeValues(*xml, "w:tcW", "w:w")[4], "3880");  // the span's two columns

  const std::vector<std::string> read = readTables(path("ruled.docx"));
  const std::vector<std::string> expected = {"table 3 3 1",
                                             "cell 0 0 Name",
                                             "cell 0 1 Meaning",
                                             "cell 0 2 Size",
                                             "cell 1 0 alpha",
                                             "cell 1 1 first and second",
                                             "cell 1 2 first and second",
                                             "cell 2 0 alpha",
                                             "cell 2 1 beta",
                                             "cell 2 2 ",
                                             "anchored 0"};
  EXPECT_EQ(read, expected);
  EXPECT_EQ(LibreOfficePageCount(path("ruled.docx"), m_dir), 1);
}

// A plain table draws no rule; a table released after Save, or never filled, breaks nothing.
TEST_F(TableTest, PlainTableHasNoBordersAndBadCallsFailCleanly) {
  QUILLON_NEEDS_HOST_READERS();
  vel_IDocx* doc = nullptr;
  ASSERT_EQ(Docx_Create(&doc, wide(path("plain.docx")).c_str()), 1);
  const std::int32_t widths[] = {2000, 4000};
  const std::int32_t bad[] = {2000, 0};
  EXPECT_EQ(doc->AddTable(bad, 2, kTableStylePlain), nullptr);
  EXPECT_EQ(doc->AddTable(widths, 0, kTableStylePlain), nullptr);
  EXPECT_EQ(doc->AddTable(nullptr, 2, kTableStylePlain), nullptr);
  vel_IDocxTable* table = doc->AddTable(widths, 2, kTableStylePlain);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->AddCell(nullptr), 0) << "no row yet";
  EXPECT_EQ(table->AddCellParagraph(nullptr, nullptr, nullptr), nullptr) << "no cell yet";
  for (int r = 0; r < 3; ++r) {
    table->AddRow(0, 0);
    table->AddCell(nullptr);
    text(*table, u"-v");
    table->AddCell(nullptr);
    text(*table, u"print more");
  }
  table->Release();
  vel_IDocxTable* empty = doc->AddTable(widths, 2, kTableStyleRuled);
  ASSERT_NE(empty, nullptr);
  empty->AddRow(0, 0);  // a row without cells still makes a valid table
  empty->Release();
  ASSERT_EQ(doc->Save(), 1);
  Docx_Delete(doc);

  const auto xml = ReadZipEntry(path("plain.docx"), "word/document.xml");
  const auto styles = ReadZipEntry(path("plain.docx"), "word/styles.xml");
  ASSERT_TRUE(xml && styles);
  EXPECT_EQ(CountOf(*xml, "w:tcBorders"), 0u) << "a plain table names no border";
  EXPECT_EQ(AttributeValues(*xml, "w:tblStyle", "w:val"),
            (std::vector<std::string>{"PlainTable", "TableNormal"}));
  EXPECT_NE(styles->find("w:styleId=\"PlainTable\""), std::string::npos);
  const std::vector<std::string> read = readTables(path("plain.docx"));
  ASSERT_GE(read.size(), 8u);
  EXPECT_EQ(read[0], "table 3 2 0");
  EXPECT_EQ(read[6], "cell 2 1 print more");
  EXPECT_EQ(LibreOfficePageCount(path("plain.docx"), m_dir), 1);
}

// A floating picture beside text: anchored with square wrapping at its place; an inline picture
// beside it stays inline.
TEST_F(TableTest, AnchoredPictureWrapsSquareAtItsPlace) {
  QUILLON_NEEDS_HOST_READERS();
  vel_IDocx* doc = nullptr;
  ASSERT_EQ(Docx_Create(&doc, wide(path("float.docx")).c_str()), 1);
  const std::string png = fixture("red-4x3.png");
  vel_IDocxPicture* picture =
      doc->AddPicture(png.data(), static_cast<std::int32_t>(png.size()), 120, 90);
  ASSERT_NE(picture, nullptr);
  vel_IDocxParagraph* p = doc->AddParagraph(nullptr, nullptr, nullptr);
  void* floating = picture->CreateAnchoredElement(300, 12, 160, 120, kWrapLeft);
  ASSERT_NE(floating, nullptr);
  EXPECT_EQ(p->AddElement(floating), 1);
  picture->FreeElement(floating);
  const std::u16string words(400, u'w');
  for (int i = 0; i < 20; ++i) p->AddRun(u"Text that flows beside the picture. ", 36, nullptr);
  p->Release();
  vel_IDocxParagraph* q = doc->AddParagraph(nullptr, nullptr, nullptr);
  void* inlined = picture->CreateElement(0, 0);
  q->AddElement(inlined);
  picture->FreeElement(inlined);
  q->Release();
  picture->Release();
  ASSERT_EQ(doc->Save(), 1);
  Docx_Delete(doc);

  const auto xml = ReadZipEntry(path("float.docx"), "word/document.xml");
  ASSERT_TRUE(xml);
  EXPECT_EQ(CountOf(*xml, "<wp:anchor "), 1u);
  EXPECT_EQ(CountOf(*xml, "<wp:inline "), 1u);
  EXPECT_NE(xml->find("<wp:positionH relativeFrom=\"margin\"><wp:posOffset>3810000</wp:posOffset>"),
            std::string::npos);
  EXPECT_NE(
      xml->find("<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>152400</wp:posOffset>"),
      std::string::npos);
  EXPECT_EQ(AttributeValues(*xml, "wp:wrapSquare", "wrapText"), std::vector<std::string>{"left"});
  EXPECT_EQ(AttributeValues(*xml, "wp:extent", "cx")[0], "2032000");
  const std::vector<std::string> read = readTables(path("float.docx"));
  EXPECT_EQ(read, std::vector<std::string>{"anchored 1"});
  EXPECT_EQ(LibreOfficePageCount(path("float.docx"), m_dir), 1);
}

}  // namespace
