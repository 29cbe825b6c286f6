// The window side of the version check on the offscreen platform, against a real server on
// 127.0.0.1: what each server version leads to and on which thread, the question through the
// message-box seam, the owner going away while the check waits (in process, and at program exit
// in a child process), and the whole road from the version page through the real ferry and the
// real launcher to an offered update.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>
#include <sstream>

#include <gtest/gtest.h>

#include "ferry/tests/UpdateTestSupport.h"
#include "platform/message_box.h"
#include "platform/utf.h"
#include "quillon/app/res/ResourceIds.h"
#include "quillon/app/update/UpdateCheck.h"
#include "quillon/services/ResourceClient.h"
#include "quillon/services/tests/TestHttpServer.h"

using namespace updatetest;

namespace {

// Major 1 in the upper 16 bits and minor 1 in the lower; the version pages below give hexadecimal
// text to compare with it, so "10002" is major 1, minor 2.
constexpr std::int32_t kInstalled = 0x00010001;
// When this variable is set, main() runs exitChild instead of the tests.
const char* const kExitChildVariable = "UPDATE_CHECK_EXIT_CHILD";

// The reply carries no Content-Length, so its body runs until the connection closes.
std::string page(const std::string& version, const std::string& download, const std::string& md5) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html><ver>" + version + "</ver><dwn>" +
         download + "</dwn><md5>" + md5 + "</md5></html>";
}

// What the check thread handed to the download, and whether the check's state has ended.
struct Downloads {
  // The functor runs on the check thread while the test thread counts, so both take this lock.
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> calls;
  // Set once and never cleared, so a single call on the wrong thread is enough to show.
  std::atomic<bool> onUserInterfaceThread{false};

  // The returned functor holds the last strong reference to a token that `alive` only watches.
  // `alive` therefore expires when the final copy of the functor is destroyed, which is how a test
  // sees that the check has let go of its state. The functor also keeps a plain pointer to this
  // object, so the object must outlive every call.
  UpdateCheck::Download functor(std::weak_ptr<void>& alive) {
    auto token = std::make_shared<int>(0);
    alive = token;
    return [this, token](const std::string& address, const std::string& digest) {
      std::lock_guard lock(mutex);
      calls.emplace_back(address, digest);
      if (QThread::currentThread() == qApp->thread()) onUserInterfaceThread = true;
    };
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return calls.size();
  }
};

// Replaces the message box with a fixed answer and records how often, and on which thread, the
// question was asked.
class AnsweringCheck : public UpdateCheck {
 public:
  AnsweringCheck(QWidget* owner, Download download, bool yes)
      : UpdateCheck(owner, std::move(download)), m_yes(yes) {}
  int asked = 0;
  bool askedOnUserInterfaceThread = false;

 protected:
  bool askUpdate() override {
    ++asked;
    askedOnUserInterfaceThread = QThread::currentThread() == qApp->thread();
    return m_yes;
  }

 private:
  bool m_yes;
};

// SetMessageBoxHook hands back the hook it replaces, and the destructor reinstates it. A failed
// ASSERT that leaves the test early therefore cannot leak a hook, with its captured locals, into
// the next test.
struct MessageBoxHookScope {
  explicit MessageBoxHookScope(platform::MessageBoxHook hook)
      : previous(platform::SetMessageBoxHook(std::move(hook))) {}
  ~MessageBoxHookScope() { platform::SetMessageBoxHook(previous); }
  platform::MessageBoxHook previous;
};

// Waits (serving events) until the check's state is gone: its owner was destroyed and its thread
// has ended.
bool waitForEnd(const std::weak_ptr<void>& alive) {
  // Events must be served here: the check thread may itself be waiting for a call queued to this
  // thread, and a plain sleep would block both. After 30 s the result is false.
  return QTest::qWaitFor([&] { return alive.expired(); }, 30000);
}

