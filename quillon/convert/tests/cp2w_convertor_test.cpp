// The Word convertor on hand-built pages with the real scriba: what reaches document.xml (indent,
// spacing, alignment, run sizes, lead-in runs, pictures, page breaks) and what python-docx reads.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "common/paths.h"
#include "pagina/tests/PageFixture.h"
#include "quillon/convert/CP2WConvertor.h"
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
    char16_t folder[kMaxPath] = {};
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

// Lines join into paragraphs that reflow unless the page ends the paragraph (a short line, an
// indented first line); indents count from the text margin, space before and line distance from
// the baselines, all in points (20 twips each).
TEST_F(CP2WConvertorTest, ParagraphsReflowWithTheirIndentSpacingAndAlignmentFromThePage) {
  QUILLON_NEEDS_HOST_READERS();
  PageFixture f;
  f.textLine(72, 60, 580, 72, u"Margin line: the text margin is 72.");
  f.textLine(82, 100, 300, 112, u"One line, 10 right of the margin");
  f.textLine(130.7f, 126, 580, 138, u"Indented 58.7, 14 below the line above,");
  f.textLine(72, 139, 580, 151, u"running on in full width.");
  f.textLine(72, 200, 300, 212, u"Short line,");
  f.textLine(72, 213, 580, 225, u"so it ends its paragraph.");
  const std::string xml = convert({&f});
  const auto paras = Paragraphs(xml);
  ASSERT_EQ(paras.size(), 5u);
  EXPECT_EQ(AttributeValues(paras[1], "w:ind", "w:left"), std::vector<std::string>{"200"});
  EXPECT_EQ(AttributeValues(paras[2], "w:ind", "w:firstLine"), std::vector<std::string>{"1174"});
  EXPECT_EQ(CountOf(paras[2], "w:left=\"0\""), 1u);
  // 14 of gap plus the line's 12 of height, less the paragraph's 13 of line distance.
  EXPECT_EQ(AttributeValues(paras[2], "w:spacing", "w:before"), std::vector<std::string>{"260"});
  EXPECT_EQ(AttributeValues(paras[2], "w:spacing", "w:line"), std::vector<std::string>{"260"});
  EXPECT_EQ(AttributeValues(paras[2], "w:spacing", "w:lineRule"),
            std::vector<std::string>{"exact"});
  // Flush full lines are justified; one line is set flush left.
  EXPECT_EQ(AttributeValues(xml, "w:jc", "w:val"),
            (std::vector<std::string>{"left", "left", "both", "left", "left"}));
  EXPECT_EQ(CountOf(xml, "<w:br/>"), 0u);

  const DocxReading r = ReadWithPythonDocx(docxPath());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.paragraphs[2], "Indented 58.7, 14 below the line above, running on in full width.");
  EXPECT_EQ(r.paragraphs[3], "Short line,");
  EXPECT_EQ(r.paragraphs[4], "so it ends its paragraph.");
}

TEST_F(CP2WConvertorTest, RunSizeIsTwiceTheFontSizeTruncated) {
  PageFixture f;
  f.textLine(72, 100, 300, 112, u"nine", 9.0);
  f.textLine(72, 200, 300, 212, u"ten and a half", 10.5);
  f.textLine(72, 300, 300, 312, u"odd", 7.99);
  const std::string xml = convert({&f});
  EXPECT_EQ(AttributeValues(xml, "w:sz", "w:val"), (std::vector<std::string>{"18", "21", "15"}));
}

