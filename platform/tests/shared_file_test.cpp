// Share modes: readers share, a writer excludes everyone, within one process as across two.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <filesystem>

#include "platform/shared_file.h"
#include "platform/utf.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Exercises opening, locking, reading and writing on real files. Each test gets its own temporary
// folder and a path in it that does not exist yet, so the first open has to create the file. Locks
// live as long as their File objects, so the scopes and the order of Close calls in the tests
// decide which open meets a conflict.
class SharedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/sftest-XXXXXX";
    m_dir = mkdtemp(tmpl);
    m_path = ToUtf16((m_dir / "f.bin").string());
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
  std::u16string m_path;
};

TEST_F(SharedFileTest, ModeMatrix) {
  const struct {
    ShareMode held, wanted;
    OpenStatus result;
  } cases[] = {
      {ShareMode::SharedRead, ShareMode::SharedRead, OpenStatus::Ok},
      {ShareMode::SharedRead, ShareMode::Exclusive, OpenStatus::Conflict},
      {ShareMode::Exclusive, ShareMode::SharedRead, OpenStatus::Conflict},
      {ShareMode::Exclusive, ShareMode::Exclusive, OpenStatus::Conflict},
  };
  for (const auto& c : cases) {
    // Both objects are local to the loop body, so their locks are gone before the next case
    // starts. They can conflict within one process because a flock() lock belongs to the open
    // file, not to the process.
    File holder;
    ASSERT_EQ(holder.Open(m_path, FileAccess::ReadWrite, c.held, Disposition::OpenAlways),
              OpenStatus::Ok);
    File other;
    EXPECT_EQ(other.Open(m_path, FileAccess::ReadWrite, c.wanted, Disposition::OpenAlways),
              c.result);
    EXPECT_EQ(other.IsOpen(), c.result == OpenStatus::Ok);
  }
}

TEST_F(SharedFileTest, ConflictAcrossProcessesAndRelease) {
#ifdef _WIN32
  GTEST_SKIP() << "needs fork(); the in-process conflicts check Windows' share modes";
#else
  File holder;
  ASSERT_EQ(
      holder.Open(m_path, FileAccess::ReadWrite, ShareMode::Exclusive, Disposition::OpenAlways),
      OpenStatus::Ok);
  const pid_t pid = fork();
  if (pid == 0) {
    File f;
    _exit(f.Open(m_path, FileAccess::Read, ShareMode::SharedRead, Disposition::OpenAlways) ==
                  OpenStatus::Conflict
              ? 0
              : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  holder.Close();
  File after;
  EXPECT_EQ(after.Open(m_path, FileAccess::Read, ShareMode::SharedRead, Disposition::OpenAlways),
            OpenStatus::Ok);
#endif
}

TEST_F(SharedFileTest, CreateAlwaysTruncatesAndIoWorks) {
  {
    File f;
    ASSERT_EQ(f.Open(m_path, FileAccess::ReadWrite, ShareMode::Exclusive, Disposition::OpenAlways),
              OpenStatus::Ok);
    EXPECT_TRUE(f.WriteAt(0, "hello world", 11));
    EXPECT_TRUE(f.Append("!", 1));
    EXPECT_EQ(f.Size(), 12);
    char buf[32] = {};
    // The file holds 12 bytes, so a read of 32 at offset 6 gets 6. The rest of the zeroed buffer
    // terminates the text for the comparison below.
    EXPECT_EQ(f.ReadAt(6, buf, sizeof buf), 6u) << "short read at end of file";
    EXPECT_STREQ(buf, "world!");
  }
  // The first File went out of scope above; its exclusive lock would otherwise make this open a
  // Conflict.
  File f;
  ASSERT_EQ(f.Open(m_path, FileAccess::ReadWrite, ShareMode::SharedRead, Disposition::CreateAlways),
            OpenStatus::Ok);
  EXPECT_EQ(f.Size(), 0);
}

TEST_F(SharedFileTest, FailuresAreNotConflicts) {
  File f;
  // OpenAlways creates a missing file but not the missing folder above it.
  EXPECT_EQ(f.Open(ToUtf16((m_dir / "none" / "x").string()), FileAccess::ReadWrite,
                   ShareMode::Exclusive, Disposition::OpenAlways),
            OpenStatus::Failed);
  EXPECT_EQ(f.Open(ToUtf16((m_dir / "missing").string()), FileAccess::Read, ShareMode::SharedRead,
                   Disposition::OpenExisting),
            OpenStatus::Failed);
  EXPECT_EQ(f.Open(ToUtf16(m_dir.string()), FileAccess::Read, ShareMode::SharedRead,
                   Disposition::OpenAlways),
            OpenStatus::Failed)
      << "a folder is not a file";
  EXPECT_EQ(f.Open(u"", FileAccess::Read, ShareMode::SharedRead, Disposition::OpenAlways),
            OpenStatus::Failed);
  // A file that was never there counts as deleted.
  EXPECT_TRUE(DeleteFileAt(ToUtf16((m_dir / "never-existed").string())));
}

}  // namespace
