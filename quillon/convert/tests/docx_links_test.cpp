// What a Word document keeps of a PDF beyond its text, end to end through quillon-cli: link
// targets, bookmarks at the outline's entries and the links' targets, the running head and page
// number in the header and footer (not in the body), text colour. Read back by python-docx
// (scriba/tests/read_docx_links.py) and opened by LibreOffice.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "scriba/tests/DocxTestSupport.h"

namespace fs = std::filesystem;
using namespace docx_test;

namespace {

class DocxLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/docx-links-XXXXXX";
    m_dir = mkdtemp(tmpl);
    setenv("XDG_DATA_HOME", (m_dir / "data").string().c_str(), 1);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  // Converts `pdf` and returns the document's path (empty when quillon-cli failed).
  std::string convert(const fs::path& pdf) {
    const std::vector<std::string> argv = {std::string(QUILLON_BIN_DIR) + "/quillon-cli",
                                           "-q",
                                           "-t",
                                           "docx",
                                           "-o",
                                           (m_dir / "out").string(),
                                           pdf.string()};
    if (RunProcess(argv) != 0) return {};
    return (m_dir / "out" / pdf.filename().replace_extension(".docx")).string();
  }
  static std::string readLinks(const std::string& docx) {
    std::string out;
    const std::string script = std::string(QUILLON_SOURCE_DIR) + "/scriba/tests/read_docx_links.py";
    if (RunProcess({"timeout", "300", "/usr/bin/python3", script, docx}, &out) != 0) return {};
    return out;
  }
  fs::path m_dir;
};

const fs::path kFixtures = fs::path(QUILLON_CORPUS_DIR).parent_path() / "fixtures";

TEST_F(DocxLinks, LinksBookmarksHeaderAndFooterOfALibreOfficeGuide) {
  QUILLON_NEEDS_HOST_READERS();
  const std::string docx = convert(kFixtures / "linked-guide.pdf");
  ASSERT_FALSE(docx.empty());
  const std::string read = readLinks(docx);
  ASSERT_FALSE(read.empty());
  // Both web links and the link to the heading "Details", over exactly their words.
  EXPECT_NE(read.find(R"({"text": "the project site", "url": "https://example.org/guide"})"),
            std::string::npos)
      << read;
  EXPECT_NE(read.find(R"({"text": "the download page", "url": "https://example.com/download"})"),
            std::string::npos)
      << read;
  EXPECT_NE(read.find(R"({"text": "the section on details", "anchor": "Details"})"),
            std::string::npos)
      << read;
  // The outline's four entries are bookmarks; the link's target is the entry it shares a place
  // with.
  EXPECT_NE(read.find(R"("bookmarks": ["Introduction", "Background", "Earlier_work", "Details"])"),
            std::string::npos)
      << read;
  EXPECT_NE(read.find(R"("header": ["Quillon Field Guide"])"), std::string::npos) << read;
  EXPECT_NE(read.find(R"("footer": ["Page 1"])"), std::string::npos) << read;
  EXPECT_NE(read.find(R"("fields": ["PAGE"])"), std::string::npos) << read;
  EXPECT_NE(read.find(R"(["red warning", "C00000"])"), std::string::npos) << read;
  // The yellow box behind two words shades exactly those words.
  EXPECT_NE(read.find(R"("shaded": [["marked phrase", "FFFF00"]])"), std::string::npos) << read;

  // The bookmark stands at the heading it names, and neither the running head nor a page number
  // is left in the body.
  const DocxReading r = ReadWithPythonDocx(docx);
  ASSERT_TRUE(r.ok);
  for (const std::string& p : r.paragraphs) {
    EXPECT_EQ(p.find("Quillon Field Guide"), std::string::npos) << p;
    EXPECT_NE(p.rfind("Page ", 0), 0u) << p;
  }
  const std::string xml = ReadZipEntry(docx, "word/document.xml").value_or("");
  const std::size_t mark = xml.find("w:name=\"Details\"");
  ASSERT_NE(mark, std::string::npos);
  EXPECT_LT(xml.find("Details</w:t>", mark), xml.find("<w:p>", mark));
  EXPECT_EQ(LibreOfficePageCount(docx, m_dir), 6);
}

TEST_F(DocxLinks, InternalLinksOfALectureNotesFileLeadToBookmarksThatExist) {
  QUILLON_NEEDS_HOST_READERS();  // quillon-cli runs through RunProcess
  const std::string docx = convert(fs::path(QUILLON_CORPUS_DIR) / "GeoTopo-komprimiert.pdf");
  ASSERT_FALSE(docx.empty());
  const std::string xml = ReadZipEntry(docx, "word/document.xml").value_or("");
  const std::vector<std::string> anchors = AttributeValues(xml, "w:hyperlink", "w:anchor");
  const std::vector<std::string> names = AttributeValues(xml, "w:bookmarkStart", "w:name");
  // 480 links inside the file, to the contents, sections, theorems and the index.
  EXPECT_GE(anchors.size(), 450u);
  std::size_t resolved = 0;
  for (const std::string& a : anchors) {
    resolved += std::find(names.begin(), names.end(), a) != names.end() ? 1 : 0;
  }
  EXPECT_EQ(resolved, anchors.size());
  const std::string rels = ReadZipEntry(docx, "word/_rels/document.xml.rels").value_or("");
  EXPECT_GE(CountOf(rels, "TargetMode=\"External\""), 5u);
}

}  // namespace
