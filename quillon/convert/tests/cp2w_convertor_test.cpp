// The Word convertor on hand-built pages with the real scriba: what reaches document.xml (indent,
// spacing, alignment, run sizes, lead-in runs, pictures, page breaks) and what python-docx reads.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "quillon/convert/CP2WConvertor.h"
#include "pagina/tests/PageFixture.h"
#include "scriba/tests/DocxTestSupport.h"

namespace fs = std::filesystem;
using namespace docx_test;

namespace {

class CP2WConvertorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Docx_Init();
    char tmpl[] = "/tmp/cp2w-test-XXXXXX";
    m_dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    Docx_Fini();
    fs::remove_all(m_dir);
  }

  // Converts the pages as the job does, handing over `handed` of them (the last flagged only when
  // all are handed over), and returns document.xml ("" when there is no file).
  std::string convert(std::vector<PageFixture*> pages, std::size_t handed = SIZE_MAX) {
    handed = std::min(handed, pages.size());
    CP2WConvertor conv;
    ConvertItem item;
    const std::u16string pdf = u"/somewhere/report.pdf";
    std::copy(pdf.begin(), pdf.end(), item.path);
    char16_t folder[260] = {};
    const std::string dir = m_dir.string();
    std::copy(dir.begin(), dir.end(), folder);  // no trailing '/': BeginDoc adds it
    EXPECT_EQ(conv.BeginDoc(nullptr, &item, folder), 1);
    for (std::size_t i = 0; i < handed; ++i) {
      conv.ConvertPage(static_cast<int>(i), &pages[i]->page, i + 1 == pages.size() ? 1 : 0);
    }
    conv.EndDoc();
    return ReadZipEntry(docxPath(), "word/document.xml").value_or("");
  }
  std::string docxPath() const { return (m_dir / "report.docx").string(); }

  fs::path m_dir;
};

std::vector<std::string> Paragraphs(const std::string& xml) {
  std::vector<std::string> out;
  for (std::size_t p = xml.find("<w:p>"); p != std::string::npos; p = xml.find("<w:p>", p + 1)) {
    out.push_back(xml.substr(p, xml.find("</w:p>", p) - p));
  }
  return out;
}

TEST_F(CP2WConvertorTest, BlockNumbersBecomeIndentSpacingAndAlignment) {
  PageFixture f;
  f.textLine(82, 100, 300, 112, u"One line, offset 10 from the margin");
  f.textLine(130.7f, 126, 580, 138, u"Indented 30, space before 14,");
  f.textLine(72, 139, 580, 151, u"running on in full width.");
  f.textLine(72, 200, 300, 212, u"Short line,");
  f.textLine(72, 213, 580, 225, u"so this block breaks.");
  const std::string xml = convert({&f});
  const auto paras = Paragraphs(xml);
  ASSERT_EQ(paras.size(), 3u);
  EXPECT_EQ(AttributeValues(paras[0], "w:ind", "w:left"), std::vector<std::string>{"230"});
  EXPECT_EQ(AttributeValues(paras[0], "w:ind", "w:firstLine"), std::vector<std::string>{"0"});
  EXPECT_TRUE(AttributeValues(paras[0], "w:spacing", "w:before").empty());
  EXPECT_EQ(AttributeValues(paras[1], "w:ind", "w:firstLine"), std::vector<std::string>{"780"});
  EXPECT_EQ(AttributeValues(paras[1], "w:ind", "w:left"), std::vector<std::string>{"0"});
  EXPECT_EQ(AttributeValues(paras[1], "w:spacing", "w:before"), std::vector<std::string>{"168"});
  // No alignment string (justified running text) unless a line of the block breaks.
  EXPECT_EQ(AttributeValues(xml, "w:jc", "w:val"), (std::vector<std::string>{"both", "both", "left"}));
  EXPECT_EQ(CountOf(paras[2], "<w:br/>"), 1u);
  EXPECT_EQ(CountOf(paras[1], "<w:br/>"), 0u);

  const DocxReading r = ReadWithPythonDocx(docxPath());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.paragraphs[1], "Indented 30, space before 14, running on in full width.");
  EXPECT_EQ(r.paragraphs[2], "Short line,\nso this block breaks.");
}

TEST_F(CP2WConvertorTest, RunSizeIsTwiceTheFontSizeTruncated) {
  PageFixture f;
  f.textLine(72, 100, 300, 112, u"nine", 9.0);
  f.textLine(72, 200, 300, 212, u"ten and a half", 10.5);
  f.textLine(72, 300, 300, 312, u"odd", 7.99);
  const std::string xml = convert({&f});
  EXPECT_EQ(AttributeValues(xml, "w:sz", "w:val"), (std::vector<std::string>{"18", "21", "15"}));
}