// Processes whose parent is this one, zombies included.
int childProcesses() {
  int count = 0;
  std::error_code ec;
  // The error_code forms end the loop on a failure instead of throwing.
  for (auto it = fs::directory_iterator("/proc", ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    // Only the all-digit entries of /proc are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadBytes(entry.path() / "stat");
    // The program name stands in parentheses and may itself contain spaces or a closing one, so
    // the last one is searched for. In "12 (a) b) S 7" the text after it is "S 7": state S, parent
    // 7.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    char state = 0;
    int parent = 0;
    fields >> state >> parent;
    if (parent == ::getpid()) ++count;
  }
  return count;
}

// The child run of the exit test: start a check against a server that never answers, wait until
// the parent says the request has arrived, close and destroy the window and end the program.
int exitChild(const char* childSetting) {
  // The setting is the server's address, a '|', and the number of the inherited pipe end to read
  // from.
  const std::string value = childSetting;
  const std::string url = value.substr(0, value.find('|'));
  const int fd = std::stoi(value.substr(value.find('|') + 1));
  auto* owner = new QWidget;
  owner->show();
  auto* check = new UpdateCheck(owner, [](const std::string&, const std::string&) {});
  check->start(platform::ToUtf16(url), kInstalled);
  char byte = 0;
  // Blocks until the server's handler writes its byte, so the window is destroyed while the
  // request is truly pending. Exit code 3 makes the parent's status check fail.
  if (::read(fd, &byte, 1) != 1) return 3;
  owner->close();
  delete owner;
  // Serves whatever the destruction left queued before the program goes on to its end.
  QCoreApplication::processEvents();
  return 0;
}

}  // namespace

TEST(UpdateCheck, EachServerVersionLeadsToItsAction) {
  const std::string md5 = "00112233445566778899aabbccddeeff";
  struct Case {
    const char* name;
    std::string version;
    bool answer;
    int asked;
    bool downloads;
    UpdateDecision decision;
  };
  // The installed version is 1.1. "10002" is 1.2 and asks; "20000" is 2.0 and downloads although
  // the prepared answer is No, since nobody is asked. "5" and "2" both have major 0, so their
  // higher minor does not count.
  const Case cases[] = {
      {"newer minor, Yes", "10002", true, 1, true, UpdateDecision::Ask},
      {"newer minor, No", "10002", false, 1, false, UpdateDecision::Ask},
      {"newer major", "20000", false, 0, true, UpdateDecision::Download},
      {"same", "10001", true, 0, false, UpdateDecision::None},
      {"older major", "5", true, 0, false, UpdateDecision::None},
      {"older minor", "2", true, 0, false, UpdateDecision::None},
  };
  for (const Case& c : cases) {
    TestHttpServer server(TestHttpServer::Reply(page(c.version, "http://h/d/u.bin", md5)));
    QWidget owner;
    Downloads downloads;
    std::weak_ptr<void> alive;
    auto* check = new AnsweringCheck(&owner, downloads.functor(alive), c.answer);
    // No version in the table is -1, so any other value means the signal has come.
    int reported = -1;
    UpdateDecision decision{};
    QObject::connect(check, &UpdateCheck::versionChecked, [&](int v, UpdateDecision d) {
      reported = v;
      decision = d;
    });
    check->start(platform::ToUtf16(server.url("gover.html?sid=1&src=0")), kInstalled);
    // The signal comes only after the check thread has done its work, so the counts checked below
    // are final.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported != -1; }, 30000)) << c.name;
    // The page's text is read as hexadecimal: "10002" must be reported as 65538.
    EXPECT_EQ(reported, static_cast<int>(std::stoul(c.version, nullptr, 16))) << c.name;
    EXPECT_EQ(decision, c.decision) << c.name;
    EXPECT_EQ(check->asked, c.asked) << c.name;
    if (c.asked) {
      EXPECT_TRUE(check->askedOnUserInterfaceThread) << c.name;
    }
    // An ASSERT, because calls[0] is read next and must exist.
    ASSERT_EQ(downloads.count(), c.downloads ? 1u : 0u) << c.name;
    if (c.downloads) {
      EXPECT_EQ(downloads.calls[0], std::make_pair(std::string("http://h/d/u.bin"), md5)) << c.name;
      EXPECT_FALSE(downloads.onUserInterfaceThread) << c.name;
    }
  }
}

TEST(UpdateCheck, UnreachableServerReportsZeroAndNothingHappens) {
  QWidget owner;
  Downloads downloads;
  std::weak_ptr<void> alive;
  auto* check = new AnsweringCheck(&owner, downloads.functor(alive), true);
  int reported = -1;
  QObject::connect(check, &UpdateCheck::versionChecked,
                   [&](int v, UpdateDecision) { reported = v; });
  check->start(u"http://127.0.0.1:1/gover.html", kInstalled);
  ASSERT_TRUE(QTest::qWaitFor([&] { return reported != -1; }, 30000));
  EXPECT_EQ(reported, 0);
  EXPECT_EQ(check->asked, 0);
  EXPECT_EQ(downloads.count(), 0u);
}

