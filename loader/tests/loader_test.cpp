// The launcher: ComputeFileMd5 in process, and the test build of the launcher as a real process in
// a folder of its own, with a real loader.ini, a stand-in main program that records how it was
// started, and update notes as ferry leaves them.
#ifdef _WIN32
#include <gtest/gtest.h>

// These cases hold files from forked processes, wait with poll and check the signals the program
// inherits; the Windows launcher is started by scripts/windows-test.sh's programs instead.
TEST(Loader, RunsOnLinuxOnly) {
  GTEST_SKIP() << "holds files from forked processes and checks inherited signals (POSIX)";
}
#else
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "common/md5.h"
#include "ferry/tests/UpdateTestSupport.h"
#include "loader/Loader.h"
#include "platform/shared_file.h"
#include "platform/utf.h"

using namespace updatetest;

namespace {

std::u16string u16(const fs::path& p) { return platform::ToUtf16(p.string()); }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Holds the platform's exclusive lock on a file from another process until destroyed. The child
// says on a pipe when it holds the lock: probing for it with an exclusive open of our own would
// hold the lock for a moment too, and a child that opened just then would meet that conflict.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& file) {
    const std::string path = file.string();
    int ready[2] = {-1, -1};
    if (::pipe(ready) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(ready[0]);
      platform::File f;
      if (f.Open(platform::ToUtf16(path), platform::FileAccess::ReadWrite,
                 platform::ShareMode::Exclusive,
                 platform::Disposition::OpenExisting) != platform::OpenStatus::Ok) {
        ::_exit(1);
      }
      const char held = 'h';
      if (::write(ready[1], &held, 1) != 1) ::_exit(1);
      ::pause();
      ::_exit(0);
    }
    ::close(ready[1]);
    // One byte once the lock is held (a loaded machine may take seconds); end of file when the
    // child could not take it, and the test's expectations then fail.
    char held = 0;
    pollfd wait{ready[0], POLLIN, 0};
    if (m_pid > 0 && ::poll(&wait, 1, 30000) == 1) (void)::read(ready[0], &held, 1);
    ::close(ready[0]);
  }
  ~LockHolder() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

 private:
  pid_t m_pid = -1;
};

class LoaderRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(fs::path(QUILLON_TEST_DIR) / "loader", m_install.path() / "loader");
    fs::copy_file(fs::path(QUILLON_TEST_DIR) / "main_program_stub",
                  m_install.path() / "Quillon Main");
    WriteBytes(m_install.path() / "loader.ini", "[run]\nfile=Quillon Main\n");
  }

  fs::path updateFile() const { return m_home.updateFolder() / "Quillon-1.2.bin"; }

  // Leaves an update as ferry does: the file, its signature and the note.
  void leaveUpdate(const std::string& bytes) {
    WriteBytes(updateFile(), bytes);
    WriteBytes(updateFile().string() + ".sig", Sign(bytes));
    writeNote(updateFile().string(), Md5Hex(bytes));
  }
  void writeNote(const std::string& file, const std::string& md5) {
    WriteBytes(m_home.updateFolder() / "update.ini",
               "[update]\nfile=\"" + file + "\"\nmd5=" + md5 + "\n");
  }

  // Runs the launcher; returns the record, including the main program's line once it has started.
  std::vector<std::string> runLoader(const std::string& answer = "no",
                                     const std::string& shell = "",
                                     const std::string& freshHome = "",
                                     const std::vector<std::string>& args = {}) {
    const fs::path record = m_install.path() / "record";
    fs::remove(record);
    std::map<std::string, std::string> env{{"XDG_DATA_HOME", m_home.dataHome().string()},
                                           {"LOADER_RECORD", record.string()},
                                           {"LOADER_ANSWER", answer},
                                           {"LOADER_SHELL", shell}};
    std::vector<std::string> unset;
    if (!freshHome.empty()) {
      env["HOME"] = freshHome;
      unset = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"};
    }
    const int rc = RunProgram((m_install.path() / "loader").string(), args, env, unset);
    EXPECT_EQ(rc, 0);
    std::vector<std::string> out = lines(ReadBytes(record));
    const auto hasMain = [&] {
      return std::any_of(out.begin(), out.end(),
                         [](const std::string& l) { return l.starts_with("MAIN|"); });
    };
    if (std::find(out.begin(), out.end(), "END|main started") != out.end()) {
      // The launcher does not wait for the program; the program writes its line when it runs
      // (within seconds, even on a loaded machine under the sanitizers).
      for (int i = 0; i < 3000 && !hasMain(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        out = lines(ReadBytes(record));
      }
    }
    // Two processes append to the record, so the started program's line may come before or after
    // the launcher's last one; it is listed last.
    std::stable_partition(out.begin(), out.end(),
                          [](const std::string& l) { return !l.starts_with("MAIN|"); });
    return out;
  }

  std::string mainLine(const std::vector<std::string>& paths = {}) const {
    std::string args = "-Loader";
    for (const std::string& p : paths) args += "\x1f" + p;
    return "MAIN|" + args + "|" + m_install.path().string() + "|ignored=0|blocked=0";
  }
  std::string boxLine() const {
    return "BOX|更新提示|软件已经更新,您是否现在升级?|36";  // Yes/No with the question icon
  }

  ScopedDataHome m_home;
  TempFolder m_install{"install"};
};

}  // namespace