TEST_F(CP2WConvertorTest, LinesAfterABreakStartingFarRightGetTwoSpaceRuns) {
  PageFixture f;
  f.textLine(200, 100, 300, 112, u"first line at 200: none");  // breaks: short
  f.textLine(200, 113, 300, 125, u"at 200: 25 runs");          // breaks: short
  f.textLine(120, 126, 580, 138, u"at 120: none");
  const std::string xml = convert({&f});
  const auto paras = Paragraphs(xml);
  ASSERT_EQ(paras.size(), 1u);
  const std::string lead = "<w:r><w:rPr><w:sz w:val=\"12\"/><w:szCs w:val=\"12\"/></w:rPr>"
                           "<w:t xml:space=\"preserve\">  </w:t></w:r>";
  EXPECT_EQ(CountOf(xml, lead), 25u);
  const auto firstLead = xml.find(lead);
  EXPECT_GT(firstLead, xml.find("first line at 200"));
  EXPECT_LT(firstLead, xml.find("at 200: 25 runs"));
}

TEST_F(CP2WConvertorTest, FlowedLinesAreJoinedWithASpaceExceptAfterHyphensAndInCjk) {
  PageFixture f;
  f.textLine(72, 100, 580, 112, u"words at the end");
  f.textLine(72, 113, 580, 125, u"of a line, hyphen-");
  f.textLine(72, 126, 580, 138, u"ated, ");
  f.textLine(72, 139, 580, 151, u"spaced.");
  f.textLine(72, 300, 580, 312, u"\u4E2D\u6587");
  f.textLine(72, 313, 580, 325, u"\u6D4B\u8BD5");
  // A line holding only a picture does not separate the words around it.
  std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/scriba/tests/fixtures/red-4x3.png",
                   std::ios::binary);
  const std::string png(std::istreambuf_iterator<char>(in), {});
  f.textLine(72, 500, 580, 512, u"text before the");
  f.image(f.line(72, 513, 580, 525), 72, 508, 12, png);
  f.textLine(72, 526, 580, 538, u"picture and after it");
  // A hyphen followed by a line on its own row is a sign, not a word wrapped at its end.
  f.textLine(72, 700, 90, 712, u"+ ,");
  f.textLine(110, 700, 116, 712, u"-");
  f.textLine(136, 700, 150, 712, u". /");
  convert({&f});
  const DocxReading r = ReadWithPythonDocx(docxPath());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.paragraphs, (std::vector<std::string>{
                              "words at the end of a line, hyphen-ated, spaced.",
                              "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95",
                              "text before the picture and after it", "+ , - . /"}));
}

TEST_F(CP2WConvertorTest, PicturesAreClampedToThePageAndKeepTheirBytes) {
  std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/scriba/tests/fixtures/red-4x3.png",
                   std::ios::binary);
  const std::string png(std::istreambuf_iterator<char>(in), {});
  PageFixture f;  // right 595.3, bottom 841.9
  stPdfLine* l = f.line(0, 0, 595, 841);
  f.image(l, 0, 2000, 3000, png);
  f.image(l, 0, 4, 3, "not an image: left out, the rest goes on");
  PageFixture g;
  stPdfLine* small = g.line(72, 72, 172, 122);
  g.image(small, 72, 100, 50, png);
  const std::string xml = convert({&f, &g});
  const auto cx = AttributeValues(xml, "wp:extent", "cx");
  const auto cy = AttributeValues(xml, "wp:extent", "cy");
  ASSERT_EQ(cx.size(), 2u);
  // Passed as 595 x 841 points; scriba fits that to the text area, keeping 595:841.
  EXPECT_NEAR(std::stod(cx[0]) / std::stod(cy[0]), 595.0 / 841.0, 0.001);
  EXPECT_EQ(cx[1], "1270000");
  EXPECT_EQ(cy[1], "635000");
  EXPECT_EQ(ReadZipEntry(docxPath(), "word/media/image1.png"), png);
  const DocxReading r = ReadWithPythonDocx(docxPath());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.pictures, 2);
}

