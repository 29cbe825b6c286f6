// Scanned pages through quillon-cli: the two-page scanned letter (testdata/fixtures, made by the
// script beside it) comes back as the letter's words in text and in Word (read by python-docx),
// in a face a word processor has, without the page pictures; with --ocr off it stays pictures;
// a Russian scan read with English models is dropped, named in the report, and keeps its
// pictures. The engine module is loaded (as the dynamic linker reports) only by a file with a
// scan; a copy of the program without it, or with a broken one, keeps the scans as pictures and
// names them. Under Wine the Windows program runs the same cases, apart from the readings by
// python-docx (a program of the Linux host) and the dynamic linker's account (Linux's own).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "scriba/tests/DocxTestSupport.h"

namespace fs = std::filesystem;
using namespace docx_test;

namespace {

const std::string kCli = std::string(QUILLON_BIN_DIR) + "/quillon-cli";
const fs::path kFixtures = fs::path(QUILLON_SOURCE_DIR) / "testdata" / "fixtures";
const fs::path kLetter = kFixtures / "scanned-letter.pdf";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The UTF-16LE text file as UTF-8, for the ASCII letter: every code unit below 0x80 kept.
std::string asciiOfUtf16(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const unsigned unit = static_cast<unsigned char>(bytes[i]) |
                          static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += unit < 0x80 ? static_cast<char>(unit) : '?';
  }
  return out;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// 2 * longest common subsequence / total: the word similarity of the benchmark.
double similarity(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.empty() && b.empty()) return 1;
  std::vector<int> prev(b.size() + 1, 0), cur(b.size() + 1, 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      cur[j] = a[i - 1] == b[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], cur[j - 1]);
    }
    std::swap(prev, cur);
  }
  return 2.0 * prev[b.size()] / static_cast<double>(a.size() + b.size());
}

class OcrCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ocr-cli-XXXXXX";
    // Absolute with its drive on Windows, where a path from "/" is the current drive's.
    m_dir = fs::absolute(mkdtemp(tmpl));
    setenv("XDG_DATA_HOME", (m_dir / "data").string().c_str(), 1);
    m_letter = words(readFile(kFixtures / "scanned-letter.txt"));
  }
  void TearDown() override { fs::remove_all(m_dir); }

  int convert(const std::string& type, const fs::path& pdf, std::vector<std::string> extra = {}) {
    std::vector<std::string> argv{m_cli, "-q", "-t", type, "-o", (m_dir / "out").string()};
    argv.insert(argv.end(), {"--report", (m_dir / "report.json").string()});
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(fs::absolute(pdf).string());
    return RunProcess(argv);
  }

  std::string m_cli = kCli;  // the program convert() runs
  fs::path m_dir;
  std::vector<std::string> m_letter;
};

TEST_F(OcrCliTest, ScannedLetterBecomesItsTextAndTheReportSaysSo) {
  ASSERT_EQ(convert("txt", kLetter), 0);
  const std::string text = asciiOfUtf16(readFile(m_dir / "out" / "scanned-letter.txt"));
  EXPECT_GE(similarity(m_letter, words(text)), 0.95) << text;
  // The second page's text follows the first page's separator.
  const std::size_t separator = text.find("\r\n\r\n\r\n");
  ASSERT_NE(separator, std::string::npos);
  EXPECT_NE(text.find("Dear Ms Whitfield", 0), std::string::npos);
  EXPECT_GT(text.find("Margaret Ellison"), separator);

  const std::string report = readFile(m_dir / "report.json");
  const std::regex page(
      R"x(\{"page": (\d), "result": "recognised", "confidence": (\d+\.\d), "words": (\d+)\})x");
  std::vector<int> pages;
  for (std::sregex_iterator it(report.begin(), report.end(), page), end; it != end; ++it) {
    pages.push_back(std::stoi((*it)[1]));
    EXPECT_GT(std::stod((*it)[2]), 80) << report;
    EXPECT_GT(std::stoi((*it)[3]), 50) << report;
  }
  EXPECT_EQ(pages, (std::vector<int>{1, 2})) << report;

  // A locale that names no language leaves the models to each page's script: the same letter.
  setenv("LC_ALL", "C", 1);
  const int status = convert("txt", kLetter);
  unsetenv("LC_ALL");
  ASSERT_EQ(status, 0);
  EXPECT_EQ(asciiOfUtf16(readFile(m_dir / "out" / "scanned-letter.txt")), text);
}