TEST(ComputeFileMd5, WholeFileInPiecesOfAtMostOneMebibyte) {
  TempFolder folder("md5");
  struct Case {
    std::size_t size;
    int reads;
  };
  for (const Case& c :
       {Case{0, 1}, Case{3, 1}, Case{1u << 20, 1}, Case{(1u << 20) + 1, 2}, Case{3u << 20, 3}}) {
    std::string bytes(c.size, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
    const fs::path file = folder.path() / ("f" + std::to_string(c.size));
    WriteBytes(file, bytes);
    int reads = 0;
    EXPECT_EQ(ComputeFileMd5(u16(file), &reads), Md5Hex(bytes)) << c.size;
    EXPECT_EQ(reads, c.reads) << c.size;
  }
  EXPECT_EQ(ComputeFileMd5(u16(folder.path() / "missing")), "");
}

TEST(ComputeFileMd5, FileHeldByAnotherProgramGivesAnEmptyDigest) {
  TempFolder folder("md5lock");
  const fs::path file = folder.path() / "held.bin";
  WriteBytes(file, "held");
  {
    LockHolder holder(file);
    EXPECT_EQ(ComputeFileMd5(u16(file)), "");
  }
  EXPECT_EQ(ComputeFileMd5(u16(file)), Md5Hex("held"));
}

TEST_F(LoaderRun, NoNoteStartsTheMainProgramWithDefaultSignalsInItsFolder) {
  // What the launcher inherited (an ignored and a blocked signal) does not reach the program.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGUSR2, &ignore, &previous);
  sigset_t block, oldMask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &block, &oldMask);
  const auto record = runLoader();
  pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGUSR2, &previous, nullptr);
  EXPECT_EQ(record, (std::vector<std::string>{"END|main started", mainLine()}));
}

TEST_F(LoaderRun, FirstRunWithAFreshHomeAndNoXdgVariables) {
  TempFolder home("home");
  EXPECT_EQ(runLoader("yes", "", home.path().string()),
            (std::vector<std::string>{"END|main started", mainLine()}));
  // An update left under the default data folder is found there.
  const fs::path update = home.path() / ".local/share/Wrenfield/Quillon/Update/u.bin";
  WriteBytes(update, "update");
  WriteBytes(update.string() + ".sig", Sign("update"));
  WriteBytes(update.parent_path() / "update.ini",
             "[update]\nfile=" + update.string() + "\nmd5=" + Md5Hex("update") + "\n");
  EXPECT_EQ(runLoader("yes", "", home.path().string()),
            (std::vector<std::string>{boxLine(), "OPEN|" + update.string(), "END|update opened"}));
}

TEST_F(LoaderRun, ACheckedUpdateIsOfferedAndOpenedOnYes) {
  leaveUpdate("new version");
  EXPECT_EQ(runLoader("yes"), (std::vector<std::string>{boxLine(), "OPEN|" + updateFile().string(),
                                                        "END|update opened"}));
  // The note and the update stay: every start offers it again.
  EXPECT_EQ(runLoader("no"), (std::vector<std::string>{boxLine(), "END|main started", mainLine()}));
  EXPECT_TRUE(fs::exists(updateFile()));
  EXPECT_TRUE(fs::exists(m_home.updateFolder() / "update.ini"));
  // A shell that cannot open the update falls through to the main program.
  EXPECT_EQ(runLoader("yes", "fail"),
            (std::vector<std::string>{boxLine(), "OPEN|" + updateFile().string(),
                                      "END|main started", mainLine()}));
}

