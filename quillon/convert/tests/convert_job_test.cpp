// The job driven end to end over real PDF files made for the test: a recording sink sees every
// event, and a recording convertor (where the order of convertor calls is what is tested) or the
// real text convertor receives the pages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <tuple>

#include "folium/tests/TestPdf.h"
#include "platform/utf.h"
#include "quillon/convert/ConvertJob.h"
#include "quillon/services/ConfigFile.h"

namespace fs = std::filesystem;
using testpdf::Page;
using Step = std::tuple<int, int, int>;

namespace {

class RecordingSink : public IP2DMsgSink {
 public:
  // Called on the worker after each step; lets a test act at an exact point of the run.
  std::function<void(const Step&)> onStep;

  void OnJobBegin(std::int32_t total) override {
    std::lock_guard lock(m_mutex);
    begins.push_back(total);
  }
  void OnJobEnd(std::int32_t stopped) override {
    std::lock_guard lock(m_mutex);
    ends.push_back(stopped);
    m_cv.notify_all();
  }
  void OnJobStep(std::int32_t item, std::int32_t phase, std::int32_t value) override {
    {
      std::lock_guard lock(m_mutex);
      steps.emplace_back(item, phase, value);
    }
    if (onStep) onStep(Step{item, phase, value});
  }
  void waitForEnd() {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return !ends.empty(); });
  }
  std::vector<Step> stepsOf(int item) const {
    std::vector<Step> out;
    for (const Step& s : steps) {
      if (std::get<0>(s) == item) out.push_back(s);
    }
    return out;
  }

  std::vector<int> begins;
  std::vector<int> ends;
  std::vector<Step> steps;

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
};

// Writes every call it receives into a shared log.
class RecordingConvertor : public CConvertor {
 public:
  explicit RecordingConvertor(std::vector<std::string>* log) : m_log(log) {}
  int BeginDoc(vel_IPdfDoc* doc, const ConvertItem* item, char16_t* folder) override {
    const std::string path = platform::ToUtf8(item->path);
    m_log->push_back("begin " + path.substr(path.find_last_of("/\\") + 1) + " in " +
                     platform::ToUtf8(folder) + (doc != nullptr ? "" : " without document"));
    return 0;
  }
  void EndDoc() override { m_log->push_back("end"); }
  int ConvertPage(int index, stPdfPage* page, int isLast) override {
    std::string text;
    const stPdfItem* item = page->ppLines[0]->ppItems[0];
    const auto* t = static_cast<const stPdfText*>(item->pData);
    text = platform::ToUtf8(std::u16string(t->chars, static_cast<std::size_t>(t->nChars)));
    m_log->push_back("page " + std::to_string(index) + " " + text + (isLast ? " last" : ""));
    return 0;
  }

 private:
  std::vector<std::string>* m_log;
};

void runToEnd(ConvertJob& job, RecordingSink& sink, OutputType type = kOutputText) {
  job.Start(type, &sink);
  sink.waitForEnd();
  job.Join();
}

class ConvertJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigFile::SetProcessPath(testpdf::U16(m_dir / "quillon.cfg"));
    m_out = m_dir / "out";
    ConfigFile::WriteOutputFolder(ConfigFile::ProcessPath(), testpdf::U16(m_out).c_str());
  }

  // A PDF of `pages` pages whose texts are "<name> p1", "<name> p2", ...; `hole` (1-based) makes
  // that page unloadable.
  ConvertItem makePdf(const std::string& name, int pages, int hole = 0) {
    std::vector<Page> list;
    for (int p = 1; p <= pages; ++p) {
      if (p == hole) {
        list.push_back(Page{"", true});
      } else {
        list.push_back(Page{testpdf::Text(72, 700, name + " p" + std::to_string(p))});
      }
    }
    const fs::path path = m_dir / (name + ".pdf");
    testpdf::WriteFile(path, testpdf::Build(list));
    return item(path, pages);
  }

  static ConvertItem item(const fs::path& path, int pages) {
    ConvertItem item;
    const std::u16string wide = testpdf::U16(path);
    wide.copy(item.path, std::min<std::size_t>(wide.size(), 259));
    item.pageCount = pages;
    item.firstPage = 1;
    item.lastPage = pages;
    return item;
  }

  void useRecordingConvertor(ConvertJob& job) {
    job.SetConvertorFactory([this](OutputType type) -> std::unique_ptr<CConvertor> {
      ++m_created;
      if (type == 7) return nullptr;
      return std::make_unique<RecordingConvertor>(&m_log);
    });
  }

  testpdf::TempDir m_dir;
  fs::path m_out;
  std::vector<std::string> m_log;
  int m_created = 0;
};

}  // namespace