TEST_F(OcrCliTest, ScannedLetterBecomesEditableWordText) {
  QUILLON_NEEDS_HOST_READERS();
  ASSERT_EQ(convert("docx", kLetter), 0);
  const std::string docx = (m_dir / "out" / "scanned-letter.docx").string();
  const DocxReading r = ReadWithPythonDocx(docx);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.pictures, 0);  // the page pictures are not kept beside their text
  std::string all;
  for (const std::string& p : r.paragraphs) all += p + "\n";
  EXPECT_GE(similarity(m_letter, words(all)), 0.95) << all;
  // The heading and the salutation are paragraphs of their own.
  EXPECT_NE(std::find(r.paragraphs.begin(), r.paragraphs.end(), "Harbour Street Lending Library"),
            r.paragraphs.end());
  const auto xml = ReadZipEntry(docx, "word/document.xml");
  ASSERT_TRUE(xml.has_value());
  EXPECT_NE(xml->find("Times New Roman"), std::string::npos);
  // Body text typed at 12 pt comes back at 10.5 to 13 pt (half points 21..26); the 18 pt heading
  // larger than every body run.
  int body = 0, larger = 0;
  const std::regex size(R"x(<w:sz w:val="(\d+)"/>)x");
  for (std::sregex_iterator it(xml->begin(), xml->end(), size), end; it != end; ++it) {
    const int half = std::stoi((*it)[1]);
    if (half >= 21 && half <= 26) ++body;
    if (half >= 32) ++larger;
  }
  EXPECT_GT(body, 5);
  EXPECT_GE(larger, 1);
}

TEST_F(OcrCliTest, OffKeepsThePagesAsTheyAre) {
  ASSERT_EQ(convert("txt", kLetter, {"--ocr", "off"}), 0);
  // The byte-order mark and two page separators: no text.
  EXPECT_EQ(readFile(m_dir / "out" / "scanned-letter.txt").size(), 2u + 2 * 12);
  EXPECT_EQ(readFile(m_dir / "report.json").find("\"ocr_pages\": []") != std::string::npos, true);
#if QUILLON_HOST_READERS
  ASSERT_EQ(convert("docx", kLetter, {"--ocr", "off"}), 0);
  const DocxReading r = ReadWithPythonDocx((m_dir / "out" / "scanned-letter.docx").string());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.pictures, 2);
#endif
}

TEST_F(OcrCliTest, UncertainReadingIsDroppedAndNamed) {
  // A scanned Russian table read with the English models: garbage with low confidence.
  const fs::path russian = fs::path(QUILLON_CORPUS_DIR) / "issue7229.pdf";
  ASSERT_EQ(convert("docx", russian, {"--ocr-lang", "eng", "--pages", "1"}), 0);
  const std::string report = readFile(m_dir / "report.json");
  EXPECT_NE(report.find(R"({"page": 1, "result": "dropped")"), std::string::npos) << report;
#if QUILLON_HOST_READERS
  const DocxReading r = ReadWithPythonDocx((m_dir / "out" / "issue7229.docx").string());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.pictures, 1);
#endif
}

