// One file converted with one thread and with several: the events, the outcomes and the output
// files must be the same, byte for byte, for all three output types. Real corpus files (drawings,
// pictures, many pages) and a made file whose second page cannot be loaded, over a whole document
// and over a range.
#include <gtest/gtest.h>
#include <zip.h>

#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <tuple>

#include "folium/tests/TestPdf.h"
#include "platform/utf.h"
#include "quillon/convert/ConvertJob.h"
#include "quillon/services/ConfigFile.h"

namespace fs = std::filesystem;
using Step = std::tuple<int, int, int>;

namespace {

// Keeps every callback as a tuple in the order it arrives, so the event streams of two runs
// compare with a plain ==. The begin and end events share the vector with the steps and carry -1
// and -2 in their first two places to mark them. Each callback takes the mutex, so it may come
// from any thread.
class RecordingSink : public IP2DMsgSink {
 public:
  void OnJobBegin(std::int32_t total) override {
    std::lock_guard lock(m_mutex);
    steps.emplace_back(-1, -1, total);
  }
  void OnJobEnd(std::int32_t stopped) override {
    std::lock_guard lock(m_mutex);
    steps.emplace_back(-2, -2, stopped);
    m_ended = true;
    m_cv.notify_all();
  }
  void OnJobStep(std::int32_t item, std::int32_t phase, std::int32_t value) override {
    std::lock_guard lock(m_mutex);
    steps.emplace_back(item, phase, value);
  }
  void waitForEnd() {
    std::unique_lock lock(m_mutex);
    // The predicate lets this return at once when the end came before the wait began, and sends a
    // spurious wakeup back to waiting.
    m_cv.wait(lock, [this] { return m_ended; });
  }
  // Public and read without the mutex, so a reader must first be sure that no more callbacks can
  // come; convert() joins the job before it copies this.
  std::vector<Step> steps;

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_ended = false;
};

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A .docx states when it was made: those instants are the one part allowed to differ.
std::map<std::string, std::string> docxEntries(const fs::path& path) {
  std::map<std::string, std::string> entries;
  int error = 0;
  zip_t* zip = zip_open(path.string().c_str(), ZIP_RDONLY, &error);
  if (zip == nullptr) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t st;
    if (zip_stat_index(zip, i, 0, &st) != 0) continue;
    std::string data(st.size, '\0');
    zip_file_t* f = zip_fopen_index(zip, i, 0);
    if (f == nullptr) continue;
    zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    if (std::string(st.name) == "docProps/core.xml") {
      data = std::regex_replace(data, std::regex("\\d{4}-\\d\\d-\\d\\dT[0-9:]+Z"), "TIME");
    }
    entries[st.name] = std::move(data);
  }
  zip_close(zip);
  return entries;
}

// What one run leaves behind, held in memory so that runs can be compared after their jobs are
// gone.
struct Conversion {
  std::vector<Step> steps;
  ItemOutcome outcome;
  std::map<std::string, std::string> files;  // name (docx: name/entry) -> bytes
};

class PageThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override { ConfigFile::SetProcessPath(testpdf::U16(m_dir / "quillon.cfg")); }

  Conversion convert(const ConvertItem& item, OutputType type, int threads) {
    const fs::path out = m_dir / ("out" + std::to_string(m_runs++));
    fs::create_directories(out);
    ConvertJob job;
    job.AddItem(item);
    job.SetOutputFolder(testpdf::U16(out));
    job.SetThreads(threads);
    RecordingSink sink;
    job.Start(type, &sink);
    sink.waitForEnd();
    job.Join();
    Conversion run{sink.steps, job.Outcome(0), {}};
    for (const auto& entry : fs::directory_iterator(out)) {
      const std::string name = platform::ToUtf8(entry.path().filename().u16string());
      if (entry.path().extension() == ".docx") {
        for (auto& [part, bytes] : docxEntries(entry.path())) run.files[name + "/" + part] = bytes;
      } else {
        run.files[name] = readFile(entry.path());
      }
    }
    return run;
  }

  // Pages count from 1 and the last is included: 40 to 52 is 13 pages. The path is cut after 259
  // UTF-16 units, and copy() writes no terminator, so reading it back as a string needs an array
  // that starts out zeroed.
  static ConvertItem item(const fs::path& path, int pages, int first, int last) {
    ConvertItem item;
    const std::u16string wide = testpdf::U16(path);
    wide.copy(item.path, std::min<std::size_t>(wide.size(), 259));
    item.pageCount = pages;
    item.firstPage = first;
    item.lastPage = last;
    return item;
  }

  testpdf::TempDir m_dir;
  int m_runs = 0;
};