TEST_F(ConvertJobTest, ItemsRunFromTheLastToTheFirstAndEachReportsItsSteps) {
  ConvertJob job;
  useRecordingConvertor(job);
  EXPECT_EQ(job.AddItem(makePdf("A", 3)), 0);
  EXPECT_EQ(job.AddItem(makePdf("B", 5)), 1);
  EXPECT_EQ(job.AddItem(makePdf("C", 1)), 2);
  EXPECT_EQ(job.TotalPages(), 9);
  RecordingSink sink;
  runToEnd(job, sink);

  EXPECT_EQ(sink.begins, std::vector<int>{3 + 2 * 9});
  EXPECT_EQ(sink.ends, std::vector<int>{0});
  ASSERT_FALSE(sink.steps.empty());
  EXPECT_EQ(std::get<0>(sink.steps.front()), 2);
  EXPECT_EQ(std::get<0>(sink.steps.back()), 0);
  EXPECT_EQ(sink.steps.size(), 21u);  // every page loads: the steps add up to the total
  const std::vector<Step> a = {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 1, 0},
                               {0, 1, 1}, {0, 1, 2}, {0, 2, 0}};
  EXPECT_EQ(sink.stepsOf(0), a);
  const std::string folder = m_out.string();
  const std::vector<std::string> expectLog = {"begin C.pdf in " + folder,
                                              "page 0 C p1 last",
                                              "end",
                                              "begin B.pdf in " + folder,
                                              "page 0 B p1",
                                              "page 1 B p2",
                                              "page 2 B p3",
                                              "page 3 B p4",
                                              "page 4 B p5 last",
                                              "end",
                                              "begin A.pdf in " + folder,
                                              "page 0 A p1",
                                              "page 1 A p2",
                                              "page 2 A p3 last",
                                              "end"};
  EXPECT_EQ(m_log, expectLog);
  EXPECT_FALSE(job.IsRunning());
}

TEST_F(ConvertJobTest, TwoItemsOfThreeAndFivePagesAnnounceEighteenSteps) {
  ConvertJob job;
  useRecordingConvertor(job);
  job.AddItem(makePdf("three", 3));
  job.AddItem(makePdf("five", 5));
  RecordingSink sink;
  runToEnd(job, sink);
  EXPECT_EQ(sink.begins, std::vector<int>{18});
}

TEST_F(ConvertJobTest, AnUnloadablePageIsLeftOutAndTheLaterPagesMoveUp) {
  ConvertJob job;
  useRecordingConvertor(job);
  job.AddItem(makePdf("holey", 4, 2));
  RecordingSink sink;
  runToEnd(job, sink);
  const std::vector<Step> expect = {{0, 0, 1}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3},
                                    {0, 1, 0}, {0, 1, 1}, {0, 1, 2}, {0, 2, 0}};
  EXPECT_EQ(sink.steps, expect);
  const std::vector<std::string> log = {"begin holey.pdf in " + m_out.string(), "page 0 holey p1",
                                        "page 1 holey p3", "page 2 holey p4 last", "end"};
  EXPECT_EQ(m_log, log);
}

