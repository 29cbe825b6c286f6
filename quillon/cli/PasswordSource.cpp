// The terminal question touches the terminal's modes, which outlive the process: a signal during
// the question restores them before the program ends by that signal.
#include "quillon/cli/PasswordSource.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first.
#include <io.h>
#else
#include <signal.h>
#include <termios.h>
#endif
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/fd.h"
#include "platform/utf.h"

namespace {

// Gets a password from the first line of a file or from a line typed on the controlling terminal.
// The file is read into a bounded buffer and cut at its line end; the terminal is read byte by
// byte while an EchoOff is alive. EchoOff shares the saved modes and the descriptor with the
// signal handler through globals, so only one may exist at a time. The caller's password is set on
// success only.
constexpr std::size_t kMaxPasswordFile = 4096;

// A descriptor closed on every path out.
class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

#ifndef _WIN32
// Read by the signal handler: the terminal and the modes to put back.
int g_ttyFd = -1;
struct termios g_savedModes {};

// The signal is blocked while its own handler runs, so the raised one is delivered on return and,
// by then at its default action, ends the process as that signal would have.
void restoreAndRaise(int signal) {
  ::tcsetattr(g_ttyFd, TCSAFLUSH, &g_savedModes);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Echo off for its lifetime, with handlers that undo it should the program be ended meanwhile.
class EchoOff {
 public:
  explicit EchoOff(int fd) {
    if (::tcgetattr(fd, &g_savedModes) != 0) return;
    g_ttyFd = fd;
    struct sigaction action {};
    action.sa_handler = restoreAndRaise;
    sigemptyset(&action.sa_mask);
    // The handlers go in before echo goes off, so there is no moment when one of these signals
    // could end the program with echo lost.
    for (int i = 0; i < kSignals; ++i) ::sigaction(kCaught[i], &action, &m_old[i]);
    struct termios quiet = g_savedModes;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
    // The flush drops keys typed before the question. Line editing and Ctrl-C still work, since
    // only the echo flags were cleared.
    m_active = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (g_ttyFd < 0) return;
    ::tcsetattr(g_ttyFd, TCSAFLUSH, &g_savedModes);
    // Modes first, handlers second: a signal between the two still meets the handler that restores
    // the terminal.
    for (int i = 0; i < kSignals; ++i) ::sigaction(kCaught[i], &m_old[i], nullptr);
    g_ttyFd = -1;
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  bool active() const { return m_active; }

 private:
  static constexpr int kSignals = 4;
  static constexpr int kCaught[kSignals] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction m_old[kSignals] {};
  bool m_active = false;
};

#endif

void writeText(int fd, const char* text) {
  std::size_t done = 0;
  const std::size_t size = std::strlen(text);
  while (done < size) {
    const ssize_t n = ::write(fd, text + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

bool ReadPasswordFile(const std::string& path, std::string* password, std::string* error) {
  const Fd fd(platform::OpenPath(path, O_RDONLY));
  if (fd.get() < 0) {
    *error = "cannot read the password file " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string bytes(kMaxPasswordFile + 1, '\0');
  std::size_t size = 0;
  while (size < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + size, bytes.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read the password file " + path + ": " + std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  if (size > kMaxPasswordFile) {
    *error = "the password file " + path + " is larger than 4 KiB";
    return false;
  }
  bytes.resize(size);
  const std::size_t end = bytes.find('\n');
  if (end != std::string::npos) bytes.resize(end);
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  *password = std::move(bytes);
  return true;
}

#ifdef _WIN32

// The console's own input, whatever standard input is, with its echo off for the question; the
// text comes as UTF-16 and is handed on as UTF-8 like every other password.
bool AskPassword(std::string* password, std::string* error) {
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD modes = 0;
  if (in == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &modes)) {
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    *error = "no terminal to ask for the password on; use --password-file";
    return false;
  }
  if (!SetConsoleMode(in, (modes & ~ENABLE_ECHO_INPUT) | ENABLE_LINE_INPUT)) {
    CloseHandle(in);
    *error = "cannot turn off the terminal's echo to ask for the password";
    return false;
  }
  std::fputs("Password: ", stderr);
  std::fflush(stderr);
  std::u16string line;
  bool ended = false;
  for (;;) {
    wchar_t c = 0;
    DWORD n = 0;
    if (!ReadConsoleW(in, &c, 1, &n, nullptr) || n == 0) break;
    if (c == L'\n' || c == L'\r') {
      ended = true;
      break;
    }
    line += static_cast<char16_t>(c);
  }
  SetConsoleMode(in, modes);
  CloseHandle(in);
  std::fputs("\n", stderr);
  if (!ended) {
    *error = "no password typed";
    return false;
  }
  *password = platform::ToUtf8(line);
  return true;
}

#else

bool AskPassword(std::string* password, std::string* error) {
  const Fd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (tty.get() < 0) {
    *error = "no terminal to ask for the password on; use --password-file";
    return false;
  }
  std::string line;
  bool ended = false;
  {
    const EchoOff echoOff(tty.get());
    if (!echoOff.active()) {
      *error = "cannot turn off the terminal's echo to ask for the password";
      return false;
    }
    writeText(tty.get(), "Password: ");
    char c = 0;
    for (;;) {
      const ssize_t n = ::read(tty.get(), &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (c == '\n' || c == '\r') {
        ended = true;
        break;
      }
      line += c;
    }
  }
  // The Enter that ended the line was not echoed either.
  writeText(tty.get(), "\n");
  if (!ended) {
    *error = "no password typed";
    return false;
  }
  *password = std::move(line);
  return true;
}

#endif
