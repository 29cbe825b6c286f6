// The listener runs on a thread of its own and the window only hears of complete lists, so no
// peer, slow or hostile, can hold up the window's thread. Credentials are checked both ways: the
// listener refuses peers of other users, and HandOver refuses a listener of another user (a
// socket planted where ours should be).
#include "quillon/services/InstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/utf.h"
#include "quillon/services/InstanceMarker.h"

namespace quillon {

namespace {

// A folder only this user may enter: ours, a real folder (no link), no access for others.
bool isPrivateFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

std::string displayName() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') display = std::getenv("WAYLAND_DISPLAY");
  std::string name = display != nullptr && *display != '\0' ? display : "nodisplay";
  // ":94.0" and ":94" are one display; the screen number does not make a second one.
  if (const auto colon = name.rfind(':'); colon != std::string::npos) {
    if (const auto dot = name.find('.', colon); dot != std::string::npos) name.resize(dot);
  }
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') c = '_';
  }
  return name;
}

bool peerIsThisUser(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && size == sizeof cred &&
         cred.uid == ::geteuid();
}

bool socketAddress(const std::string& path, sockaddr_un& addr) {
  addr = {};
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

std::int64_t msLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return std::max<std::int64_t>(0, left.count());
}

}  // namespace

std::string InstanceChannelFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && isPrivateFolder(runtime)) return runtime;
  const std::string folder = "/tmp/quillon-" + std::to_string(::geteuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return isPrivateFolder(folder) ? folder : std::string();
}

std::string InstanceSocketPath() {
  const std::string folder = InstanceChannelFolder();
  if (folder.empty()) return {};
  return folder + "/" + platform::ToUtf8(kInstanceEventName) + "-" + displayName() + ".sock";
}

HandoverResult HandOver(const std::string& socketPath, const std::vector<std::string>& paths,
                        std::chrono::milliseconds wait) {
  sockaddr_un addr;
  const std::vector<std::uint8_t> frame = EncodeHandover(paths);
  if (frame.empty() || !socketAddress(socketPath, addr)) return HandoverResult::NoRunningCopy;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return HandoverResult::NoRunningCopy;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  bool delivered = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
      peerIsThisUser(fd)) {
    std::size_t sent = 0;
    while (sent < frame.size()) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, static_cast<int>(msLeft(deadline))) <= 0) break;
      const ssize_t n =
          ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    if (sent == frame.size()) {
      ::shutdown(fd, SHUT_WR);
      pollfd p{fd, POLLIN, 0};
      char receipt = 0;
      delivered = ::poll(&p, 1, static_cast<int>(msLeft(deadline))) > 0 &&
                  ::recv(fd, &receipt, 1, MSG_DONTWAIT) == 1 && receipt == 'K';
    }
  }
  ::close(fd);
  return delivered ? HandoverResult::Delivered : HandoverResult::NoRunningCopy;
}

InstanceListener::InstanceListener(std::string socketPath, OnPaths onPaths)
    : m_path(std::move(socketPath)), m_onPaths(std::move(onPaths)) {
  sockaddr_un addr;
  if (!socketAddress(m_path, addr)) return;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  // Whatever is there belongs to a copy that is gone or did not answer (the caller tried it).
  ::unlink(m_path.c_str());
  const mode_t old = ::umask(077);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  ::umask(old);
  struct stat st {};
  if (!bound || ::listen(fd, 16) != 0 || ::stat(m_path.c_str(), &st) != 0 ||
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_wake) != 0) {
    ::close(fd);
    return;
  }
  m_inode = st.st_ino;
  m_fd = fd;
  m_thread = std::thread([this] { run(); });
}

InstanceListener::~InstanceListener() {
  if (m_fd < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::send(m_wake[1], &byte, 1, MSG_NOSIGNAL);
  m_thread.join();
  // A later copy may have taken the name over (this one did not answer): leave its socket.
  struct stat st {};
  if (::stat(m_path.c_str(), &st) == 0 && st.st_ino == m_inode) ::unlink(m_path.c_str());
  ::close(m_fd);
  ::close(m_wake[0]);
  ::close(m_wake[1]);
}

void InstanceListener::run() {
  struct Peer {
    int fd;
    std::chrono::steady_clock::time_point deadline;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Peer> peers;
  for (;;) {
    std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_fd, POLLIN, 0}};
    for (const Peer& p : peers) fds.push_back({p.fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) break;
    if (fds[1].revents & POLLIN) {
      const int peer = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (peer >= 0) {
        if (peerIsThisUser(peer)) {
          peers.push_back({peer, std::chrono::steady_clock::now() + kPeerDeadline, {}});
        } else {
          ::close(peer);  // another user's process: not heard
        }
      }
    }
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t i = 2; i < fds.size(); ++i) {
      Peer& p = peers[i - 2];
      bool done = now > p.deadline;
      if (!done && fds[i].revents != 0) {
        std::uint8_t buffer[4096];
        const ssize_t n = ::recv(p.fd, buffer, sizeof buffer, 0);
        if (n > 0) p.bytes.insert(p.bytes.end(), buffer, buffer + n);
        std::vector<std::string> paths;
        const FrameState state = DecodeHandover(p.bytes.data(), p.bytes.size(), paths);
        if (state == FrameState::Complete) {
          if (m_onPaths(std::move(paths))) {
            const char receipt = 'K';
            [[maybe_unused]] const ssize_t s = ::send(p.fd, &receipt, 1, MSG_NOSIGNAL);
          }
          done = true;
        } else if (state == FrameState::Invalid || n == 0 ||
                   (n < 0 && errno != EAGAIN && errno != EINTR)) {
          done = true;
        }
      }
      if (done) {
        ::close(p.fd);
        p.fd = -1;
      }
    }
    peers.erase(std::remove_if(peers.begin(), peers.end(), [](const Peer& p) { return p.fd < 0; }),
                peers.end());
  }
  for (const Peer& p : peers) ::close(p.fd);
}

}  // namespace quillon
