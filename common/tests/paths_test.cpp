// Folder names, path checks and creation on real folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/UpdateFiles.h"
#include "common/paths.h"
#include "platform/utf.h"

namespace fs = std::filesystem;

namespace {

std::u16string u(const fs::path& p) { return platform::ToUtf16(p.string()); }

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pathstest-XXXXXX";
    m_dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(m_dir);
  }
  fs::path m_dir;
};

TEST(IsValidFolderName, Rules) {
  const struct {
    const char16_t* name;
    bool valid;
  } cases[] = {
      {u"reports", true},  {u"a.b c", true},     {u"中文目录", true}, {u"", false},
      {u".hidden", true},  {u"end.", false},     {u" lead", false},   {u"trail ", false},
      {u"\ttab", false},   {u"a\"b", false},     {u"a*b", false},     {u"a/b", false},
      {u"a:b", false},     {u"a<b", false},      {u"a>b", false},     {u"a?b", false},
      {u"a\\b", false},    {u"a|b", false},      {u".", false},       {u"..", false},
      {u"..x", true},      {u".local", true},    {u"...", false},     {u". x", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidFolderName(c.name), c.valid) << platform::ToUtf8(c.name);
  }
}

TEST_F(PathsTest, CheckFolderPathWithoutCreation) {
  const struct {
    std::u16string path;
    int result;
  } cases[] = {
      {u"/", kPathOk},
      {u(m_dir / "a" / "b"), kPathOk},  // need not exist
      {u(m_dir / "a") + u"/", kPathOk},
      {u"relative/path", kPathInvalid},
      {u"", kPathInvalid},
      {u(m_dir) + u"//x", kPathInvalid},
      {u(m_dir / "bad?name"), kPathInvalid},
      {u"/" + std::u16string(kMaxPath, u'a'), kPathInvalid},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckFolderPath(c.path.c_str(), false), c.result) << platform::ToUtf8(c.path);
  }
  EXPECT_EQ(CheckFolderPath(nullptr, false), kPathInvalid);
  EXPECT_FALSE(fs::exists(m_dir / "a")) << "checking creates nothing";
}

TEST_F(PathsTest, CheckFolderPathCreatesEachFolder) {
  const auto target = m_dir / "x" / "y" / "z";
  EXPECT_EQ(CheckFolderPath(u(target).c_str(), true), kPathOk);
  EXPECT_TRUE(fs::is_directory(target));
  // A file where a folder should be makes the path unusable.
  std::ofstream(m_dir / "file").put('x');
  EXPECT_EQ(CheckFolderPath(u(m_dir / "file" / "sub").c_str(), true), kPathInvalid);
}

TEST_F(PathsTest, CreateFolderPathStopsAtTheFirstBadComponent) {
  EXPECT_EQ(CreateFolderPath(u(m_dir / "one" / "two.").c_str()), kPathInvalid);
  EXPECT_TRUE(fs::is_directory(m_dir / "one")) << "folders before the bad component stay";
  EXPECT_FALSE(fs::exists(m_dir / "one" / "two."));

  EXPECT_EQ(CreateFolderPath(u(m_dir / "one").c_str()), kPathOk) << "existing folder";
  EXPECT_EQ(CreateFolderPath(u"/"), kPathOk);
  EXPECT_EQ(CreateFolderPath(u"no/root"), kPathInvalid);
  EXPECT_EQ(CreateFolderPath(nullptr), kPathInvalid);
  EXPECT_EQ(CreateFolderPath((u(m_dir) + u"/p//q").c_str()), kPathInvalid);
  EXPECT_FALSE(fs::exists(m_dir / "q"));

  const std::u16string tooLong = u(m_dir) + u"/" + std::u16string(kMaxPath, u'l');
  EXPECT_EQ(CreateFolderPath(tooLong.c_str()), kPathInvalid);
  for (const auto& entry : fs::directory_iterator(m_dir)) {
    EXPECT_NE(entry.path().filename().string()[0], 'l')
        << "a too-long path is refused, not cut short into another folder";
  }

  if (geteuid() != 0) {  // root ignores folder permissions
    fs::permissions(m_dir, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(CreateFolderPath(u(m_dir / "denied").c_str()), kPathInvalid);
  }
}

TEST_F(PathsTest, GetPathKindTellsFoldersFromEverythingElse) {
  fs::create_directory(m_dir / "文件夹");
  std::ofstream(m_dir / "file.txt") << "x";
  fs::create_directory_symlink(m_dir / "文件夹", m_dir / "link");
  const struct {
    std::u16string path;
    PathKind kind;
  } cases[] = {
      {u"/", PathKind::Folder},
      {u(m_dir / "文件夹"), PathKind::Folder},
      {u(m_dir / "link"), PathKind::Folder},
      {u(m_dir / "file.txt"), PathKind::Other},
      {u"/dev/null", PathKind::Other},
      {u(m_dir / "missing"), PathKind::Missing},
      {u(m_dir / "file.txt" / "below"), PathKind::Missing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetPathKind(c.path.c_str()), c.kind) << platform::ToUtf8(c.path);
  }
  EXPECT_EQ(GetPathKind(nullptr), PathKind::Missing);
}

TEST(GetProgramFolder, IsTheExecutablesFolder) {
  char16_t buf[kMaxPath];
  const int n = GetProgramFolder(buf);
  ASSERT_GT(n, 0);
  EXPECT_EQ(buf[n - 1], u'/');
  EXPECT_EQ(fs::path(platform::ToUtf8(buf)), fs::canonical("/proc/self/exe").parent_path() / "");
}

// The settings file, the instance markers and the Update folder hang off one per-user folder,
// which follows the data home.
TEST(ProgramDataFolder, FollowsTheDataHome) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string kept = saved != nullptr ? saved : "";
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(ProgramDataFolder(), u"/srv/data/Wrenfield/Quillon");
  EXPECT_EQ(UpdateFolder(), u"/srv/data/Wrenfield/Quillon/Update/");
  if (saved != nullptr) {
    setenv("XDG_DATA_HOME", kept.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