TEST(UpdateCheck, TheQuestionGoesThroughTheMessageBoxSeam) {
  TestHttpServer server(TestHttpServer::Reply(page("10002", "http://h/u.bin", "")));
  std::vector<std::tuple<std::u16string, std::u16string, unsigned>> boxes;
  MessageBoxHookScope hook(
      [&](const std::u16string& text, const std::u16string& caption, unsigned flags) {
        boxes.emplace_back(text, caption, flags);
        return platform::mb::kIdYes;
      });
  QWidget owner;
  Downloads downloads;
  std::weak_ptr<void> alive;
  auto* check = new UpdateCheck(&owner, downloads.functor(alive));
  bool reported = false;
  QObject::connect(check, &UpdateCheck::versionChecked, [&] { reported = true; });
  check->start(platform::ToUtf16(server.url("v")), kInstalled);
  ASSERT_TRUE(QTest::qWaitFor([&] { return reported; }, 30000));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(std::get<0>(boxes[0]), u"检查到有新版本软件,您是否要下载更新?");
  char16_t appName[1024] = {};
  ASSERT_EQ(ResourceClient::QueryText(res::kTextProductName, appName, 1024), 1);
  EXPECT_EQ(std::get<1>(boxes[0]), appName);
  EXPECT_EQ(std::get<2>(boxes[0]), platform::mb::kYesNo | platform::mb::kIconQuestion);
  EXPECT_EQ(downloads.count(), 1u);
}

TEST(UpdateCheck, OwnerDestroyedWhileTheQuestionIsOpenCancelsTheDownload) {
  TestHttpServer server(TestHttpServer::Reply(page("10002", "http://h/u.bin", "")));
  auto* owner = new QWidget;
  QPointer<QWidget> watch(owner);
  // Answers Yes after deleting the owner, so only the cancellation can keep the download from
  // starting. `check` must not be used after this.
  MessageBoxHookScope hook([&](const std::u16string&, const std::u16string&, unsigned) {
    delete owner;  // the window closes while its question is up
    return platform::mb::kIdYes;
  });
  Downloads downloads;
  std::weak_ptr<void> alive;
  auto* check = new UpdateCheck(owner, downloads.functor(alive));
  bool reported = false;
  QObject::connect(check, &UpdateCheck::versionChecked, [&] { reported = true; });
  check->start(platform::ToUtf16(server.url("v")), kInstalled);
  // The signal must not come here, so the end is recognised by the token instead.
  ASSERT_TRUE(waitForEnd(alive));
  // Shows that the box really was opened and the owner deleted in it; otherwise the two checks
  // below would prove nothing.
  EXPECT_TRUE(watch.isNull());
  EXPECT_EQ(downloads.count(), 0u);
  EXPECT_FALSE(reported);
}

TEST(UpdateCheck, OwnerDestroyedWhileTheServerNeverAnswers) {
  // These three are declared outside the block because the check thread still uses the functor
  // after the server has gone.
  std::weak_ptr<void> alive;
  Downloads downloads;
  bool reported = false;
  {
    TestHttpServer server([](TestHttpServer& s, int, const std::string&) {
      s.waitUntilStopped();
      return TestHttpServer::After::Close;
    });
    auto* owner = new QWidget;
    auto* check = new AnsweringCheck(owner, downloads.functor(alive), true);
    QObject::connect(check, &UpdateCheck::versionChecked, [&] { reported = true; });
    check->start(platform::ToUtf16(server.url("v")), kInstalled);
    // Deleting the owner before the request has arrived would test a check that is still
    // connecting, not one waiting for its reply.
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(20)));
    delete owner;  // returns at once although the check is still waiting
    // The token still lives, so the delete did not wait for the thread.
    EXPECT_FALSE(alive.expired());
  }  // the server goes away: the check gets its (empty) reply and ends
  ASSERT_TRUE(waitForEnd(alive));
  EXPECT_FALSE(reported);
  EXPECT_EQ(downloads.count(), 0u);
}

