// The paragraph structure of the Word output of the corpus's single-column files, held page by
// page: each paragraph's spacing, indent and alignment and its text with line breaks and
// pictures (run fonts and sizes left out). Reading pages in columns must not disturb a page that
// has none. A change that alters a page on purpose rewrites the expectation in the same commit
// and says why:
//   QUILLON_WRITE_PARAGRAPH_GOLDEN=1 build/tests/paragraph_structure_test
// Pages set in two columns are held as read column by column, each a Word section in columns
// whose break is an empty paragraph where the layout changes: freeculture.pdf's index (pages
// 339-351), GeoTopo-komprimiert.pdf's list of symbols (112) and index (115).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/md5.h"
#include "quillon/convert/tests/CorpusToDocx.h"
#include "scriba/tests/DocxTestSupport.h"

namespace fs = std::filesystem;
using namespace docx_test;

namespace {

// Every file of the corpus that converts, but the two-column papers; the encrypted files need a
// password and issue9418.pdf has no pages.
const char* const kFiles[] = {
    "ArabicCIDTrueType",
    "GeoTopo-komprimiert",
    "PDFBOX-3148-2-fuzzed",
    "S2",
    "TAMReview",
    "bug1978317",
    "bug886717",
    "bug900822",
    "cmykjpeg",
    "freeculture",
    "hello_world_rotated",
    "images",
    "issue12823",
    "issue12963",
    "issue14847",
    "issue16063",
    "issue16538",
    "issue19360",
    "issue5481",
    "issue5747",
    "issue7229",
    "issue840",
    "libreoffice-form",
    "pdkids",
    "pr20043",
    "prefilled_f1040",
    "scan-bad",
    "standard_fonts",
    "xfa_filled_imm1344e",
};

const std::string kGolden = std::string(QUILLON_SOURCE_DIR) +
                            "/quillon/convert/tests/fixtures/single_column_paragraphs.tsv";

std::string elements(const std::string& xml, const std::string& name) {
  std::string out;
  const std::string open = "<" + name + " ";
  for (std::size_t p = xml.find(open); p != std::string::npos; p = xml.find(open, p + 1)) {
    out += xml.substr(p, xml.find("/>", p) + 2 - p);
  }
  return out;
}

// One paragraph as "<bidi><spacing><ind><jc>|text", line breaks as "\n", pictures as "[picture]".
std::string paragraphStructure(const std::string& p) {
  const std::size_t pprEnd = p.find("</w:pPr>");
  const std::string ppr = pprEnd == std::string::npos ? "" : p.substr(0, pprEnd);
  std::string out = std::string(ppr.find("<w:bidi/>") != std::string::npos ? "<w:bidi/>" : "") +
                    elements(ppr, "w:spacing") + elements(ppr, "w:ind") + elements(ppr, "w:jc") +
                    "|";
  for (std::size_t i = pprEnd == std::string::npos ? 0 : pprEnd; i < p.size();) {
    if (p.compare(i, 5, "<w:t>") == 0 || p.compare(i, 5, "<w:t ") == 0) {
      const std::size_t start = p.find('>', i) + 1;
      const std::size_t end = p.find("</w:t>", start);
      out += p.substr(start, end - start);
      i = end + 6;
    } else if (p.compare(i, 7, "<w:br/>") == 0) {
      out += '\n';
      i += 7;
    } else if (p.compare(i, 11, "<w:drawing>") == 0) {
      out += "[picture]";
      i = p.find("</w:drawing>", i) + 12;
    } else {
      ++i;
    }
  }
  return out;
}

struct PageStructure {
  int paragraphs = 0;
  std::string text;  // one paragraphStructure per line
};

std::vector<PageStructure> pagesOf(const std::string& xml) {
  std::vector<PageStructure> pages(1);
  for (std::size_t p = xml.find("<w:p>"); p != std::string::npos; p = xml.find("<w:p>", p + 1)) {
    const std::string para = xml.substr(p, xml.find("</w:p>", p) - p);
    if (para.find("<w:br w:type=\"page\"/>") != std::string::npos) {
      pages.emplace_back();
      continue;
    }
    ++pages.back().paragraphs;
    pages.back().text += paragraphStructure(para) + "\n";
  }
  return pages;
}

std::string md5Of(const std::string& text) {
  MD5_CTX md5;
  md5.MD5Update(text.data(), text.size());
  std::uint8_t digest[16];
  md5.MD5Final(digest);
  return Md5Hex(digest);
}

TEST(ParagraphStructure, SingleColumnPagesOfTheCorpusKeepTheirParagraphs) {
  QUILLON_NEEDS_HOST_READERS();
  char tmpl[] = "/tmp/paragraph-structure-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  ASSERT_EQ(
      ConvertCorpusToDocx(dir, std::vector<std::string>(std::begin(kFiles), std::end(kFiles)), 2),
      0);

  // "file\tpage" -> "paragraphs\tmd5"
  std::map<std::string, std::string> now;
  std::map<std::string, std::string> nowText;
  std::ostringstream golden;
  for (const char* f : kFiles) {
    const std::string xml =
        ReadZipEntry((dir / "out" / (std::string(f) + ".docx")).string(), "word/document.xml")
            .value_or("");
    ASSERT_FALSE(xml.empty()) << f;
    const std::vector<PageStructure> pages = pagesOf(xml);
    for (std::size_t k = 0; k < pages.size(); ++k) {
      const std::string key = std::string(f) + "\t" + std::to_string(k + 1);
      now[key] = std::to_string(pages[k].paragraphs) + "\t" + md5Of(pages[k].text);
      nowText[key] = pages[k].text;
      golden << key << "\t" << now[key] << "\n";
    }
  }
  fs::remove_all(dir);

  if (std::getenv("QUILLON_WRITE_PARAGRAPH_GOLDEN") != nullptr) {
    std::ofstream(kGolden, std::ios::trunc) << golden.str();
    GTEST_SKIP() << "expectation rewritten: " << kGolden;
  }
  std::ifstream in(kGolden);
  ASSERT_TRUE(in) << kGolden;
  std::map<std::string, std::string> held;
  for (std::string line; std::getline(in, line);) {
    const std::size_t second = line.find('\t', line.find('\t') + 1);
    held[line.substr(0, second)] = line.substr(second + 1);
  }
  EXPECT_EQ(held.size(), now.size()) << "pages held and pages made differ in number";
  int reported = 0;
  for (const auto& [key, value] : held) {
    const auto it = now.find(key);
    const std::string made = it == now.end() ? "missing" : it->second;
    if (made == value) continue;
    ADD_FAILURE() << key << ": held " << value << ", now " << made;
    // The first few changed pages in full, to see what moved.
    if (it != now.end() && ++reported <= 3)
      std::cerr << key << " now:\n" << nowText[key].substr(0, 3000);
  }
}

}  // namespace
