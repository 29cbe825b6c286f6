// A document of known structure made with python-docx, printed to PDF by LibreOffice and converted
// back through quillon-cli: python-docx reads the result's heading styles, its list items through
// the numbering part, its reflowed paragraphs and its code lines kept as they stood.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scriba/tests/DocxTestSupport.h"

namespace fs = std::filesystem;
using namespace docx_test;

namespace {

const std::string kCli = std::string(QUILLON_BIN_DIR) + "/quillon-cli";

const char kMakeSource[] = R"(
import sys
import docx
from docx.shared import Pt
d = docx.Document()
d.add_heading('Operating the Kilns', 1)
d.add_paragraph('This guide is for members who have completed the induction and wish to load and '
                'fire the electric kilns on their own. It describes the two kilns, the controller '
                'that both of them use, and the checks that must be made before every firing.')
d.add_heading('Before You Fire', 2)
d.add_paragraph('Check the following before loading the kiln, and write the result in the log:')
for t in ['The shelves are clean and coated with kiln wash, with no flakes or glaze drips on their '
          'top faces, and none of them is cracked.',
          'The elements sit in their grooves.', 'The vent is clear.']:
    d.add_paragraph(t, style='List Bullet')
for t in ['Book the kiln on the sheet.', 'Load the shelves from the bottom up.',
          'Start the program and note the time.']:
    d.add_paragraph(t, style='List Number')
d.add_heading('The Controller Program', 2)
code = d.add_paragraph()
for i, line in enumerate(['program 3 {', '    ramp 100 to 600', '    hold 10', '}']):
    run = code.add_run(line)
    run.font.name = 'Liberation Mono'
    run.font.size = Pt(10)
    if i < 3:
        run.add_break()
d.add_paragraph('Members may store their own programs as 7 to 9. Write your name and the date on '
                'the list beside the kiln when you do, so that others know whose program it is.')
d.save(sys.argv[1])
)";

class StructureCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/structure-cli-XXXXXX";
    m_dir = mkdtemp(tmpl);
    setenv("XDG_DATA_HOME", (m_dir / "data").string().c_str(), 1);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
};

TEST_F(StructureCliTest, HeadingsListsParagraphsAndCodeComeBackAsADocument) {
  QUILLON_NEEDS_HOST_READERS();
  const fs::path source = m_dir / "guide.docx";
  ASSERT_EQ(RunProcess({"/usr/bin/python3", "-c", kMakeSource, source.string()}), 0);
  ASSERT_EQ(RunProcess({"timeout", "300", "soffice",
                        "-env:UserInstallation=file://" + (m_dir / "lo-profile").string(),
                        "--headless", "--norestore", "--convert-to", "pdf", "--outdir",
                        (m_dir / "pdf").string(), source.string()}),
            0);
  ASSERT_EQ(RunProcess({kCli, "-q", "-t", "docx", "-o", (m_dir / "out").string(),
                        (m_dir / "pdf" / "guide.pdf").string()}),
            0);
  const DocxReading r = ReadStructureWithPythonDocx((m_dir / "out" / "guide.docx").string());
  ASSERT_TRUE(r.ok);
  const std::vector<std::string> paragraphs{
      "Operating the Kilns",
      "This guide is for members who have completed the induction and wish to load and fire the "
      "electric kilns on their own. It describes the two kilns, the controller that both of them "
      "use, and the checks that must be made before every firing.",
      "Before You Fire",
      "Check the following before loading the kiln, and write the result in the log:",
      "The shelves are clean and coated with kiln wash, with no flakes or glaze drips on their top "
      "faces, and none of them is cracked.",
      "The elements sit in their grooves.",
      "The vent is clear.",
      "Book the kiln on the sheet.",
      "Load the shelves from the bottom up.",
      "Start the program and note the time.",
      "The Controller Program",
      "program 3 {\n    ramp 100 to 600\n    hold 10\n}",
      "Members may store their own programs as 7 to 9. Write your name and the date on the list "
      "beside the kiln when you do, so that others know whose program it is."};
  EXPECT_EQ(r.paragraphs, paragraphs);
  const std::vector<std::string> styles{"Heading 1", "Normal", "Heading 2", "Normal", "Normal",
                                        "Normal",    "Normal", "Normal",    "Normal", "Normal",
                                        "Heading 2", "Normal", "Normal"};
  EXPECT_EQ(r.styles, styles);
  const std::vector<std::string> lists{
      "",          "",          "",          "", "bullet/0", "bullet/0", "bullet/0",
      "decimal/0", "decimal/0", "decimal/0", "", "",         ""};
  EXPECT_EQ(r.lists, lists);
}

}  // namespace