TEST_F(LoaderRun, NoOfferWithoutAMatchingDigestAndAValidSignature) {
  const std::string bytes = "new version";
  UpdatePublicKey otherPub{};
  UpdateSecretKey otherSecret{};
  ASSERT_TRUE(GenerateUpdateKeyPair(otherPub, otherSecret));
  struct Case {
    const char* name;
    std::function<void()> spoil;
  };
  const Case cases[] = {
      {"md5 in capitals",
       [&] {
         std::string upper = Md5Hex(bytes);
         for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         writeNote(updateFile().string(), upper);
       }},
      {"file changed after ferry finished", [&] { WriteBytes(updateFile(), "other bytes"); }},
      {"file and md5 both rewritten",
       [&] {
         WriteBytes(updateFile(), "other bytes");
         writeNote(updateFile().string(), Md5Hex("other bytes"));
       }},
      {"signature missing", [&] { fs::remove(updateFile().string() + ".sig"); }},
      {"signature by another key",
       [&] { WriteBytes(updateFile().string() + ".sig", Sign(bytes, otherSecret)); }},
      {"update file missing", [&] { fs::remove(updateFile()); }},
      {"empty file value", [&] { writeNote("", Md5Hex(bytes)); }},
      {"note without its section",
       [&] { WriteBytes(m_home.updateFolder() / "update.ini", "file=x\nmd5=y\n"); }},
  };
  for (const Case& c : cases) {
    leaveUpdate(bytes);
    c.spoil();
    EXPECT_EQ(runLoader("yes"), (std::vector<std::string>{"END|main started", mainLine()}))
        << c.name;
  }
  // An update held open by another program has no digest: no offer.
  leaveUpdate(bytes);
  LockHolder holder(updateFile());
  EXPECT_EQ(runLoader("yes"), (std::vector<std::string>{"END|main started", mainLine()}));
}

TEST_F(LoaderRun, WithoutAProgramToStartTheLauncherEndsQuietly) {
  const std::pair<const char*, std::string> cases[] = {
      {"no loader.ini", ""},
      {"empty file value", "[run]\nfile=\n"},
      {"command too long", "[run]\nfile=" + std::string(300, 'x') + "\n"},
      {"program missing", "[run]\nfile=absent\n"},
  };
  for (const auto& [name, ini] : cases) {
    fs::remove(m_install.path() / "loader.ini");
    if (!ini.empty()) WriteBytes(m_install.path() / "loader.ini", ini);
    EXPECT_EQ(runLoader(), std::vector<std::string>{"END|main not started"}) << name;
  }
}

// Open with: the files the desktop (or a terminal) gave the launcher reach the program after
// -Loader, each one argument, relative ones made absolute (the program runs in its own folder).
TEST_F(LoaderRun, PathsGivenToTheLauncherArePassedOnAfterLoader) {
  const std::string cwd = fs::current_path().string();
  const std::string odd = "/tmp/a b; $(touch pwned) `x` 'q' \"d\" *.pdf";
  const std::vector<std::string> args = {
      "/docs/one.pdf", "rel/two.pdf", "./three.pdf",   odd, "-platform", "",
      "-Loader",       "中文.pdf",    "up/../four.pdf"};
  EXPECT_EQ(
      runLoader("no", "", "", args),
      (std::vector<std::string>{"END|main started",
                                mainLine({"/docs/one.pdf", cwd + "/rel/two.pdf", cwd + "/three.pdf",
                                          odd, cwd + "/-platform", cwd + "/-Loader",
                                          cwd + "/中文.pdf", cwd + "/up/../four.pdf"})}));
  EXPECT_FALSE(fs::exists(m_install.path() / "pwned"));
  EXPECT_FALSE(fs::exists(fs::path(cwd) / "pwned"));
  // A checked update is still offered first; No starts the program with the paths.
  leaveUpdate("new version");
  EXPECT_EQ(runLoader("no", "", "", {"/docs/one.pdf"}),
            (std::vector<std::string>{boxLine(), "END|main started", mainLine({"/docs/one.pdf"})}));
  // Many long paths: there is no command line to overflow, only separate arguments.
  std::vector<std::string> many;
  for (int i = 0; i < 200; ++i)
    many.push_back("/archive/" + std::string(200, 'a' + i % 26) + ".pdf");
  fs::remove(m_home.updateFolder() / "update.ini");
  EXPECT_EQ(runLoader("no", "", "", many),
            (std::vector<std::string>{"END|main started", mainLine(many)}));
}
#endif
