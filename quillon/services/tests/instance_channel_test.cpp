// The one-copy channel on real sockets: a list handed over arrives whole, a running copy that is
// gone or does not answer lets the next start take over, other users and malformed lists are not
// heard, and the folder is the user's private runtime folder or a private one made for it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "quillon/services/InstanceChannel.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quillon::HandoverResult;
using quillon::InstanceListener;

namespace {

class InstanceChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/channel-XXXXXX";
    m_dir = ::mkdtemp(tmpl);
    m_socket = (m_dir / "q.sock").string();
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // Lists received by a listener, as the window would get them.
  struct Received {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<std::string>> lists;
    bool refuse = false;  // as a program whose window does not answer
    InstanceListener::OnPaths sink() {
      return [this](std::vector<std::string> paths) {
        std::lock_guard lock(mutex);
        lists.push_back(std::move(paths));
        changed.notify_all();
        return !refuse;
      };
    }
    std::size_t count() {
      std::lock_guard lock(mutex);
      return lists.size();
    }
  };

  // Sends raw bytes as a peer would and says whether a receipt came back.
  bool sendRaw(const std::vector<std::uint8_t>& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, m_socket.c_str());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    if (!bytes.empty()) {
      EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    ::shutdown(fd, SHUT_WR);
    char receipt = 0;
    const bool got = ::recv(fd, &receipt, 1, 0) == 1;
    ::close(fd);
    return got;
  }

  fs::path m_dir;
  std::string m_socket;
};