// Headings take heading styles that look like the source's; list items become Word list
// paragraphs whose label the numbering draws; a fixed-pitch block keeps its lines and indents.
TEST_F(CP2WConvertorTest, HeadingsListsAndPreformattedLinesKeepTheirStructure) {
  QUILLON_NEEDS_HOST_READERS();
  PageFixture f;
  f.textLine(72, 60, 300, 80, u"Large Title", 20.0);
  for (int k = 0; k < 3; ++k) {
    const float top = 100 + 13 * k;
    f.textLine(
        72, top, 580, top + 12,
        u"Body text that runs the full width of the page, line " + std::u16string(1, u'1' + k));
  }
  f.textLine(72, 150, 300, 162, u"\u2022 first point");
  f.textLine(72, 165, 300, 177, u"\u2022 second point");
  f.textLine(90, 180, 300, 192, u"1. nested step");
  f.textLine(90, 195, 300, 207, u"2. next step");
  // Courier at 10 pt advances 6 pt a character: the second line stands 4 characters in.
  stPdfLine* code1 = f.line(72, 240, 144, 252);
  f.text(code1, 72, u"int main() {", "Courier", 10.0);
  stPdfLine* code2 = f.line(96, 253, 150, 265);
  f.text(code2, 96, u"return 0;", "Courier", 10.0);
  stPdfLine* code3 = f.line(72, 266, 78, 278);
  f.text(code3, 72, u"}", "Courier", 10.0);
  for (stPdfLine* l : {code1, code2, code3}) {
    l->ppItems[0]->right = l->right;
  }
  const std::string xml = convert({&f});
  const std::string styles = ReadZipEntry(docxPath(), "word/styles.xml").value_or("");
  EXPECT_NE(styles.find("w:styleId=\"Heading1\""), std::string::npos);
  EXPECT_NE(styles.find("<w:sz w:val=\"40\"/>"), std::string::npos) << styles;
  const std::string numbering = ReadZipEntry(docxPath(), "word/numbering.xml").value_or("");
  EXPECT_EQ(AttributeValues(numbering, "w:numFmt", "w:val").size(), 18u);  // two lists, 9 levels
  EXPECT_NE(numbering.find("w:val=\"%1.\""), std::string::npos);
  EXPECT_EQ(CountOf(xml, "<w:numPr>"), 4u);
  EXPECT_EQ(AttributeValues(xml, "w:ilvl", "w:val"),
            (std::vector<std::string>{"0", "0", "1", "1"}));
  EXPECT_EQ(xml.find("\u2022"), std::string::npos);  // the numbering draws the bullets
  EXPECT_EQ(xml.find(">1. "), std::string::npos);

  const DocxReading r = ReadStructureWithPythonDocx(docxPath());
  ASSERT_TRUE(r.ok);
  const std::vector<std::string> expected{
      "Large Title",
      "Body text that runs the full width of the page, line 1 Body text that runs the full width "
      "of the page, line 2 Body text that runs the full width of the page, line 3",
      "first point",
      "second point",
      "nested step",
      "next step",
      "int main() {\n    return 0;\n}"};
  EXPECT_EQ(r.paragraphs, expected);
  EXPECT_EQ(r.styles, (std::vector<std::string>{"Heading 1", "Normal", "Normal", "Normal", "Normal",
                                                "Normal", "Normal"}));
  EXPECT_EQ(r.lists, (std::vector<std::string>{"", "", "bullet/0", "bullet/0", "decimal/1",
                                               "decimal/1", ""}));
}

TEST_F(CP2WConvertorTest, FlowedLinesAreJoinedWithASpaceExceptAfterHyphensAndInCjk) {
  QUILLON_NEEDS_HOST_READERS();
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
  EXPECT_EQ(r.paragraphs,
            (std::vector<std::string>{"words at the end of a line, hyphen-ated, spaced.",
                                      "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95",
                                      "text before the picture and after it", "+ , - . /"}));
}

TEST_F(CP2WConvertorTest, PicturesAreClampedToThePageAndKeepTheirBytes) {
  QUILLON_NEEDS_HOST_READERS();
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
  QUILLON_NEEDS_HOST_READERS();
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
  QUILLON_NEEDS_HOST_READERS();
  // Lines come row by row, left and right interleaved, as a content stream draws them.
  PageFixture f;
  f.textLine(306, 100, 380, 110, u"Heading");  // short: breaks before the next right-hand line
  for (int k = 0; k < 6; ++k) {
    const float top = 100 + 12 * k;
    f.textLine(72, top, 290, top + 10, u"left" + std::u16string(1, u'0' + k));
    f.textLine(306, top + 12, 524, top + 22, u"r" + std::u16string(1, u'0' + k) + u" column text");
  }
  const std::string xml = convert({&f});
  const auto paras = Paragraphs(xml);
  ASSERT_EQ(paras.size(), 3u);
  EXPECT_EQ(CountOf(xml, "<w:br/>"), 0u);  // full column lines flow; the short heading ends its own
  // The right column's lines start at its own left: no indent.
  EXPECT_EQ(AttributeValues(paras[2], "w:ind", "w:firstLine"), std::vector<std::string>{});

  const DocxReading r = ReadWithPythonDocx(docxPath());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.paragraphs[0], "left0 left1 left2 left3 left4 left5");
  // The page is one section in two Word columns, and the right column's first paragraph starts
  // the second (a column break, which python-docx reads as a line break).
  EXPECT_EQ(CountOf(xml, "<w:cols w:num=\"2\""), 1u);
  EXPECT_EQ(CountOf(paras[1], "<w:br w:type=\"column\"/>"), 1u);
  EXPECT_EQ(r.paragraphs[1], "\nHeading");
  EXPECT_EQ(
      r.paragraphs[2],
      "r0 column text r1 column text r2 column text r3 column text r4 column text r5 column text");
}

