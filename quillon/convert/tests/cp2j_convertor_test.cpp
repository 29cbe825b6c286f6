// The JPEG page convertor end to end: files named per page, written whole, decoded again with
// libjpeg. Pages come from small PDFs written here and from the corpus, through folium; corpus
// pages are compared with MuPDF's own render by mutool.
#include <gtest/gtest.h>

#ifdef _WIN32
#define NOGDI  // its AbortDoc would clash with folium's
#include <windows.h>
// windows.h first.
#include <psapi.h>
#else
#include <sys/resource.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/paths.h"
#include "folium/folium.h"
#include "platform/utf.h"
#include "quillon/convert/CP2JConvertor.h"
#include "quillon/convert/ConvertJob.h"
#include "quillon/convert/tests/jpeg_test_util.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

// A PDF whose pages have the given media boxes (points), each drawn by `content` (a filled
// square by default), written with a correct cross-reference table.
void writePdf(const fs::path& path, const std::vector<std::pair<int, int>>& boxes,
              const std::string& content = "0.2 0.4 0.8 rg 36 36 200 200 re f") {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  auto object = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  const int n = static_cast<int>(boxes.size());
  object("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < n; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
  for (int i = 0; i < n; ++i) {
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(boxes[i].first) + " " +
           std::to_string(boxes[i].second) + "] /Contents " + std::to_string(4 + 2 * i) +
           " 0 R >>");
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
           "\nendstream");
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  char entry[32];
  for (std::size_t off : offsets) {
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  std::ofstream(path, std::ios::binary) << pdf;
}

// A PDF of `count` pages of 72 x 48 points (150 x 100 pixels at 150 dpi), each one colour.
void writeColourPdf(const fs::path& path, int count, Rgb colour) {
  char fill[96];
  std::snprintf(fill, sizeof fill, "%.4f %.4f %.4f rg 0 0 72 48 re f", colour.r / 255.0,
                colour.g / 255.0, colour.b / 255.0);
  writePdf(path, std::vector<std::pair<int, int>>(static_cast<std::size_t>(count), {72, 48}), fill);
}

struct FoliumDoc {
  vel_IPdfDoc* doc = nullptr;
  explicit FoliumDoc(const fs::path& p) { LoadDoc(platform::ToUtf16(p.string()).c_str(), &doc); }
  ~FoliumDoc() { FreeDoc(doc); }
};

std::string u8(const std::u16string& s) { return platform::ToUtf8(s); }

class JpegConvertorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = fs::temp_directory_path() / (std::string("quillon-jpg-") + std::to_string(::getpid()) +
                                         "-" + info->test_suite_name() + "-" + info->name());
    m_sources = m_dir.string() + "-sources";
    fs::remove_all(m_dir);
    fs::remove_all(m_sources);
    fs::create_directories(m_dir);
    fs::create_directories(m_sources);
  }
  void TearDown() override {
    fs::remove_all(m_dir);
    fs::remove_all(m_sources);
  }

  // Runs BeginDoc for `pdfName` (the folder given without a trailing slash), the listed page
  // indexes (with the loaded page records when `withPages`), then EndDoc.
  void convert(vel_IPdfDoc* doc, const std::u16string& pdfName, const std::vector<int>& indexes,
               bool withPages = false) {
    CP2JConvertor c;
    ConvertItem item;
    const std::u16string path = u"/somewhere/in/" + pdfName;
    std::copy(path.begin(), path.end(), item.path);
    char16_t folder[kMaxPath] = {};
    const std::u16string dir = platform::ToUtf16(m_dir.string());
    std::copy(dir.begin(), dir.end(), folder);
    ASSERT_EQ(c.BeginDoc(doc, &item, folder), doc ? 1 : 0);
    for (int i : indexes) {
      stPdfPage* page = nullptr;
      if (withPages) {
        ASSERT_NE(doc->LoadPage(i + 1, &page), 0);
      }
      EXPECT_EQ(c.ConvertPage(i, page, 0), 0);
      if (page != nullptr) doc->ReleasePage(page);
    }
    c.EndDoc();
  }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(m_dir)) {
      out.push_back(platform::ToUtf8(e.path().filename().u16string()));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // Writes a document of `count` one-colour pages beside the output folder and opens it, so that
  // the output folder's names are the pages written alone.
  std::unique_ptr<FoliumDoc> colourDoc(int count, Rgb colour) {
    const fs::path path = m_sources / "source.pdf";
    writeColourPdf(path, count, colour);
    return std::make_unique<FoliumDoc>(path);
  }

  jpegtest::Image decode(const std::string& name) const {
    // Through UTF-16: a narrow path is the ANSI code page on Windows.
    return jpegtest::decodeJpeg(jpegtest::readFile(m_dir / fs::path(platform::ToUtf16(name))));
  }

  fs::path m_dir;
  fs::path m_sources;  // the PDFs the tests open, apart from what is written
};

