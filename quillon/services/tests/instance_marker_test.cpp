// The named marker: two holders share one file, it lives in $XDG_RUNTIME_DIR or, without it, in
// the per-user data folder of a fresh home.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/file.h>
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <fcntl.h>
#include <cstdlib>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "quillon/services/InstanceMarker.h"

namespace fs = std::filesystem;
using quillon::InstanceMarker;

namespace {

class InstanceMarkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/marker-XXXXXX";
    m_dir = mkdtemp(tmpl);
    for (const char* v : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "HOME"}) {
      const char* old = std::getenv(v);
      m_saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
  }
  void TearDown() override {
    for (auto& [name, value] : m_saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    fs::remove_all(m_dir);
  }
  fs::path m_dir;
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(InstanceMarkerTest, TwoCopiesShareOneMarkerInTheRuntimeFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "forks the second copy; Windows markers are named events (InstanceMarkerWin)";
#else
  setenv("XDG_RUNTIME_DIR", m_dir.string().c_str(), 1);
  InstanceMarker first(quillon::kInstanceEventName);
  ASSERT_TRUE(first.IsOpen());
  EXPECT_EQ(platform::ToUtf8(first.Path()),
            (m_dir / "5C1E8A3F-7B2D-4E69-9A1C-3D8F6B2E4A71").string());
  // A second process opens the same marker while the first holds it, and nothing is locked.
  const pid_t child = fork();
  if (child == 0) {
    InstanceMarker second(quillon::kInstanceEventName);
    const int fd = open(platform::ToUtf8(second.Path()).c_str(), O_RDONLY);
    const bool unlocked = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    _exit(second.IsOpen() && unlocked ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(first.IsOpen());
#endif
}

TEST_F(InstanceMarkerTest, WithoutARuntimeFolderTheDataFolderOfAFreshHomeHoldsIt) {
#ifdef _WIN32
  GTEST_SKIP() << "the marker is a file below the XDG folders on Linux; a named event on Windows "
                  "(InstanceMarkerWin)";
#else
  unsetenv("XDG_RUNTIME_DIR");
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", m_dir.string().c_str(), 1);
  InstanceMarker marker(quillon::kInstanceEventName);
  ASSERT_TRUE(marker.IsOpen());
  EXPECT_TRUE(
      fs::exists(m_dir / ".local/share/Wrenfield/Quillon/5C1E8A3F-7B2D-4E69-9A1C-3D8F6B2E4A71"));
  // A relative runtime folder is not trusted either.
  setenv("XDG_RUNTIME_DIR", "relative/run", 1);
  EXPECT_EQ(platform::ToUtf8(InstanceMarker::Folder()),
            (m_dir / ".local/share/Wrenfield/Quillon").string());
#endif
}

TEST_F(InstanceMarkerTest, AnUnwritableFolderLeavesTheMarkerClosed) {
#ifdef _WIN32
  GTEST_SKIP() << "the marker is a file below the XDG folders on Linux; a named event on Windows "
                  "(InstanceMarkerWin)";
#else
  setenv("XDG_RUNTIME_DIR", "/proc/self", 1);  // not writable, even for root
  InstanceMarker marker(quillon::kInstanceEventName);
  EXPECT_FALSE(marker.IsOpen());
#endif
}

}  // namespace

#ifdef _WIN32
// Every copy opens the one named event of the session; the event lives while a copy holds it.
TEST(InstanceMarkerWin, CopiesShareOneNamedEventThatEndsWithTheLast) {
  const std::wstring name =
      std::wstring(L"Local\\") + reinterpret_cast<const wchar_t*>(quillon::kInstanceEventName);
  {
    InstanceMarker first(quillon::kInstanceEventName);
    ASSERT_TRUE(first.IsOpen());
    EXPECT_EQ(first.Path(), std::u16string(u"Local\\") + quillon::kInstanceEventName);
    InstanceMarker second(quillon::kInstanceEventName);
    EXPECT_TRUE(second.IsOpen());
    HANDLE outside = OpenEventW(SYNCHRONIZE, FALSE, name.c_str());
    EXPECT_NE(outside, nullptr) << "an outside program finds the running copy";
    if (outside != nullptr) CloseHandle(outside);
  }
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, name.c_str()), nullptr) << "no copy runs any more";
  EXPECT_FALSE(InstanceMarker(u"").IsOpen());
}
#endif
