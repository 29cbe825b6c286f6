// One thread owns the helpers: it alone spawns, reads and ends them, so no helper is touched by
// two threads. Others only queue requests and cancellations under the mutex and wake it through a
// socket pair. Helpers are spawned (not forked) because this process runs Qt's threads, and they
// talk over a socket so that a helper that died cannot raise SIGPIPE in the window's process.
#include "quillon/app/opener/DocOpener.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace opener {

DocOpener::DocOpener(std::string helper, OnReply onReply)
    : m_helper(std::move(helper)), m_onReply(std::move(onReply)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_wake) != 0) {
    m_wake[0] = m_wake[1] = -1;
  }
  m_thread = std::thread([this] { run(); });
}

DocOpener::~DocOpener() {
  stopThread();
  for (int fd : m_wake) {
    if (fd >= 0) ::close(fd);
  }
}

void DocOpener::wake() {
  if (m_wake[1] < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::send(m_wake[1], &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool DocOpener::spawn() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  const std::string parent = std::to_string(::getpid());
  char* argv[] = {const_cast<char*>(m_helper.c_str()), const_cast<char*>(parent.c_str()), nullptr};
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, m_helper.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return false;
  }
  Helper h;
  h.pid = pid;
  h.fd = fds[0];
  std::lock_guard lock(m_mutex);
  m_helpers.push_back(std::move(h));
  return true;
}

void DocOpener::send(Helper& h, const std::vector<std::uint8_t>& frame) {
  std::size_t sent = 0;
  while (sent < frame.size()) {
    const ssize_t n = ::send(h.fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
}

void DocOpener::kill(Helper& h) {
  if (h.pid > 0) ::kill(h.pid, SIGKILL);
}

void DocOpener::end(Helper& h) {
  if (h.pid > 0) {
    ::kill(h.pid, SIGKILL);
    ::waitpid(h.pid, nullptr, 0);
  }
  if (h.fd >= 0) ::close(h.fd);
  h.pid = -1;
  h.fd = -1;
}

bool DocOpener::waitAndRead(std::vector<OpenReply>& replies) {
  std::vector<pollfd> fds;
  {
    std::lock_guard lock(m_mutex);
    fds.push_back({m_wake[0], POLLIN, 0});
    for (const Helper& h : m_helpers) fds.push_back({h.fd, POLLIN, 0});
  }
  deliver(replies);
  if (::poll(fds.data(), fds.size(), 250) < 0 && errno != EINTR) return false;
  if (fds[0].revents & POLLIN) {
    char drain[64];
    while (::recv(m_wake[0], drain, sizeof drain, MSG_DONTWAIT) > 0) {
    }
  }
  std::unique_lock lock(m_mutex);
  for (std::size_t i = 1; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    auto h = std::find_if(m_helpers.begin(), m_helpers.end(),
                          [&](const Helper& x) { return x.fd == fds[i].fd; });
    if (h == m_helpers.end()) continue;
    std::uint8_t buffer[64];
    const ssize_t n = ::recv(h->fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      takeBytes(*h, buffer, static_cast<std::size_t>(n), replies);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    retire(lock, h, replies);
  }
  return true;
}

}  // namespace opener
