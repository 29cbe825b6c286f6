// The few socket calls that differ between POSIX and Winsock, for the HTTP client and the tests'
// HTTP server. Sockets are kept as int on both: Winsock's handles are small values.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
// winsock2.h first.
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>
#include <chrono>

namespace quillon::sockets {

#ifdef _WIN32
inline constexpr int kNoSignal = 0;  // Winsock raises no SIGPIPE

// Winsock wants its start-up call once per process before any other.
inline bool Ready() {
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

inline int OpenTcp() {
  if (!Ready()) return -1;
  const SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                              WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}
inline int Accept(int listener) {
  const SOCKET s = ::accept(static_cast<SOCKET>(listener), nullptr, nullptr);
  return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}
inline void Close(int s) { ::closesocket(static_cast<SOCKET>(s)); }
inline int Poll(pollfd* fds, unsigned long count, int timeoutMs) {
  return ::WSAPoll(fds, count, timeoutMs);
}
inline void SetNonBlocking(int s, bool on) {
  u_long mode = on ? 1 : 0;
  ::ioctlsocket(static_cast<SOCKET>(s), FIONBIO, &mode);
}
inline bool ConnectPending() { return WSAGetLastError() == WSAEWOULDBLOCK; }
inline bool Interrupted() { return false; }
// SO_SNDTIMEO and SO_RCVTIMEO take milliseconds as a DWORD.
inline void SetTimeout(int s, int option, std::chrono::milliseconds timeout) {
  const DWORD ms = static_cast<DWORD>(std::max<long long>(1, timeout.count()));
  ::setsockopt(static_cast<SOCKET>(s), SOL_SOCKET, option, reinterpret_cast<const char*>(&ms),
               sizeof ms);
}
inline long long Send(int s, const char* data, std::size_t size) {
  return ::send(static_cast<SOCKET>(s), data,
                static_cast<int>(std::min<std::size_t>(size, 1 << 30)), kNoSignal);
}
inline long long Receive(int s, char* data, std::size_t size) {
  return ::recv(static_cast<SOCKET>(s), data,
                static_cast<int>(std::min<std::size_t>(size, 1 << 30)), 0);
}
#else
inline constexpr int kNoSignal = MSG_NOSIGNAL;

inline bool Ready() { return true; }
inline int OpenTcp() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
inline int Accept(int listener) { return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); }
inline void Close(int s) { ::close(s); }
inline int Poll(pollfd* fds, unsigned long count, int timeoutMs) {
  return ::poll(fds, count, timeoutMs);
}
inline void SetNonBlocking(int s, bool on) {
  const int flags = ::fcntl(s, F_GETFL);
  ::fcntl(s, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}
inline bool ConnectPending() { return errno == EINPROGRESS; }
inline bool Interrupted() { return errno == EINTR; }
inline void SetTimeout(int s, int option, std::chrono::milliseconds timeout) {
  // A zero timeval would mean "wait for ever".
  const auto ms = std::max<long long>(1, timeout.count());
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  ::setsockopt(s, SOL_SOCKET, option, &tv, sizeof tv);
}
inline long long Send(int s, const char* data, std::size_t size) {
  return ::send(s, data, size, kNoSignal);
}
inline long long Receive(int s, char* data, std::size_t size) { return ::recv(s, data, size, 0); }
#endif

}  // namespace quillon::sockets