TEST_F(ConvertJobTest, EmptyRangeUnopenableFileAndTypeWithoutConvertor) {
  ConvertJob job;
  useRecordingConvertor(job);
  ConvertItem empty = makePdf("empty-range", 2);
  empty.lastPage = 0;  // range 1 to 0
  ConvertItem gone = item(m_dir / "gone.pdf", 2);
  job.AddItem(makePdf("plain", 1));  // 0
  job.AddItem(empty);                // 1
  job.AddItem(gone);                 // 2
  RecordingSink sink;
  runToEnd(job, sink, 7);  // a type the factory has no convertor for
  EXPECT_EQ(sink.begins, std::vector<int>{3 + 2 * (1 + 0 + 2)});
  EXPECT_TRUE(sink.stepsOf(2).empty());  // cannot be opened: no event at all
  EXPECT_EQ(sink.stepsOf(1), (std::vector<Step>{{1, 1, 0}}));
  EXPECT_EQ(sink.stepsOf(0), (std::vector<Step>{{0, 0, 1}, {0, 2, 0}}));
  EXPECT_EQ(m_created, 1);  // only the item that reached the convertor stage asked for one
  EXPECT_TRUE(m_log.empty());
  EXPECT_EQ(sink.ends, std::vector<int>{0});
}

TEST_F(ConvertJobTest, StopWhileLoadingKeepsAnOutputWithTheByteOrderMarkOnly) {
  ConvertJob job;                    // the real text convertor
  job.AddItem(makePdf("later", 2));  // 0: never reached
  job.AddItem(makePdf("first", 3));  // 1: stopped while loading
  RecordingSink sink;
  sink.onStep = [&job](const Step& s) {
    if (s == Step{1, 0, 1}) job.RequestStop();
  };
  runToEnd(job, sink);
  EXPECT_EQ(sink.steps, (std::vector<Step>{{1, 0, 1}, {1, 2, 0}}));
  EXPECT_EQ(sink.ends, std::vector<int>{1});
  EXPECT_EQ(testpdf::ReadFile(m_out / "first.txt"), std::string("\xFF\xFE"));
  EXPECT_FALSE(fs::exists(m_out / "later.txt"));
}

TEST_F(ConvertJobTest, StopWhileTheLastItemConvertsEndsStopped) {
  ConvertJob job;
  useRecordingConvertor(job);
  job.AddItem(makePdf("only", 3));
  RecordingSink sink;
  sink.onStep = [&job](const Step& s) {
    if (s == Step{0, 1, 0}) job.RequestStop();
  };
  runToEnd(job, sink);
  EXPECT_EQ(sink.ends, std::vector<int>{1});
  EXPECT_EQ(m_log, (std::vector<std::string>{"begin only.pdf in " + m_out.string(),
                                             "page 0 only p1", "end"}));
  EXPECT_EQ(sink.steps.back(), (Step{0, 2, 0}));
}

TEST_F(ConvertJobTest, StartWhileRunningStartsNoSecondWorker) {
  ConvertJob job;
  useRecordingConvertor(job);
  job.AddItem(makePdf("one", 2));
  RecordingSink sink;
  std::mutex gate;
  gate.lock();
  bool held = false;
  sink.onStep = [&](const Step& s) {
    if (s == Step{0, 0, 1} && !held) {
      held = true;
      gate.lock();  // hold the worker until the second Start has been made
      gate.unlock();
    }
  };
  job.Start(kOutputText, &sink);
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(job.IsRunning());
  job.Start(kOutputText, &sink);
  gate.unlock();
  sink.waitForEnd();
  job.Join();
  EXPECT_EQ(sink.begins.size(), 1u);
  EXPECT_EQ(sink.ends.size(), 1u);
  EXPECT_EQ(sink.steps.size(), 5u);
}

TEST_F(ConvertJobTest, TheStopFlagStartsSetAndEachStartClearsIt) {
  ConvertJob job;
  useRecordingConvertor(job);
  job.AddItem(makePdf("idle", 1));
  job.Run();  // without Start the flag is still set: the run stops before the first item
  EXPECT_TRUE(m_log.empty());
  RecordingSink sink;
  runToEnd(job, sink);
  EXPECT_EQ(sink.ends, std::vector<int>{0});
  EXPECT_EQ(m_log.size(), 3u);
}

