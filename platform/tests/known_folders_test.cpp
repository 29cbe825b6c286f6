// Known folders follow the XDG variables, the user-dirs file, then the home folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/known_folders.h"
#include "platform/utf.h"

namespace fs = std::filesystem;

namespace {

class KnownFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) {
      const char* cur = std::getenv(v);
      m_saved.emplace_back(v, cur ? std::optional<std::string>(cur) : std::nullopt);
      unsetenv(v);
    }
    char tmpl[] = "/tmp/kftest-XXXXXX";
    m_home = mkdtemp(tmpl);
    setenv("HOME", m_home.string().c_str(), 1);
  }
  void TearDown() override {
    for (auto& [k, v] : m_saved) v ? setenv(k.c_str(), v->c_str(), 1) : unsetenv(k.c_str());
    fs::remove_all(m_home);
  }
  std::string utf8(const std::u16string& s) { return platform::ToUtf8(s); }
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
  fs::path m_home;
};

TEST_F(KnownFolders, DefaultsUnderHome) {
#ifdef _WIN32
  GTEST_SKIP() << "XDG folders are Linux's; Windows asks the shell (KnownFoldersWin)";
#else
  EXPECT_EQ(utf8(platform::AppDataFolder()), (m_home / ".local/share").string());
  EXPECT_EQ(utf8(platform::DocumentsFolder()), (m_home / "Documents").string());
#endif
}

TEST_F(KnownFolders, VariablesAndUserDirsWin) {
#ifdef _WIN32
  GTEST_SKIP() << "XDG folders are Linux's; Windows asks the shell (KnownFoldersWin)";
#else
  setenv("XDG_DATA_HOME", "/srv/data/", 1);
  setenv("XDG_CONFIG_HOME", (m_home / "cfg").c_str(), 1);
  fs::create_directories(m_home / "cfg");
  std::ofstream(m_home / "cfg/user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/文档\"\n";
  EXPECT_EQ(utf8(platform::AppDataFolder()), "/srv/data");
  EXPECT_EQ(utf8(platform::DocumentsFolder()), (m_home / "文档").string());
  setenv("XDG_DOCUMENTS_DIR", "/docs", 1);
  EXPECT_EQ(utf8(platform::DocumentsFolder()), "/docs");
  setenv("XDG_DATA_HOME", "relative", 1);  // relative values are ignored, as XDG requires
  EXPECT_EQ(utf8(platform::AppDataFolder()), (m_home / ".local/share").string());
#endif
}

TEST_F(KnownFolders, ExecutablePathIsThisTest) {
#ifdef _WIN32
  GTEST_SKIP() << "reads /proc/self/exe; KnownFoldersWin checks GetModuleFileNameW";
#else
  EXPECT_EQ(fs::path(utf8(platform::ExecutablePath())), fs::canonical("/proc/self/exe"));
#endif
}

}  // namespace

#ifdef _WIN32
// The shell's folders, in the program's form: a drive root, '/' separators, no trailing one.
TEST(KnownFoldersWin, ShellFoldersAreExistingDrivePathsWithSlashes) {
  const std::u16string appData = platform::AppDataFolder();
  const std::u16string documents = platform::DocumentsFolder();
  for (const std::u16string& folder : {appData, documents}) {
    ASSERT_GE(folder.size(), 4u) << platform::ToUtf8(folder);
    EXPECT_EQ(folder.substr(1, 2), u":/") << platform::ToUtf8(folder);
    EXPECT_EQ(folder.find(u'\\'), std::u16string::npos) << platform::ToUtf8(folder);
    EXPECT_NE(folder.back(), u'/');
    EXPECT_TRUE(fs::is_directory(fs::path(folder))) << platform::ToUtf8(folder);
  }
  EXPECT_NE(appData, documents);
}

TEST(KnownFoldersWin, ExecutablePathIsThisTest) {
  const std::u16string exe = platform::ExecutablePath();
  EXPECT_EQ(fs::path(exe).filename(), fs::path("platform_test.exe"));
  EXPECT_EQ(exe.find(u'\\'), std::u16string::npos);
  EXPECT_TRUE(fs::is_regular_file(fs::path(exe)));
}
#endif