std::vector<std::string> pageNames(const std::string& base, int first, int last) {
  std::vector<std::string> out;
  char buf[32];
  for (int i = first; i <= last; ++i) {
    std::snprintf(buf, sizeof buf, "_页面_%04d.jpg", i);
    out.push_back(base + buf);
  }
  return out;
}

// Colour at (x, y) of a decoded image.
Rgb at(const jpegtest::Image& img, int x, int y) {
  const std::uint8_t* p = &img.rgb[(static_cast<std::size_t>(y) * img.width + x) * 3];
  return {p[0], p[1], p[2]};
}

void expectNear(Rgb got, Rgb want, int tolerance = 3) {
  EXPECT_NEAR(got.r, want.r, tolerance);
  EXPECT_NEAR(got.g, want.g, tolerance);
  EXPECT_NEAR(got.b, want.b, tolerance);
}

// ---------------------------------------------------------------------------------------------

TEST(JpegConvertorNames, PageNumbersHaveAtLeastFourDigits) {
  const struct {
    int number;
    const char16_t* name;
  } cases[] = {
      {1, u"/out/报告_页面_0001.jpg"},        {12, u"/out/报告_页面_0012.jpg"},
      {9999, u"/out/报告_页面_9999.jpg"},     {10000, u"/out/报告_页面_10000.jpg"},
      {123456, u"/out/报告_页面_123456.jpg"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(u8(CP2JConvertor::PageFileName(u"/out/报告", c.number)), u8(c.name));
  }
}

TEST_F(JpegConvertorTest, TwelvePagesGiveTwelveNumberedFilesAndPage10000FiveDigits) {
  const auto doc = colourDoc(12, {10, 200, 30});
  ASSERT_NE(doc->doc, nullptr);
  convert(doc->doc, u"report.PDF", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  EXPECT_EQ(names(), pageNames("report", 1, 12));
  for (const std::string& n : names()) {
    const jpegtest::Image img = decode(n);
    ASSERT_TRUE(img.ok) << n << ": " << img.error;
    EXPECT_EQ(img.width, 150);
    EXPECT_EQ(img.height, 100);
    expectNear(at(img, 75, 50), {10, 200, 30});
  }

  fs::remove_all(m_dir);
  fs::create_directories(m_dir);
  const auto big = colourDoc(10000, {0, 0, 0});
  ASSERT_NE(big->doc, nullptr);
  convert(big->doc, u"big.pdf", {9998, 9999});
  EXPECT_EQ(names(), (std::vector<std::string>{"big_页面_10000.jpg", "big_页面_9999.jpg"}));
}

TEST_F(JpegConvertorTest, StoppedJobKeepsThePagesDone) {
  const auto doc = colourDoc(8, {50, 60, 70});
  ASSERT_NE(doc->doc, nullptr);
  // The job stops after three pages: it calls EndDoc without handing over the rest.
  convert(doc->doc, u"book.pdf", {0, 1, 2});
  EXPECT_EQ(names(), pageNames("book", 1, 3));
  for (const std::string& n : names()) EXPECT_TRUE(decode(n).ok) << n;
}

TEST_F(JpegConvertorTest, AgainReplacesSameNumbersAndKeepsHigherOnes) {
  const auto longer = colourDoc(5, {250, 0, 0});
  ASSERT_NE(longer->doc, nullptr);
  convert(longer->doc, u"doc.pdf", {0, 1, 2, 3, 4});
  const auto shorter = colourDoc(3, {0, 0, 250});
  ASSERT_NE(shorter->doc, nullptr);
  convert(shorter->doc, u"doc.pdf", {0, 1, 2});
  ASSERT_EQ(names(), pageNames("doc", 1, 5));
  for (int p = 1; p <= 5; ++p) {
    const jpegtest::Image img = decode(pageNames("doc", p, p)[0]);
    ASSERT_TRUE(img.ok);
    expectNear(at(img, 5, 5), p <= 3 ? Rgb{0, 0, 250} : Rgb{250, 0, 0});
  }
}

TEST_F(JpegConvertorTest, PagesThatCannotBeRenderedGetNoFileAndTheRestGoOn) {
  // Page 2 is a 200-inch square, refused from its box; pages 1 and 3 are letter pages.
  const fs::path path = m_sources / "source.pdf";
  writePdf(path, {{612, 792}, {14400, 14400}, {612, 792}});
  FoliumDoc doc(path);
  ASSERT_NE(doc.doc, nullptr);
  // An older file of a failing page stays as it was.
  const Bytes old = {'o', 'l', 'd'};
  std::ofstream(m_dir / fs::path(u"bad_页面_0002.jpg"), std::ios::binary).write("old", 3);
  convert(doc.doc, u"bad.pdf", {0, 1, 2}, /*withPages=*/true);
  EXPECT_EQ(names(), pageNames("bad", 1, 3));
  EXPECT_EQ(jpegtest::readFile(m_dir / fs::path(u"bad_页面_0002.jpg")), old);
  EXPECT_TRUE(decode("bad_页面_0001.jpg").ok);
  EXPECT_TRUE(decode("bad_页面_0003.jpg").ok);
}

TEST_F(JpegConvertorTest, NoDocumentNoFiles) {
  convert(nullptr, u"none.pdf", {0, 1});
  EXPECT_TRUE(names().empty());
  CP2JConvertor c;
  char16_t folder[kMaxPath] = u"/tmp";
  EXPECT_EQ(c.BeginDoc(nullptr, nullptr, folder), 0);
  EXPECT_EQ(c.ConvertPage(0, nullptr, 1), 0);

  // A name that does not fit 260 code units keeps no document: nothing is rendered, and no page
  // lands elsewhere under a cut name.
  const auto doc = colourDoc(1, {1, 2, 3});
  ASSERT_NE(doc->doc, nullptr);
  ConvertItem item;
  std::copy_n(u"/in/report.pdf", 15, item.path);
  std::u16string longFolder = platform::ToUtf16(m_dir.string()) + u"/";
  longFolder.resize(255, u'x');  // fits, but not with "/report_页面_0001.jpg" after it
  fs::create_directories(platform::ToUtf8(longFolder));
  char16_t deep[kMaxPath] = {};
  std::copy(longFolder.begin(), longFolder.end(), deep);
  EXPECT_EQ(c.BeginDoc(doc->doc, &item, deep), 0);
  EXPECT_EQ(c.ConvertPage(0, nullptr, 1), 0);
  EXPECT_TRUE(fs::is_empty(platform::ToUtf8(longFolder)));
  EXPECT_EQ(names().size(), 1u) << "the long folder alone";
}

// ---------------------------------------------------------------------------------------------
// Real pages through folium, compared with `mutool draw` at the same resolution.

jpegtest::Image mutoolRender(const fs::path& pdf, int page, const fs::path& ppm) {
  const std::string cmd = "mutool draw -q -r 150 -o '" + ppm.string() + "' '" + pdf.string() +
                          "' " + std::to_string(page) + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  return jpegtest::readPpm(ppm);
}

TEST_F(JpegConvertorTest, CorpusPagesDecodeAt150DpiAndMatchMuPdf) {
#ifdef _WIN32
  GTEST_SKIP() << "compares with the host's mutool, a Linux program";
#else
  const struct {
    const char* file;
    int page;
  } cases[] = {
      {"tracemonkey.pdf", 1},          // text and vector figures
      {"images.pdf", 1},               // colour images with soft masks
      {"cmykjpeg.pdf", 1},             // a CMYK photo
      {"hello_world_rotated.pdf", 2},  // /Rotate 90: width and height trade places
      {"issue19360.pdf", 1},           // Chinese poster
  };
  const fs::path corpus = QUILLON_CORPUS_DIR;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    FoliumDoc pdf(corpus / c.file);
    ASSERT_NE(pdf.doc, nullptr);
    const std::string base = fs::path(c.file).stem().string();
    convert(pdf.doc, platform::ToUtf16(c.file), {c.page - 1});
    const std::string name = pageNames(base, c.page, c.page)[0];
    const jpegtest::Image got = decode(name);
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.components, 3);
    const jpegtest::Image want = mutoolRender(corpus / c.file, c.page, m_dir / "ref.ppm");
    ASSERT_TRUE(want.ok) << want.error;
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    const double db = jpegtest::psnr(got.rgb, want.rgb);
    EXPECT_GT(db, 40.0);
    RecordProperty(base, std::to_string(db));
    std::printf("%s page %d: %d x %d, PSNR %.2f dB\n", c.file, c.page, got.width, got.height, db);
  }
#endif
}