TEST_F(ConvertJobTest, MissingOutputFolderOfTheSettingsIsCreated) {
  const fs::path nested = m_dir / "a" / "b" / "c";
  ConfigFile::WriteOutputFolder(ConfigFile::ProcessPath(), testpdf::U16(nested).c_str());
  ConvertJob job;
  job.AddItem(makePdf("report", 1));
  RecordingSink sink;
  runToEnd(job, sink);
  EXPECT_TRUE(fs::exists(nested / "report.txt"));
}

TEST(ConvertJobQueue, AddRemoveClearAndTotals) {
  ConvertJob job;
  auto make = [](const char16_t* path, int first, int last) {
    ConvertItem item;
    std::u16string(path).copy(item.path, 259);
    item.pageCount = last;
    item.firstPage = first;
    item.lastPage = last;
    return item;
  };
  EXPECT_EQ(job.AddItem(make(u"/d/a.pdf", 1, 3)), 0);
  EXPECT_EQ(job.AddItem(make(u"/d/a.pdf", 1, 9)), -1);
  EXPECT_EQ(job.AddItem(make(u"/d/A.pdf", 1, 5)), 1);  // letter case makes another path
  EXPECT_EQ(job.AddItem(make(u"/d/c.pdf", 2, 2)), 2);
  EXPECT_EQ(job.Count(), 3);
  EXPECT_EQ(job.TotalPages(), 3 + 5 + 1);
  EXPECT_EQ(job.RemoveItem(-1), 0);
  EXPECT_EQ(job.RemoveItem(3), 0);
  EXPECT_EQ(job.Count(), 3);
  EXPECT_EQ(job.RemoveItem(0), 1);
  EXPECT_EQ(std::u16string(job.ItemAt(0).path), u"/d/A.pdf");
  EXPECT_EQ(std::u16string(job.ItemAt(1).path), u"/d/c.pdf");
  EXPECT_EQ(job.ItemAt(5).path[0], u'\0');
  job.Clear();
  EXPECT_EQ(job.Count(), 0);
  EXPECT_EQ(job.TotalPages(), 0);
  EXPECT_FALSE(job.IsRunning());
}

// The outcome of every kind of item, in one run: what a caller reads instead of the folder.
TEST_F(ConvertJobTest, EachItemRecordsItsOutcome) {
  ConvertJob job;  // the real text convertor
  ConvertItem stale = makePdf("stale", 2);
  stale.pageCount = 4;  // the file lost two pages since it was queued
  stale.lastPage = 4;
  ConvertItem empty = makePdf("empty-range", 2);
  empty.lastPage = 0;
  job.AddItem(makePdf("whole", 2));          // 0
  job.AddItem(makePdf("holey", 4, 2));       // 1
  job.AddItem(item(m_dir / "gone.pdf", 2));  // 2
  job.AddItem(stale);                        // 3
  job.AddItem(empty);                        // 4
  RecordingSink sink;
  runToEnd(job, sink);
  struct Expect {
    int index;
    ItemResult result;
    int converted;
    std::vector<PageFailure> failed;
  } const cases[] = {
      {0, ItemResult::Converted, 2, {}},
      {1, ItemResult::PagesFailed, 3, {{2, PageFault::Load}}},
      {2, ItemResult::OpenFailed, 0, {}},
      {3, ItemResult::PagesFailed, 2, {{3, PageFault::Load}, {4, PageFault::Load}}},
      {4, ItemResult::NoOutput, 0, {}},
  };
  for (const Expect& e : cases) {
    const ItemOutcome& o = job.Outcome(e.index);
    EXPECT_EQ(o.result, e.result) << e.index;
    EXPECT_EQ(o.pagesConverted, e.converted) << e.index;
    EXPECT_EQ(o.failedPages, e.failed) << e.index;
  }
  EXPECT_EQ(job.Outcome(5).result, ItemResult::NotReached);
  // A stopped item is told apart from a converted one; the item after it was never reached.
  ConvertJob stopped;
  stopped.AddItem(makePdf("after", 1));
  stopped.AddItem(makePdf("cut", 3));
  RecordingSink stopSink;
  stopSink.onStep = [&stopped](const Step& s) {
    if (s == Step{1, 1, 0}) stopped.RequestStop();
  };
  runToEnd(stopped, stopSink);
  EXPECT_EQ(stopped.Outcome(1).result, ItemResult::Stopped);
  EXPECT_EQ(stopped.Outcome(1).pagesConverted, 1);
  EXPECT_EQ(stopped.Outcome(0).result, ItemResult::NotReached);
  EXPECT_EQ(testpdf::ReadFile(m_out / "cut.txt").size(), 2u + 2 * (6 + 2 + 6));  // page 1 kept
}