TEST(UpdateCheck, ProgramExitIsNotHeldByACheckWaitingForItsReply) {
  int toChild[2];
  ASSERT_EQ(::pipe2(toChild, 0), 0);
  TestHttpServer server([&](TestHttpServer& s, int, const std::string&) {
    const char go = 'g';
    if (::write(toChild[1], &go, 1) != 1) return TestHttpServer::After::Close;
    s.waitUntilStopped();  // never answers
    return TestHttpServer::After::Close;
  });
  const std::string self = QCoreApplication::applicationFilePath().toStdString();
  const std::string childSetting = std::string(kExitChildVariable) + "=" +
                                   server.url("gover.html") + "|" + std::to_string(toChild[0]);
  std::vector<std::string> envStrings{childSetting, "QT_QPA_PLATFORM=offscreen"};
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(self.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  ::close(toChild[0]);

  ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(30)));
  // The check's receive waits 6 s for a byte; the program must be gone well before that.
  int status = -1;
  bool exited = false;
  for (int i = 0; i < 400 && !exited; ++i) {
    exited = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!exited) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!exited) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ::close(toChild[1]);
  ASSERT_TRUE(exited) << "the program was still running 4 s after its window closed";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(UpdateCheck, FromTheVersionPageToAnOfferedUpdate) {
  ScopedDataHome home;
  const std::string payload = "Quillon 1.2 update program\n" + std::string(200000, 'q');
  TestHttpServer fileServer(TestHttpServer::Files({
      {"d/Quillon-1.2.bin", payload},
      {"d/Quillon-1.2.bin.sig", Sign(payload)},
  }));
  TestHttpServer pageServer(
      TestHttpServer::Reply(page("10002", fileServer.url("d/Quillon-1.2.bin"), Md5Hex(payload))));

  MessageBoxHookScope hook(
      [](const std::u16string&, const std::u16string&, unsigned) { return platform::mb::kIdYes; });
  QWidget owner;
  auto* check = new UpdateCheck(&owner);  // the real hand-off: ferry beside this program
  check->start(platform::ToUtf16(pageServer.url("gover.html?sid=1&src=0")), kInstalled);

  const fs::path note = home.updateFolder() / "update.ini";
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(note); }, 30000)) << "ferry left no note";
  const fs::path update = home.updateFolder() / "Quillon-1.2.bin";
  EXPECT_EQ(ReadBytes(update), payload);
  // Nobody waits for ferry, yet once it has ended it leaves no zombie behind.
  EXPECT_TRUE(QTest::qWaitFor([] { return childProcesses() == 0; }, 20000));
  const auto requests = fileServer.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].starts_with("GET /d/Quillon-1.2.bin HTTP/1.1\r\n"));
  EXPECT_TRUE(requests[1].starts_with("GET /d/Quillon-1.2.bin.sig HTTP/1.1\r\n"));

  // The launcher offers what ferry left, and the shell receives the update.
  TempFolder install("e2e-install");
  fs::copy_file(fs::path(QUILLON_TEST_DIR) / "loader", install.path() / "loader");
  fs::copy_file(fs::path(QUILLON_TEST_DIR) / "main_program_stub", install.path() / "quillon");
  WriteBytes(install.path() / "loader.ini", "[run]\nfile=quillon\n");
  const fs::path record = install.path() / "record";
  ASSERT_EQ(RunProgram((install.path() / "loader").string(), {},
                       {{"XDG_DATA_HOME", home.dataHome().string()},
                        {"LOADER_RECORD", record.string()},
                        {"LOADER_ANSWER", "yes"}}),
            0);
  EXPECT_EQ(ReadBytes(record), "BOX|更新提示|软件已经更新,您是否现在升级?|36\nOPEN|" +
                                   update.string() + "\nEND|update opened\n");
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ResourceClient::StartUp();
  int rc = 0;
  // Decided before GoogleTest starts: a child that ran the tests would spawn further children of
  // itself.
  if (const char* childSetting = std::getenv(kExitChildVariable)) {
    rc = exitChild(childSetting);
  } else {
    ::testing::InitGoogleTest(&argc, argv);
    rc = RUN_ALL_TESTS();
  }
  // The exit child passes here too, with its check thread still waiting, so the parent's time
  // limit covers this shutdown as well.
  ResourceClient::ShutDown();
  return rc;
}