TEST_F(CP2WConvertorTest, PageBreakAfterEveryPageHandedOverButTheLast) {
  PageFixture p1, p2, blank, p4, p5;
  p1.textLine(72, 100, 300, 112, u"page one");
  p2.textLine(72, 100, 300, 112, u"page two");
  blank.textLine(72, 100, 300, 112, u"    ");
  p4.textLine(72, 100, 300, 112, u"page four");
  p5.textLine(72, 100, 300, 112, u"page five");
  const std::string pageBreak = "w:type=\"page\"";

  PageFixture one;
  one.textLine(72, 100, 300, 112, u"alone");
  EXPECT_EQ(CountOf(convert({&one}), pageBreak), 0u);

  std::string xml = convert({&p1, &blank, &p4});
  EXPECT_EQ(CountOf(xml, pageBreak), 2u);
  auto paras = Paragraphs(xml);
  ASSERT_EQ(paras.size(), 4u);  // page one, break, (blank page: no paragraph) break, page four
  EXPECT_NE(paras[1].find(pageBreak), std::string::npos);
  EXPECT_NE(paras[2].find(pageBreak), std::string::npos);
  EXPECT_EQ(LibreOfficePageCount(docxPath(), m_dir), 3);  // the blank page stays a page

  // Stopped after page 2 of 5: page 2 was not the last, so the document ends with a break.
  xml = convert({&p1, &p2, &blank, &p4, &p5}, 2);
  paras = Paragraphs(xml);
  ASSERT_EQ(paras.size(), 4u);
  EXPECT_NE(paras.back().find(pageBreak), std::string::npos);
}

TEST_F(CP2WConvertorTest, TwoColumnsBecomeOneParagraphEachMeasuredFromTheColumnsEdges) {
  // Lines come row by row, left and right interleaved, as a content stream draws them.
  PageFixture f;
  f.textLine(306, 100, 380, 110, u"Heading");  // short: breaks before the next right-hand line
  for (int k = 0; k < 6; ++k) {
    const float top = 100 + 12 * k;
    f.textLine(72, top, 290, top + 10, u"left" + std::u16string(1, u'0' + k));
    f.textLine(306, top + 12, 524, top + 22, u"right" + std::u16string(1, u'0' + k));
  }
  const std::string xml = convert({&f});
  const auto paras = Paragraphs(xml);
  ASSERT_EQ(paras.size(), 2u);
  EXPECT_EQ(CountOf(paras[0], "<w:br/>"), 0u);  // full column lines flow
  EXPECT_EQ(CountOf(paras[1], "<w:br/>"), 1u);  // only after the heading
  // The right column's lines start at its own left: no indent, no lead-in runs.
  EXPECT_EQ(AttributeValues(paras[1], "w:ind", "w:firstLine"), std::vector<std::string>{});
  EXPECT_EQ(CountOf(xml, "<w:t xml:space=\"preserve\">  </w:t>"), 0u);

  const DocxReading r = ReadWithPythonDocx(docxPath());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.paragraphs[0], "left0 left1 left2 left3 left4 left5");
  EXPECT_EQ(r.paragraphs[1], "Heading\nright0 right1 right2 right3 right4 right5");
}

TEST_F(CP2WConvertorTest, BeginDocReplacesTheOldFileAndAMissingFolderWritesNothing) {
  std::ofstream(m_dir / "report.docx") << "an old, unrelated file";
  PageFixture f;
  f.textLine(72, 100, 300, 112, u"new");
  EXPECT_FALSE(convert({&f}).empty());
  EXPECT_TRUE(ReadWithPythonDocx(docxPath()).ok);

  CP2WConvertor conv;
  ConvertItem item;
  const std::u16string pdf = u"/x/report.pdf";
  std::copy(pdf.begin(), pdf.end(), item.path);
  char16_t folder[260] = {};
  const std::string missing = (m_dir / "missing").string();
  std::copy(missing.begin(), missing.end(), folder);
  EXPECT_EQ(conv.BeginDoc(nullptr, &item, folder), 0);
  EXPECT_EQ(conv.ConvertPage(0, &f.page, 1), 0);
  conv.EndDoc();
  EXPECT_FALSE(fs::exists(m_dir / "missing"));
}

// A process that dies in the middle of a document (a crash in a page's analysis) leaves neither a
// document nor a temporary file behind: nothing has a name before Save.
TEST_F(CP2WConvertorTest, CrashBeforeEndDocLeavesNoFile) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    PageFixture f;
    f.textLine(72, 100, 300, 112, u"converted before the crash");
    CP2WConvertor conv;
    ConvertItem item;
    const std::u16string pdf = u"/x/report.pdf";
    std::copy(pdf.begin(), pdf.end(), item.path);
    char16_t folder[260] = {};
    const std::string dir = m_dir.string();
    std::copy(dir.begin(), dir.end(), folder);
    if (conv.BeginDoc(nullptr, &item, folder) != 1) _exit(2);
    conv.ConvertPage(0, &f.page, 0);
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(fs::is_empty(m_dir));
}

