// Folder names, path checks and creation on real folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/UpdateFiles.h"
#include "common/paths.h"
#include "platform/known_folders.h"
#include "platform/utf.h"

namespace fs = std::filesystem;

namespace {

std::u16string u(const fs::path& p) { return p.u16string(); }

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's of this array and creates the folder; m_dir keeps its own copy of
    // the name.
    char tmpl[] = "/tmp/pathstest-XXXXXX";
    m_dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    // One test takes the owner's write permission away; without giving it back, remove_all could
    // not delete the folder's entries.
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
      {u"reports", true}, {u"a.b c", true},  {u"中文目录", true}, {u"", false},
      {u".hidden", true}, {u"end.", false},  {u" lead", false},   {u"trail ", false},
      {u"\ttab", false},  {u"a\"b", false},  {u"a*b", false},     {u"a/b", false},
      {u"a:b", false},    {u"a<b", false},   {u"a>b", false},     {u"a?b", false},
      {u"a\\b", false},   {u"a|b", false},   {u".", false},       {u"..", false},
      {u"..x", true},     {u".local", true}, {u"...", false},     {u". x", true},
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
  // mkdir reports EEXIST for the plain file, which alone would be accepted; the folder check that
  // follows it is what refuses the path.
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

  // A Windows folder's read-only mark does not stop files being made in it.
#ifndef _WIN32
  if (geteuid() != 0) {  // root ignores folder permissions
    fs::permissions(m_dir, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(CreateFolderPath(u(m_dir / "denied").c_str()), kPathInvalid);
  }
#endif
}

TEST_F(PathsTest, GetPathKindTellsFoldersFromEverythingElse) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links, /dev/null and '/' as a folder are Linux's";
#else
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
#endif
}

TEST(GetProgramFolder, IsTheExecutablesFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "reads /proc/self/exe; WindowsPaths checks the Windows form";
#else
  char16_t buf[kMaxPath];
  const int n = GetProgramFolder(buf);
  ASSERT_GT(n, 0);
  EXPECT_EQ(buf[n - 1], u'/');
  EXPECT_EQ(fs::path(platform::ToUtf8(buf)), fs::canonical("/proc/self/exe").parent_path() / "");
#endif
}

// The settings file, the instance markers and the Update folder hang off one per-user folder,
// which follows the data home.
TEST(ProgramDataFolder, FollowsTheDataHome) {
#ifdef _WIN32
  GTEST_SKIP() << "the data home is XDG_DATA_HOME on Linux; WindowsPaths checks the shell's";
#else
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
#endif
}

#ifdef _WIN32
TEST(WindowsPaths, DriveRootsAndTheProgramsFolders) {
  const struct {
    const char16_t* path;
    bool rooted;
  } cases[] = {
      {u"C:/Users", true}, {u"c:\\Users", true},       {u"Z:/", true},
      {u"/tmp", true},     {u"\\tmp", true},           {u"C:Users", false},
      {u"Users/x", false}, {u"//server/share", false}, {u"1:/x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsDriveRootPath(c.path), c.rooted) << platform::ToUtf8(c.path);
  }
  EXPECT_EQ(ProgramDataFolder(), platform::AppDataFolder() + u"/Wrenfield/Quillon");
  char16_t buf[260];
  const int n = GetProgramFolder(buf);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::u16string(buf) + u"common_test.exe", platform::ExecutablePath());
}

TEST_F(PathsTest, WindowsSeparatorsCreateEveryFolder) {
  // fs::absolute gives the drive and backslashes: "Z:\\tmp\\pathstest-…\\a\\文件夹".
  const std::u16string path = u(fs::absolute(m_dir)) + u"\\a\\文件夹";
  EXPECT_EQ(CreateFolderPath(path.c_str()), kPathOk);
  EXPECT_TRUE(fs::is_directory(m_dir / "a" / fs::path(u"文件夹")));
  EXPECT_EQ(GetPathKind(path.c_str()), PathKind::Folder);
}
#endif

}  // namespace
