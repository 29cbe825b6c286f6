// Stop while the PDF library repairs a damaged file for many minutes: the run ends at once with
// the item reported as not converted, and neither the job's destructor nor anything else waits
// for the repair. Its own program, since the abandoned repair runs on until the process ends.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "folium/folium.h"
#include "folium/tests/TestPdf.h"
#include "quillon/convert/ConvertJob.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSlowRepair = fs::path(QUILLON_CORPUS_DIR) / ".." / "fixtures" / "slow-repair.pdf";

class EndSink : public IP2DMsgSink {
 public:
  void OnJobBegin(std::int32_t) override {}
  void OnJobStep(std::int32_t item, std::int32_t, std::int32_t) override {
    std::lock_guard lock(m_mutex);
    itemsStepped.push_back(item);
  }
  void OnJobEnd(std::int32_t value) override {
    std::lock_guard lock(m_mutex);
    stopped = value;
    m_cv.notify_all();
  }
  void waitForEnd() {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return stopped >= 0; });
  }
  int stopped = -1;
  std::vector<int> itemsStepped;

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
};

ConvertItem itemOf(const fs::path& path) {
  ConvertItem item;
  testpdf::U16(path).copy(item.path, 259);
  item.pageCount = 1;
  item.lastPage = 1;
  return item;
}

}  // namespace

TEST(JobAbandon, StopWhileTheLibraryRepairsEndsTheRunWithoutWaitingForIt) {
  ASSERT_TRUE(fs::exists(kSlowRepair)) << kSlowRepair;
  testpdf::TempDir dir;
  testpdf::WriteFile(dir / "next.pdf",
                     testpdf::Build({testpdf::Page{testpdf::Text(72, 700, "x")}}));
  std::mutex openedMutex;
  std::condition_variable openedCv;
  bool opening = false;
  EndSink sink;
  {
    auto job = std::make_unique<ConvertJob>();
    job->AddItem(itemOf(dir / "next.pdf"));  // 0: never reached
    job->AddItem(itemOf(kSlowRepair));       // 1: converted first
    job->SetOutputFolder(testpdf::U16(dir / "out"));
    job->SetDocumentOpener([&](const ConvertItem& item) -> vel_IPdfDoc* {
      {
        std::lock_guard lock(openedMutex);
        opening = true;
      }
      openedCv.notify_all();
      vel_IPdfDoc* doc = nullptr;
      return LoadDoc(item.path, &doc) != 0 ? doc : nullptr;
    });
    job->Start(kOutputText, &sink);
    {
      std::unique_lock lock(openedMutex);
      openedCv.wait(lock, [&] { return opening; });
    }
    job->RequestStop();
    sink.waitForEnd();  // the repair would take many minutes; the grace is two seconds
    EXPECT_EQ(sink.stopped, 1);
    job->Join();
    EXPECT_FALSE(job->IsRunning());
    EXPECT_EQ(job->Outcome(1).result, ItemResult::Abandoned);
    EXPECT_EQ(job->Outcome(0).result, ItemResult::NotReached);
    EXPECT_TRUE(sink.itemsStepped.empty());
    job.reset();  // the destructor does not wait for the repair either
  }
  EXPECT_FALSE(fs::exists(dir / "out" / "slow-repair.txt"));
  EXPECT_FALSE(fs::exists(dir / "out" / "next.txt"));
}

// Where the library listens (a page's contents being read or drawn), an abort makes the page fail
// at once; other documents are not touched.
TEST(JobAbandon, AnAbortedDocumentLoadsAndRendersNoMorePages) {
  testpdf::TempDir dir;
  const std::string bytes = testpdf::Build({testpdf::Page{testpdf::Text(72, 700, "page")}});
  testpdf::WriteFile(dir / "a.pdf", bytes);
  vel_IPdfDoc* aborted = nullptr;
  vel_IPdfDoc* other = nullptr;
  ASSERT_NE(LoadDoc(testpdf::U16(dir / "a.pdf").c_str(), &aborted), 0);
  ASSERT_NE(LoadDoc(testpdf::U16(dir / "a.pdf").c_str(), &other), 0);
  AbortDoc(aborted);
  AbortDoc(nullptr);
  stPdfPage* page = nullptr;
  EXPECT_EQ(aborted->LoadPage(1, &page), 0);
  EXPECT_EQ(page, nullptr);
  platform::HBitmap bitmap = platform::kNoBitmap;
  int w = 0, h = 0;
  EXPECT_EQ(aborted->RenderPage(nullptr, 1, &w, &h, nullptr, &bitmap), 0);
  EXPECT_EQ(bitmap, platform::kNoBitmap);
  ASSERT_NE(other->LoadPage(1, &page), 0);
  other->ReleasePage(page);
  ASSERT_NE(other->RenderPage(nullptr, 1, &w, &h, nullptr, &bitmap), 0);
  platform::ScopedBitmap owned(bitmap);
  // A4 at 150 dpi, as before the renderer took a cookie.
  EXPECT_EQ(w, 1240);
  EXPECT_EQ(h, 1755);
  FreeDoc(aborted);
  FreeDoc(other);
}