// The dynamic linker's account of the run (LD_DEBUG=files), the main process's and the
// conversion processes' forked from it together: whether it mapped the module and Tesseract.
TEST_F(OcrCliTest, OnlyAFileWithAScanLoadsTheEngine) {
#ifdef _WIN32
  GTEST_SKIP() << "reads the account of Linux's dynamic linker (LD_DEBUG)";
#endif
  const struct {
    fs::path pdf;
    std::string type;
    bool loads;
  } cases[] = {{fs::path(QUILLON_CORPUS_DIR) / "standard_fonts.pdf", "txt", false},
               {fs::path(QUILLON_CORPUS_DIR) / "tracemonkey.pdf", "docx", false},
               {kLetter, "txt", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pdf.filename().string() + " to " + c.type);
    const fs::path log = m_dir / "ld";
    fs::remove_all(log);
    fs::create_directories(log);
    setenv("LD_DEBUG", "files", 1);
    setenv("LD_DEBUG_OUTPUT", (log / "run").string().c_str(), 1);
    const int status = convert(c.type, c.pdf);
    unsetenv("LD_DEBUG");
    unsetenv("LD_DEBUG_OUTPUT");
    ASSERT_EQ(status, 0);
    std::string account;
    for (const fs::directory_entry& e : fs::directory_iterator(log)) account += readFile(e.path());
    // libfolium.so is loaded by every run: the account is there.
    ASSERT_NE(account.find("file=libfolium.so"), std::string::npos);
    EXPECT_EQ(account.find("liblector.so [0];  generating link map") != std::string::npos, c.loads);
    EXPECT_EQ(account.find("file=libtesseract.so.5") != std::string::npos, c.loads);
    EXPECT_EQ(account.find("file=libgomp.so.1") != std::string::npos, c.loads);
  }
}

// The program copied into a folder of its own beside links to its libraries, without the engine
// module or with a file of that name that is not a library: the letter is still converted (its
// models are installed, so the up-front check passes), its pages stay pictures, and the report
// names them as not read. Windows gets copies: its loader takes the libraries from the program's
// own folder, and the models from the folder beside them.
TEST_F(OcrCliTest, WithoutALoadableModuleScansStayPicturesAndAreNamed) {
#ifdef _WIN32
  const std::string program = "quillon-cli.exe", module = "lector.dll";
#else
  const std::string program = "quillon-cli", module = "liblector.so";
#endif
  const fs::path bin = fs::path(QUILLON_BIN_DIR);
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present ? "a broken module" : "no module");
    const fs::path copy = m_dir / (present ? "broken" : "missing");
    fs::create_directories(copy);
    for (const fs::directory_entry& e : fs::directory_iterator(bin)) {
      const std::string name = e.path().filename().string();
      if (name == module) continue;
#ifdef _WIN32
      fs::copy(e.path(), copy / name, fs::copy_options::recursive);
#else
      if (name == program) {
        fs::copy_file(e.path(), copy / name);
      } else {
        fs::create_symlink(e.path(), copy / name);
      }
#endif
    }
    if (present) std::ofstream(copy / module) << "not a library\n";
    m_cli = (copy / program).string();
    ASSERT_EQ(convert("txt", kLetter), 0);
    // The byte-order mark and two page separators: no text.
    EXPECT_EQ(readFile(m_dir / "out" / "scanned-letter.txt").size(), 2u + 2 * 12);
    const std::string report = readFile(m_dir / "report.json");
    EXPECT_NE(report.find(R"({"page": 1, "result": "failed")"), std::string::npos) << report;
    EXPECT_NE(report.find(R"({"page": 2, "result": "failed")"), std::string::npos) << report;
  }
}

TEST_F(OcrCliTest, BadOcrOptionsAreUsageErrors) {
  for (const std::vector<std::string>& extra :
       std::vector<std::vector<std::string>>{{"--ocr", "maybe"},
                                             {"--ocr-lang", "eng+"},
                                             {"--ocr-lang", "../eng"},
                                             {"--ocr-lang", "klingon"}}) {
    EXPECT_EQ(convert("txt", kLetter, extra), 2) << extra[1];
  }
  EXPECT_FALSE(fs::exists(m_dir / "out" / "scanned-letter.txt"));
}

}  // namespace
