// Temporaries of outputs: what a later run may remove, and what it must leave to a writer that
// still runs.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include "folium/tests/TestPdf.h"
#include "platform/shared_file.h"
#include "platform/utf.h"
#include "quillon/convert/TempOutput.h"

namespace fs = std::filesystem;
using quillon::convert::RemoveStaleTemporaries;
using quillon::convert::TempOutput;

namespace {

#ifndef _WIN32
// The id of a process that has ended (and been reaped).
pid_t deadPid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}
#endif

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(TempOutput, CommitShowsTheWholeFileAndAFailureLeavesTheOldOne) {
  testpdf::TempDir dir;
  const fs::path final = dir / "report.txt";
  testpdf::WriteFile(final, "old");
  {
    TempOutput out;
    ASSERT_TRUE(out.Create(testpdf::U16(final)));
    const std::string temp = fs::path(platform::ToUtf8(out.TempPath())).filename().string();
    EXPECT_EQ(temp.rfind(".report.txt.~q" + std::to_string(::getpid()) + "-", 0), 0u) << temp;
    EXPECT_TRUE(out.Append("new", 3));
    EXPECT_EQ(testpdf::ReadFile(final), "old");  // nothing shows before the commit
  }                                              // destroyed without commit
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"report.txt"});
  EXPECT_EQ(testpdf::ReadFile(final), "old");
  TempOutput out;
  ASSERT_TRUE(out.Create(testpdf::U16(final)));
  out.Append("new", 3);
  EXPECT_TRUE(out.Commit());
  EXPECT_EQ(testpdf::ReadFile(final), "new");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"report.txt"});
  // A name at the length limit still gets a temporary (cut to fit) and its full final name.
  const fs::path longName = dir / (std::string(240, 'n') + ".txt");
  TempOutput longOut;
  ASSERT_TRUE(longOut.Create(testpdf::U16(longName)));
  EXPECT_TRUE(longOut.Commit());
  EXPECT_TRUE(fs::exists(longName));
}

TEST(TempOutput, ALaterRunRemovesOnlyTemporariesOfProcessesThatAreGoneAndUnlocked) {
#ifdef _WIN32
  GTEST_SKIP() << "needs the id of a process that has ended (fork)";
#else
  testpdf::TempDir dir;
  const std::string dead = std::to_string(deadPid());
  const std::string alive = std::to_string(::getpid());
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {".a.txt.~q" + dead + "-k2j4a9zz.part", true},
      {".a.docx.~q" + dead + "-k2j4a9zz.part.Xy12Ab", true},  // the DOCX library's own temporary
      {".b.txt.~q" + alive + "-k2j4a9zz.part", false},        // a writer that still runs
      {".c.txt.~q" + dead + "-k2j4a9zz.part", false},         // locked below
      {"report.txt", false},
      {".d.txt.~qx" + dead + "-k2j4a9zz.part", false},
      {"e.txt.~q" + dead + "-k2j4a9zz.part", false},
  };
  for (const auto& c : cases) testpdf::WriteFile(dir / c.name, "x");
  platform::File lock;  // a writer in another process namespace: its id means nothing here
  ASSERT_EQ(lock.Open(testpdf::U16(dir / cases[3].name), platform::FileAccess::ReadWrite,
                      platform::ShareMode::Exclusive, platform::Disposition::OpenExisting),
            platform::OpenStatus::Ok);
  EXPECT_EQ(RemoveStaleTemporaries(testpdf::U16(dir.path())), 2);
  for (const auto& c : cases) EXPECT_EQ(!fs::exists(dir / c.name), c.removed) << c.name;
#endif
}