TEST_F(InstanceChannelTest, AListHandedOverArrivesWholeAndAnEmptyOneOnlyAsksToRaise) {
  Received received;
  {
    InstanceListener listener(m_socket, received.sink());
    ASSERT_TRUE(listener.IsListening());
    struct stat st {};
    ASSERT_EQ(::stat(m_socket.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "only the user may connect";
    const std::vector<std::string> files = {"/home/u/a b.pdf", "/home/u/文档/c.pdf"};
    EXPECT_EQ(quillon::HandOver(m_socket, files, 2000ms), HandoverResult::Delivered);
    EXPECT_EQ(quillon::HandOver(m_socket, {}, 2000ms), HandoverResult::Delivered);
    ASSERT_EQ(received.count(), 2u);
    EXPECT_EQ(received.lists[0], files);
    EXPECT_TRUE(received.lists[1].empty());
  }
  // A program that cannot take the list (its window hangs) gives no receipt.
  {
    Received refusing;
    refusing.refuse = true;
    InstanceListener listener(m_socket, refusing.sink());
    EXPECT_EQ(quillon::HandOver(m_socket, {"/a.pdf"}, 2000ms), HandoverResult::NoRunningCopy);
    EXPECT_EQ(refusing.count(), 1u);
  }
  EXPECT_FALSE(fs::exists(m_socket)) << "the socket goes with its listener";
  // Nobody listens now: the next start runs on its own.
  EXPECT_EQ(quillon::HandOver(m_socket, {"/a.pdf"}, 500ms), HandoverResult::NoRunningCopy);
}

TEST_F(InstanceChannelTest, ACopyThatIsGoneOrHungLetsTheNextStartTakeOver) {
  // Gone: a socket file nobody listens on.
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, m_socket.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  EXPECT_EQ(quillon::HandOver(m_socket, {"/a.pdf"}, 500ms), HandoverResult::NoRunningCopy);
  // Hung: it listens but never answers (a stopped process): the wait ends, no receipt.
  const int hung = ::socket(AF_UNIX, SOCK_STREAM, 0);
  {
    ::unlink(m_socket.c_str());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, m_socket.c_str());
    ASSERT_EQ(::bind(hung, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(hung, 4), 0);
  }
  EXPECT_EQ(quillon::HandOver(m_socket, {"/a.pdf"}, 300ms), HandoverResult::NoRunningCopy);
  // The new copy takes the name over and is heard; the hung one's end leaves it alone.
  Received received;
  InstanceListener listener(m_socket, received.sink());
  ASSERT_TRUE(listener.IsListening());
  EXPECT_EQ(quillon::HandOver(m_socket, {"/b.pdf"}, 2000ms), HandoverResult::Delivered);
  ::close(hung);
  EXPECT_TRUE(fs::exists(m_socket));
  EXPECT_EQ(received.count(), 1u);
}

TEST_F(InstanceChannelTest, MalformedListsAndOtherUsersAreNotHeard) {
  Received received;
  InstanceListener listener(m_socket, received.sink());
  ASSERT_TRUE(listener.IsListening());
  const std::vector<std::uint8_t> good = quillon::EncodeHandover({"/a.pdf", "/b.pdf"});
  auto withCount = [&](std::uint32_t count) {
    std::vector<std::uint8_t> f = good;
    std::memcpy(f.data() + 4, &count, 4);
    return f;
  };
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back('x');
  std::vector<std::uint8_t> relative = good;
  relative[12] = 'a';  // the first path no longer starts with '/'
  const std::vector<std::vector<std::uint8_t>> bad = {
      {},                                                       // nothing, then the end
      {'G', 'E', 'T', ' ', '/', ' '},                           // not our magic
      std::vector<std::uint8_t>(good.begin(), good.end() - 1),  // cut short
      withCount(3),                                             // a path missing
      withCount(1u << 30),                                      // a count beyond the limit
      trailing,
      relative,
  };
  for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(sendRaw(bad[i])) << i;
  EXPECT_EQ(received.count(), 0u);
  // What cannot even be encoded.
  EXPECT_TRUE(quillon::EncodeHandover({"relative.pdf"}).empty());
  EXPECT_TRUE(quillon::EncodeHandover({std::string("/a\0b", 4)}).empty());
  EXPECT_TRUE(quillon::EncodeHandover({"/" + std::string(5000, 'a')}).empty());
  EXPECT_TRUE(quillon::EncodeHandover(std::vector<std::string>(5000, "/a.pdf")).empty());
  // A good list still arrives after all that.
  EXPECT_TRUE(sendRaw(good));
  ASSERT_EQ(received.count(), 1u);

  // Another user's process (root can become one): connected, but never heard.
  if (::geteuid() != 0) GTEST_SKIP() << "changing user needs root";
  ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(m_socket.c_str(), 0777), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    // Neither a raw list nor HandOver (which also refuses a listener of another user) gets in.
    ::_exit(sendRaw(good) ? 1
            : quillon::HandOver(m_socket, {"/etc/passwd"}, 1000ms) == HandoverResult::Delivered
                ? 2
                : 0);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(received.count(), 1u);
}

TEST_F(InstanceChannelTest, TheFolderIsPrivateAndTheNameCarriesTheDisplay) {
  const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = oldRuntime ? oldRuntime : "";
  const char* oldDisplay = std::getenv("DISPLAY");
  const std::string savedDisplay = oldDisplay ? oldDisplay : "";
  ::chmod(m_dir.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
  ::setenv("DISPLAY", ":94.0", 1);
  EXPECT_EQ(quillon::InstanceChannelFolder(), m_dir.string());
  EXPECT_EQ(quillon::InstanceSocketPath(),
            m_dir.string() + "/5C1E8A3F-7B2D-4E69-9A1C-3D8F6B2E4A71-_94.sock");
  // A runtime folder others may enter, or none: the private folder in /tmp.
  const std::string fallback = "/tmp/quillon-" + std::to_string(::geteuid());
  ::chmod(m_dir.c_str(), 0755);
  EXPECT_EQ(quillon::InstanceChannelFolder(), fallback);
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(quillon::InstanceChannelFolder(), fallback);
  struct stat st {};
  ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  if (saved.empty())
    ::unsetenv("XDG_RUNTIME_DIR");
  else
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  if (savedDisplay.empty())
    ::unsetenv("DISPLAY");
  else
    ::setenv("DISPLAY", savedDisplay.c_str(), 1);
}

}  // namespace