#ifdef _WIN32
long peakRssKb() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}
#else
long peakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}
#endif

TEST_F(JpegConvertorTest, AbsurdPageSizeIsRefusedBeforeRenderingAndTheNextPageGoesOn) {
  // Page 1 is 200 x 200 inches, the largest box PDF allows: 30000 x 30000 pixels at 150 dpi,
  // 2.7 GB for one copy of its pixels. Page 2 is a letter page.
  const fs::path pdfPath = m_sources / "huge.pdf";
  writePdf(pdfPath, {{14400, 14400}, {612, 792}});
  FoliumDoc pdf(pdfPath);
  ASSERT_NE(pdf.doc, nullptr);
  const long before = peakRssKb();
  convert(pdf.doc, u"huge.pdf", {0, 1}, /*withPages=*/true);
  EXPECT_LT(peakRssKb() - before, 512L * 1024) << "peak memory grew by more than 512 MB";
  EXPECT_EQ(names(), std::vector<std::string>{"huge_页面_0002.jpg"});
  const jpegtest::Image img = decode("huge_页面_0002.jpg");
  ASSERT_TRUE(img.ok) << img.error;
  EXPECT_EQ(img.width, 1275);  // 8.5 inches at 150 dpi
  EXPECT_EQ(img.height, 1650);
}

