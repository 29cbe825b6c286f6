// The settings store against real files: the first-run image byte for byte, in-place rewrites,
// the full directory, capacities, hostile headers, and real second processes holding or writing
// the file at the same time.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/paths.h"
#include "platform/known_folders.h"
#include "platform/utf.h"
#include "quillon/services/ConfigFile.h"

namespace fs = std::filesystem;
using namespace ConfigFile;

namespace {

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/cfgtest-XXXXXX";
    m_dir = mkdtemp(tmpl);
    m_path = m_dir / "quillon.cfg";
    m_upath = platform::ToUtf16(m_path.string());
    // Set again for every test, so a shorter policy left behind by a test that stopped early does
    // not carry over.
    SetRetryPolicy({1000, 200});
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::vector<std::uint8_t> bytes() const {
    std::ifstream in(m_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void writeBytes(const std::vector<std::uint8_t>& b) const {
    std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  static std::uint32_t at(const std::vector<std::uint8_t>& b, std::size_t off) {
    return b[off] | b[off + 1] << 8 | b[off + 2] << 16 |
           static_cast<std::uint32_t>(b[off + 3]) << 24;
  }
  static void put(std::vector<std::uint8_t>& b, std::size_t off, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  std::int32_t readInt(std::uint32_t id, std::int32_t preset) const {
    std::int32_t v = preset;
    ReadRecord(m_upath, id, &v, sizeof v);
    return v;
  }

  fs::path m_dir;
  fs::path m_path;
  std::u16string m_upath;
};

TEST_F(ConfigFileTest, FirstRunBuildsTheThreeRecordImage) {
  EXPECT_FALSE(IsInitialised(m_upath));
  ASSERT_TRUE(fs::exists(m_path)) << "the first access leaves an empty file";
  EXPECT_EQ(fs::file_size(m_path), 0u);
  EXPECT_EQ(ReadRecord(m_upath, kRecOutputType, nullptr, 4), 0);

#ifdef _WIN32
  // Windows takes the shell's Documents folder (the Wine prefix in the build folder has its own).
  const fs::path docs = fs::path(platform::DocumentsFolder());
  ASSERT_TRUE(ApplyFirstRunDefaults(m_upath));
  const std::u16string folder = platform::DocumentsFolder() + u"/Quillon";
#else
  const fs::path docs = m_dir / "docs";
  setenv("XDG_DOCUMENTS_DIR", docs.string().c_str(), 1);
  ASSERT_TRUE(ApplyFirstRunDefaults(m_upath));
  unsetenv("XDG_DOCUMENTS_DIR");
  const std::u16string folder = platform::ToUtf16((docs / "Quillon").string());
#endif
  EXPECT_TRUE(fs::is_directory(docs / "Quillon"));

  const auto b = bytes();
  ASSERT_EQ(b.size(), 1756u);
  EXPECT_EQ(at(b, 0), 0x00010001u);
  EXPECT_EQ(at(b, 4), 3u);
  EXPECT_EQ(at(b, 8), 1756u);
  EXPECT_EQ(at(b, 12), 100u);
  EXPECT_EQ(at(b, 16), 1756u);
  EXPECT_EQ(std::memcmp(&b[20], "velcfg\0\0", 8), 0);
  const std::uint32_t dir[3][3] = {{5, 1228, 520}, {6, 1748, 4}, {7, 1752, 4}};
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(at(b, 28 + 12 * i + 4 * k), dir[i][k]);
  }
  for (std::size_t off = 28 + 36; off < 1228; ++off) ASSERT_EQ(b[off], 0) << off;
  EXPECT_EQ(std::memcmp(&b[1228], folder.data(), folder.size() * 2), 0);
  for (std::size_t off = 1228 + folder.size() * 2; off < 1748; ++off) ASSERT_EQ(b[off], 0);
  EXPECT_EQ(at(b, 1748), 0u);
  EXPECT_EQ(at(b, 1752), 1u);

  EXPECT_TRUE(IsInitialised(m_upath));
  EXPECT_FALSE(ApplyFirstRunDefaults(m_upath)) << "runs once only";
  char16_t out[kMaxPath];
  EXPECT_EQ(ReadOutputFolder(m_upath, out, sizeof out), 520);
  EXPECT_EQ(std::u16string(out), folder);
}

// A login as it is: HOME set, no XDG variable, so the settings folder sits below the hidden
// ~/.local/share and the output folder below ~/Documents.
TEST_F(ConfigFileTest, FirstRunInARealHome) {
#ifdef _WIN32
  GTEST_SKIP() << "follows HOME and the XDG folders; Windows asks the shell "
                  "(FirstRunBuildsTheThreeRecordImage)";
#else
  const char* saved[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"};
  std::vector<std::pair<std::string, const char*> > restore;
  for (const char* name : saved) {
    const char* v = std::getenv(name);
    restore.emplace_back(name, v != nullptr ? strdup(v) : nullptr);
    unsetenv(name);
  }
  setenv("HOME", m_dir.string().c_str(), 1);

  const std::u16string path = DefaultPath();
  const fs::path expected = m_dir / ".local" / "share" / "Wrenfield" / "Quillon" / "quillon.cfg";
  EXPECT_EQ(path, platform::ToUtf16(expected.string()));
  EXPECT_TRUE(fs::is_directory(expected.parent_path()));
  EXPECT_FALSE(IsInitialised(path));
  EXPECT_TRUE(ApplyFirstRunDefaults(path));
  EXPECT_EQ(fs::file_size(expected), 1756u);
  EXPECT_TRUE(fs::is_directory(m_dir / "Documents" / "Quillon"));
  char16_t folder[kMaxPath];
  ReadOutputFolder(path, folder, sizeof folder);
  EXPECT_EQ(std::u16string(folder), platform::ToUtf16((m_dir / "Documents" / "Quillon").string()));

  for (auto& [name, value] : restore) {
    if (value != nullptr) setenv(name.c_str(), value, 1);
    free(const_cast<char*>(value));
  }
#endif
}

TEST_F(ConfigFileTest, RewriteChangesOnlyTheRecordBytes) {
  ASSERT_TRUE(MarkInitialised(m_upath));
  const std::int32_t a = 1, c = 2;
  // A write returns the total size of the image afterwards: 1228 + 4 = 1232 here, then 1236 for
  // the second record. The rewrite further down keeps 1236, which shows that nothing was appended.
  EXPECT_EQ(WriteRecord(m_upath, kRecOutputType, 4, &a), 1232);
  EXPECT_EQ(WriteRecord(m_upath, kRecPrompt, 4, &c), 1236);
  auto before = bytes();
  const std::int32_t b2 = 0x11223344;
  EXPECT_EQ(WriteRecord(m_upath, kRecOutputType, 4, &b2), 1236);
  auto after = bytes();
  ASSERT_EQ(before.size(), after.size());
  // Patches the expected copy at the first record's data, so the comparison fails if the rewrite
  // touched any other byte, header and directory included.
  put(before, 1228, 0x11223344);
  EXPECT_EQ(before, after);
  EXPECT_EQ(readInt(6, -1), 0x11223344);
  EXPECT_EQ(readInt(7, -1), 2);
}

TEST_F(ConfigFileTest, TheHundredAndFirstRecordIsDropped) {
  // IDs 1000 to 1100 make 101 writes for 100 entries. The last one also returns a positive size,
  // so the return value does not reveal the drop; only the count, the total and the missing ID
  // 1100 do.
  for (std::int32_t id = 1000; id < 1101; ++id) {
    EXPECT_GT(WriteRecord(m_upath, static_cast<std::uint32_t>(id), 4, &id), 0);
  }
  const auto b = bytes();
  EXPECT_EQ(at(b, 4), 100u);
  EXPECT_EQ(at(b, 8), 1228u + 400u);
  for (std::int32_t id = 1000; id < 1100; ++id) EXPECT_EQ(readInt(id, -1), id);
  EXPECT_EQ(readInt(1100, -1), -1);
}

TEST_F(ConfigFileTest, OutputFolderCapacityAndLengthLimits) {
  std::u16string exact(kMaxPath, u'a');
  exact[0] = u'/';
  WriteOutputFolder(m_upath, exact.c_str());
  char16_t small[kMaxPath];
  std::fill(std::begin(small), std::end(small), u'x');
  EXPECT_EQ(ReadRecord(m_upath, kRecOutputFolder, small, 519), 0);
  EXPECT_EQ(small[0], u'x') << "destination untouched when the record does not fit";
  char16_t full[261] = {};
  EXPECT_EQ(ReadOutputFolder(m_upath, full, 520), 520);
  EXPECT_EQ(std::u16string(full, kMaxPath), exact)
      << "260 characters fill the record, no terminator";

  std::u16string tooLong(261, u'b');
  WriteOutputFolder(m_upath, tooLong.c_str());
  EXPECT_EQ(ReadOutputFolder(m_upath, full, 520), 520);
  EXPECT_EQ(full[0], 0) << "a folder over 260 characters is stored as an empty one";
  EXPECT_EQ(at(bytes(), 4), 1u) << "record 5 was rewritten in place";
}

TEST_F(ConfigFileTest, ForeignShortAndLyingFilesReadAsEmptyAndAreRebuilt) {
  struct Case {
    const char* name;
    std::function<std::vector<std::uint8_t>()> make;
  };
  auto valid = [] {
    std::vector<std::uint8_t> b(1232, 0);
    put(b, 4, 1);
    put(b, 8, 1232);
    put(b, 12, 100);
    put(b, 16, 1232);
    std::memcpy(&b[20], "velcfg", 6);
    put(b, 28, 6);
    put(b, 32, 1228);
    put(b, 36, 4);
    put(b, 1228, 42);
    return b;
  };
  const Case cases[] = {
      {"40 bytes",
       [&] {
         auto b = valid();
         b.resize(40);
         return b;
       }},
      {"foreign magic",
       [&] {
         auto b = valid();
         b[20] = 'x';
         return b;
       }},
      {"total beyond file",
       [&] {
         auto b = valid();
         put(b, 8, 0xFFFFFFF0);
         put(b, 16, 0xFFFFFFF0);
         return b;
       }},
      {"total under header",
       [&] {
         auto b = valid();
         put(b, 8, 100);
         put(b, 16, 100);
         return b;
       }},
      {"count past capacity",
       [&] {
         auto b = valid();
         put(b, 4, 0xFFFFFFFF);
         return b;
       }},
      {"next apart from total",
       [&] {
         auto b = valid();
         put(b, 16, 0x7FFFFFFF);
         return b;
       }},
      {"capacity not 100",
       [&] {
         auto b = valid();
         put(b, 12, 5000);
         return b;
       }},
      {"truncated data",
       [&] {
         auto b = valid();
         b.resize(1230);
         return b;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto original = c.make();
    writeBytes(original);
    EXPECT_FALSE(IsInitialised(m_upath));
    EXPECT_EQ(readInt(6, -7), -7) << "no record is invented";
    const std::int32_t v = 9;
    EXPECT_EQ(WriteRecord(m_upath, kRecPrompt, 4, &v), 1232);
    const auto b = bytes();
    ASSERT_GE(b.size(), 1232u);
    EXPECT_EQ(at(b, 4), 1u);
    EXPECT_EQ(readInt(7, -1), 9);
    EXPECT_EQ(readInt(6, -7), -7);
    // Old bytes past the new image stay where they were.
    for (std::size_t off = 1232; off < original.size(); ++off) ASSERT_EQ(b[off], original[off]);
  }
  // The control case: the same image without damage reads record 6.
  writeBytes(valid());
  EXPECT_EQ(readInt(6, -7), 42);
}

TEST_F(ConfigFileTest, EntryPointingOutsideTheImageReadsAsAbsent) {
  const std::int32_t v = 5;
  WriteRecord(m_upath, kRecOutputType, 4, &v);
  auto b = bytes();
  put(b, 32, 1230);  // offset + size runs past total size 1232
  writeBytes(b);
  EXPECT_EQ(readInt(6, -1), -1);
  put(b, 32, 4);  // inside the header
  writeBytes(b);
  EXPECT_EQ(readInt(6, -1), -1);
}

#ifndef _WIN32
// Runs config_writer; returns its pid after it printed "ready".
pid_t spawnWriter(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    std::vector<char*> argv;
    std::string exe = std::getenv("CONFIG_WRITER");
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  char buf[16] = {};
  const ssize_t n = read(fds[0], buf, 6);
  close(fds[0]);
  return (n == 6 && std::strncmp(buf, "ready", 5) == 0) ? pid : -1;
}
#endif

#ifndef _WIN32
int waitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

TEST_F(ConfigFileTest, AReaderInAnotherProcessDelaysAWrite) {
#ifdef _WIN32
  GTEST_SKIP() << "forks a second process holding the file (POSIX)";
#else
  const std::int32_t v = 3;
  ASSERT_GT(WriteRecord(m_upath, kRecOutputType, 4, &v), 0);

  // With few retries the held file makes the write give up and change nothing.
  const auto heldFrom = std::chrono::steady_clock::now();
  pid_t holder = spawnWriter({"hold", m_path.string(), "1500"});
  ASSERT_GT(holder, 0);
  SetRetryPolicy({3, 10});
  const std::int32_t w = 4;
  EXPECT_EQ(WriteRecord(m_upath, kRecOutputType, 4, &w), 0);
  EXPECT_EQ(readInt(6, -1), 3) << "readers share with the holder";

  // With the normal retries the write waits for the holder to close, then lands.
  SetRetryPolicy({1000, 200});
  EXPECT_EQ(WriteRecord(m_upath, kRecOutputType, 4, &w), 1232);
  // The holder kept the file for 1.5 s after it said "ready", so the write cannot have landed
  // sooner than that.
  EXPECT_GE(std::chrono::steady_clock::now() - heldFrom, std::chrono::milliseconds(1500));
  EXPECT_EQ(waitExit(holder), 0);
  EXPECT_EQ(readInt(6, -1), 4);
#endif
}

TEST_F(ConfigFileTest, TwoProcessesWritingDifferentRecordsLoseNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "forks writer processes (POSIX)";
#else
  ASSERT_TRUE(MarkInitialised(m_upath));
  const pid_t a = spawnWriter({"write", m_path.string(), "6", "300"});
  const pid_t b = spawnWriter({"write", m_path.string(), "7", "300"});
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(waitExit(a), 0);
  EXPECT_EQ(waitExit(b), 0);
  EXPECT_EQ(readInt(6, -1), 300);
  EXPECT_EQ(readInt(7, -1), 300);
  const auto bytesNow = bytes();
  EXPECT_EQ(at(bytesNow, 4), 2u);
  EXPECT_EQ(at(bytesNow, 8), 1236u);
  EXPECT_TRUE(IsInitialised(m_upath));
#endif
}

TEST_F(ConfigFileTest, UnopenablePathFailsQuietly) {
  // The parent folder does not exist, so the file can be neither opened nor created; every call
  // must report failure through its return value.
  const std::u16string bad = platform::ToUtf16((m_dir / "missing" / "x.cfg").string());
  const std::int32_t v = 1;
  EXPECT_EQ(WriteRecord(bad, kRecOutputType, 4, &v), 0);
  EXPECT_FALSE(MarkInitialised(bad));
  EXPECT_FALSE(IsInitialised(bad));
  EXPECT_EQ(ReadRecord(bad, kRecOutputType, nullptr, 4), 0);
}

}  // namespace