// A range beyond the document's end reads only the pages it has: no allocation for the range as
// given and no load attempt per number in it.
TEST_F(ConvertJobTest, ARangeFarPastTheEndIsClampedToThePagesTheDocumentHas) {
  ConvertJob job;
  useRecordingConvertor(job);
  ConvertItem huge = makePdf("huge", 2);
  huge.pageCount = 0;
  huge.firstPage = -5;
  huge.lastPage = std::numeric_limits<std::int32_t>::max();
  job.AddItem(huge);
  RecordingSink sink;
  runToEnd(job, sink);
  EXPECT_EQ(sink.stepsOf(0),
            (std::vector<Step>{{0, 0, 1}, {0, 0, 2}, {0, 1, 0}, {0, 1, 1}, {0, 2, 0}}));
  EXPECT_EQ(job.Outcome(0).result, ItemResult::Converted);
  EXPECT_EQ(m_log.back(), "end");
}

// An output whose folder is taken away while the file converts: the rename cannot happen (or, for
// one file per page, the later pages cannot be written), the item says so, and no partial file is
// left under any name.
TEST_F(ConvertJobTest, AnOutputFolderRemovedMidRunFailsTheItemAndLeavesNoFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows cannot remove a folder while a file in it is open";
#else
  for (const OutputType type : {kOutputText, kOutputDocx, kOutputJpeg}) {
    ConvertJob job;
    job.AddItem(makePdf("vanishing", 3));
    RecordingSink sink;
    sink.onStep = [this](const Step& s) {
      if (s == Step{0, 1, 0}) fs::remove_all(m_out);
    };
    runToEnd(job, sink, type);
    const ItemOutcome& o = job.Outcome(0);
    if (type == kOutputJpeg) {
      // One file per page: the first was written before the folder went, the others failed.
      EXPECT_EQ(o.result, ItemResult::PagesFailed);
      EXPECT_EQ(o.pagesConverted, 1);
      EXPECT_EQ(o.failedPages,
                (std::vector<PageFailure>{{2, PageFault::Write}, {3, PageFault::Write}}));
    } else {
      EXPECT_EQ(o.result, ItemResult::WriteFailed) << type;
      EXPECT_EQ(o.pagesConverted, 0) << type;
    }
    EXPECT_FALSE(fs::exists(m_out)) << type;
  }
#endif
}

// Root ignores permissions: the conversion runs in a child that drops to an unprivileged user,
// re-executed alone (threadsafe style) so that no thread of another test is forked with it.
TEST_F(ConvertJobTest, AReadOnlyOutputFolderFailsEveryTypeAndLeavesNoFile) {
#ifdef _WIN32
  GTEST_SKIP() << "drops to another user with setuid (POSIX)";
#else
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  fs::permissions(m_dir.path(), fs::perms::all, fs::perm_options::add);  // others may read the PDF
  const ConvertItem pdf = makePdf("locked", 2);
  fs::create_directories(m_out);
  fs::permissions(m_out, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EXIT(
      {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(10);
        int code = 0;
        for (const OutputType type : {kOutputText, kOutputDocx, kOutputJpeg}) {
          ConvertJob job;
          job.AddItem(pdf);
          job.SetOutputFolder(testpdf::U16(m_out));
          RecordingSink sink;
          job.Start(type, &sink);
          sink.waitForEnd();
          job.Join();
          if (job.Outcome(0).result != ItemResult::WriteFailed) code = 20 + type;
        }
        std::_Exit(code);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(fs::is_empty(m_out));
#endif
}