TEST_F(CP2WConvertorTest, BeginDocReplacesTheOldFileAndAMissingFolderWritesNothing) {
  QUILLON_NEEDS_HOST_READERS();
  std::ofstream(m_dir / "report.docx") << "an old, unrelated file";
  PageFixture f;
  f.textLine(72, 100, 300, 112, u"new");
  EXPECT_FALSE(convert({&f}).empty());
  EXPECT_TRUE(ReadWithPythonDocx(docxPath()).ok);

  CP2WConvertor conv;
  ConvertItem item;
  const std::u16string pdf = u"/x/report.pdf";
  std::copy(pdf.begin(), pdf.end(), item.path);
  char16_t folder[kMaxPath] = {};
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
#ifdef _WIN32
  GTEST_SKIP() << "the crash runs in a forked child";
#else
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    PageFixture f;
    f.textLine(72, 100, 300, 112, u"converted before the crash");
    CP2WConvertor conv;
    ConvertItem item;
    const std::u16string pdf = u"/x/report.pdf";
    std::copy(pdf.begin(), pdf.end(), item.path);
    char16_t folder[kMaxPath] = {};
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
#endif
}

// Paragraphs whose letters are mostly Hebrew or Arabic are laid out right to left: w:bidi, their
// indents measured from the right, a line that ends short towards the left ends its paragraph.
// A word processor then sets them against the right margin.
TEST_F(CP2WConvertorTest, RightToLeftParagraphsAreBidiWithIndentsFromTheRight) {
  QUILLON_NEEDS_HOST_READERS();
  PageFixture f;                                    // 595.3 wide: right margin of the text at 523.3
  f.textLine(300, 100, 523.3f, 112, u"שלום עולם");  // indent 0
  f.textLine(300, 140, 493.3f, 152, u"مرحبا بالعالم");             // indent 30
  f.textLine(72, 180, 465.3f, 192, u"פסקה ארוכה שהשורה הראשונה");  // first line 58 in
  f.textLine(72, 193, 523.3f, 205, u"שלה מוזחת מימין");
  f.textLine(400, 240, 523.3f, 252, u"שורה קצרה");  // ends far from the left
  f.textLine(72, 253, 523.3f, 265, u"ושורה מלאה");
  f.textLine(82, 300, 400, 312, u"Mostly Latin, one word שלום");  // 10 right of the margin
  const std::string xml = convert({&f});
  const auto paras = Paragraphs(xml);
  ASSERT_EQ(paras.size(), 6u);
  const bool bidi[] = {true, true, true, true, true, false};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(CountOf(paras[i], "<w:pPr><w:bidi/>"), bidi[i] ? 1u : 0u) << i;
  }
  EXPECT_EQ(CountOf(paras[0], "<w:ind"), 0u);
  EXPECT_EQ(AttributeValues(paras[1], "w:ind", "w:left"), std::vector<std::string>{"600"});
  EXPECT_EQ(AttributeValues(paras[2], "w:ind", "w:firstLine"), std::vector<std::string>{"1160"});
  EXPECT_EQ(CountOf(xml, "<w:br/>"), 0u);
  EXPECT_EQ(AttributeValues(paras[5], "w:ind", "w:left"), std::vector<std::string>{"200"});
  EXPECT_EQ(AttributeValues(xml, "w:jc", "w:val"),
            (std::vector<std::string>{"left", "left", "both", "left", "left", "left"}));

  // LibreOffice sets the lines where the indents say: the second paragraph ends 30 pt left of the
  // first, against the right margin (595.3 - 36); the Latin one starts at the left margin plus 10.
  const fs::path out = m_dir / "lo";
  ASSERT_EQ(
      RunProcess({"timeout", "300", "soffice",
                  "-env:UserInstallation=file://" + (m_dir / "lo-profile").string(), "--headless",
                  "--norestore", "--convert-to", "pdf", "--outdir", out.string(), docxPath()}),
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
  EXPECT_NEAR(lines[1].xMax, 595.3 - 36 - 30, 2.0);
  EXPECT_NEAR(lines.back().xMin, 36 + 10, 2.0);
}

TEST_F(CP2WConvertorTest, FactoryMakesTheWordConvertorForTypeZero) {
  const std::unique_ptr<CConvertor> c = CreateConvertor(kOutputDocx);
  EXPECT_NE(dynamic_cast<CP2WConvertor*>(c.get()), nullptr);
}

}  // namespace