// The one-thread run is the reference for each file and type. The cases make 12 such pairs with
// three runs each, so 36 conversions share the fixture's folder.
TEST_F(PageThreadsTest, SeveralThreadsGiveTheEventsAndFilesOfOne) {
  const fs::path corpus = QUILLON_CORPUS_DIR;
  // Page 2 is a hole in the page tree: it fails to load while the pages around it load.
  std::vector<testpdf::Page> made;
  for (int p = 1; p <= 7; ++p) {
    made.push_back(p == 2 ? testpdf::Page{"", true}
                          : testpdf::Page{testpdf::Text(72, 700, "page " + std::to_string(p))});
  }
  const fs::path holey = m_dir / "holey.pdf";
  testpdf::WriteFile(holey, testpdf::Build(made));

  struct Case {
    ConvertItem item;
    std::vector<OutputType> types;
    // How many pages the one-thread run must report as failed; the cases that leave it out expect
    // none.
    std::size_t failedPages = 0;
  };
  const std::vector<Case> cases = {
      {item(holey, 7, 1, 7), {kOutputText, kOutputDocx, kOutputJpeg}, 1},
      {item(corpus / "tracemonkey.pdf", 14, 1, 14), {kOutputText, kOutputDocx, kOutputJpeg}},
      {item(corpus / "TAMReview.pdf", 23, 1, 23), {kOutputText, kOutputDocx, kOutputJpeg}},
      {item(corpus / "freeculture.pdf", 352, 1, 352), {kOutputText, kOutputDocx}},
      // A range: page numbers, file names and events follow the range, not the position.
      {item(corpus / "freeculture.pdf", 352, 40, 52), {kOutputJpeg}},
  };
  for (const Case& c : cases) {
    for (const OutputType type : c.types) {
      SCOPED_TRACE(fs::path(std::u16string(c.item.path)).filename().string() + " type " +
                   std::to_string(type));
      const Conversion one = convert(c.item, type, 1);
      // Without this, two runs that both wrote nothing would count as equal.
      ASSERT_FALSE(one.files.empty());
      EXPECT_EQ(one.outcome.failedPages.size(), c.failedPages);
      for (const int threads : {2, 3}) {
        const Conversion many = convert(c.item, type, threads);
        EXPECT_EQ(many.steps, one.steps) << threads << " threads";
        EXPECT_EQ(many.outcome.result, one.outcome.result);
        EXPECT_EQ(many.outcome.pagesConverted, one.outcome.pagesConverted);
        EXPECT_EQ(many.outcome.failedPages, one.outcome.failedPages);
        // Equal counts, together with every reference name being found below, mean that neither
        // run has a file the other lacks.
        ASSERT_EQ(many.files.size(), one.files.size());
        for (const auto& [name, bytes] : one.files) {
          const auto it = many.files.find(name);
          ASSERT_NE(it, many.files.end()) << name;
          // Compared inside EXPECT_TRUE so that a mismatch prints the name and not the whole
          // contents of both files.
          EXPECT_TRUE(it->second == bytes) << name << " differs with " << threads << " threads";
        }
      }
    }
  }
}

}  // namespace