// Paragraphs whose letters are mostly Hebrew or Arabic are laid out right to left: w:bidi, their
// indent and offset measured from the right, a short line that ends towards the left breaks. A
// word processor then sets them against the right margin.
TEST_F(CP2WConvertorTest, RightToLeftParagraphsAreBidiWithIndentsFromTheRight) {
  PageFixture f;  // 595.3 wide: right margin of the text at 523.3
  f.textLine(300, 100, 523.3f, 112, u"שלום עולם");                  // offset 0
  f.textLine(300, 140, 493.3f, 152, u"مرحبا بالعالم");              // offset 30
  f.textLine(72, 180, 465.3f, 192, u"פסקה ארוכה שהשורה הראשונה");  // indent 130 - 100
  f.textLine(72, 193, 523.3f, 205, u"שלה מוזחת מימין");
  f.textLine(300, 240, 523.3f, 252, u"שורה קצרה");                 // ends far from the left
  f.textLine(72, 253, 523.3f, 265, u"ושורה מלאה");
  f.textLine(82, 300, 400, 312, u"Mostly Latin, one word שלום");   // offset 10 from the left
  const std::string xml = convert({&f});
  const auto paras = Paragraphs(xml);
  ASSERT_EQ(paras.size(), 5u);
  const bool bidi[] = {true, true, true, true, false};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(CountOf(paras[i], "<w:pPr><w:bidi/>"), bidi[i] ? 1u : 0u) << i;
  }
  EXPECT_EQ(CountOf(paras[0], "<w:ind"), 0u);
  EXPECT_EQ(AttributeValues(paras[1], "w:ind", "w:left"), std::vector<std::string>{"690"});
  EXPECT_EQ(AttributeValues(paras[2], "w:ind", "w:firstLine"), std::vector<std::string>{"780"});
  EXPECT_EQ(CountOf(paras[2], "<w:br/>"), 0u);
  EXPECT_EQ(CountOf(paras[3], "<w:br/>"), 1u);
  EXPECT_EQ(AttributeValues(paras[4], "w:ind", "w:left"), std::vector<std::string>{"230"});
  EXPECT_EQ(AttributeValues(xml, "w:jc", "w:val"),
            (std::vector<std::string>{"both", "both", "both", "left", "both"}));

  // LibreOffice sets the lines where the indents say: the second paragraph ends 34.5 pt (690
  // twips) left of the first, against the right margin (595.3 - 36); the Latin one starts at the
  // left margin plus 11.5 pt.
  const fs::path out = m_dir / "lo";
  ASSERT_EQ(RunProcess({"timeout", "300", "soffice",
                        "-env:UserInstallation=file://" + (m_dir / "lo-profile").string(),
                        "--headless", "--norestore", "--convert-to", "pdf", "--outdir",
                        out.string(), docxPath()}),
            0);
  std::string layout;
  ASSERT_EQ(RunProcess({"pdftotext", "-bbox-layout", (out / "report.pdf").string(), "-"}, &layout),
            0);
  struct Box {
    double yMin, xMin, xMax;
  };
  std::vector<Box> lines;
  const std::regex line("<line xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\"");
  for (auto it = std::sregex_iterator(layout.begin(), layout.end(), line);
       it != std::sregex_iterator(); ++it) {
    lines.push_back({std::stod((*it)[2]), std::stod((*it)[1]), std::stod((*it)[3])});
  }
  std::sort(lines.begin(), lines.end(), [](const Box& a, const Box& b) { return a.yMin < b.yMin; });
  ASSERT_GE(lines.size(), 6u) << layout;
  EXPECT_NEAR(lines[0].xMax, 595.3 - 36, 2.0);
  EXPECT_NEAR(lines[1].xMax, 595.3 - 36 - 34.5, 2.0);
  EXPECT_NEAR(lines.back().xMin, 36 + 11.5, 2.0);
}

TEST_F(CP2WConvertorTest, FactoryMakesTheWordConvertorForTypeZero) {
  const std::unique_ptr<CConvertor> c = CreateConvertor(kOutputDocx);
  EXPECT_NE(dynamic_cast<CP2WConvertor*>(c.get()), nullptr);
}

}  // namespace