// Asks the job to stop once page index `stopAfter` has been converted.
class StopAfterPageSink : public IP2DMsgSink {
 public:
  StopAfterPageSink(ConvertJob& job, int stopAfter) : m_job(job), m_stopAfter(stopAfter) {}
  void OnJobBegin(std::int32_t) override {}
  void OnJobStep(std::int32_t, std::int32_t phase, std::int32_t value) override {
    if (phase == 1 && value == m_stopAfter) m_job.RequestStop();
  }
  void OnJobEnd(std::int32_t stopped) override {
    std::lock_guard lock(m_mutex);
    m_stopped = stopped;
    m_cv.notify_all();
  }
  int waitForEnd() {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_stopped >= 0; });
    return m_stopped;
  }

 private:
  ConvertJob& m_job;
  int m_stopAfter;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  int m_stopped = -1;
};

TEST_F(JpegConvertorTest, JobOfTypeJpegStoppedAfterThreePagesKeepsThoseThree) {
  ConvertJob job;  // the real factory: type 2 is the JPEG convertor
  ConvertItem item;
  const fs::path pdf = fs::path(QUILLON_CORPUS_DIR) / "tracemonkey.pdf";
  const std::u16string path = platform::ToUtf16(pdf.string());
  std::copy(path.begin(), path.end(), item.path);
  item.pageCount = 14;
  item.firstPage = 1;
  item.lastPage = 14;
  ASSERT_EQ(job.AddItem(item), 0);
  job.SetOutputFolder(platform::ToUtf16(m_dir.string()));
  StopAfterPageSink sink(job, 2);
  job.Start(kOutputJpeg, &sink);
  EXPECT_EQ(sink.waitForEnd(), 1);
  job.Join();
  EXPECT_EQ(names(), pageNames("tracemonkey", 1, 3));
  for (const std::string& n : names()) {
    const jpegtest::Image img = decode(n);
    ASSERT_TRUE(img.ok) << n << ": " << img.error;
    EXPECT_EQ(img.width, 1275);
    EXPECT_EQ(img.height, 1650);
  }
}

}  // namespace
