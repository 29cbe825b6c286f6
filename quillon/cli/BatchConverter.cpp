// The parent stays single-threaded: it forks the children, and one poll() over their report pipes
// and a self-pipe fed by the signal handlers serves progress, outcomes, interrupts and time
// ceilings. A child is forked without exec: the parent has touched neither the PDF library nor
// any thread, so the child starts clean.
#include "quillon/cli/BatchConverter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include "quillon/cli/ChildReport.h"
#include "quillon/cli/FileConversion.h"
#include "quillon/convert/TempOutput.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long stopped children may take to write the pages they converted before they are killed.
constexpr auto kStopGrace = std::chrono::seconds(5);
constexpr auto kTick = std::chrono::milliseconds(100);

int g_signalPipe[2] = {-1, -1};

void onStopSignal(int) {
  const int saved = errno;
  const char c = 's';
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
  errno = saved;
}

// Installs the stop handlers for the length of a run and puts the old ones back.
class StopSignals {
 public:
  StopSignals() {
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) g_signalPipe[0] = g_signalPipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &m_oldInt);
    ::sigaction(SIGTERM, &action, &m_oldTerm);
  }
  ~StopSignals() {
    ::sigaction(SIGINT, &m_oldInt, nullptr);
    ::sigaction(SIGTERM, &m_oldTerm, nullptr);
    for (int& fd : g_signalPipe) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  int fd() const { return g_signalPipe[0]; }
  // Whether a stop signal arrived since the last call.
  bool drain() const {
    bool any = false;
    char buffer[64];
    while (g_signalPipe[0] >= 0 && ::read(g_signalPipe[0], buffer, sizeof buffer) > 0) any = true;
    return any;
  }
  // What a child must not inherit.
  void resetInChild() const {
    ::sigaction(SIGINT, &m_oldInt, nullptr);
    ::sigaction(SIGTERM, &m_oldTerm, nullptr);
    for (int fd : g_signalPipe) {
      if (fd >= 0) ::close(fd);
    }
  }

 private:
  struct sigaction m_oldInt {};
  struct sigaction m_oldTerm {};
};

struct Child {
  pid_t pid = -1;
  int fd = -1;
  std::size_t index = 0;
  cli::ChildReportReader reader;
  std::optional<Clock::time_point> deadline;
  Clock::time_point started = Clock::now();
  bool pagesCounted = false;
  bool timedOut = false;
  bool killed = false;
};

std::string deathReason(const Child& child, int status, int timeoutSeconds, bool interrupted) {
  if (child.timedOut) {
    return "not converted: still not finished after " + std::to_string(timeoutSeconds) +
           " seconds (--timeout), given up";
  }
  if (interrupted) return "stopped";
  if (WIFSIGNALED(status)) {
    return std::string("not converted: the conversion crashed (") + strsignal(WTERMSIG(status)) +
           ")";
  }
  return "not converted: the conversion ended without a result";
}

}  // namespace

std::vector<FileOutcome> BatchConverter::run(
    const std::vector<std::string>& files,
    const std::function<void(const FileOutcome&)>& onFileDone,
    const std::function<void()>& onTick) {
  std::vector<FileOutcome> outcomes(files.size());
  m_progress = BatchProgress{};
  m_progress.filesTotal = static_cast<int>(files.size());
  const StopSignals signals;
  const pid_t parent = ::getpid();
  std::vector<Child> running;
  std::size_t next = 0;
  std::optional<Clock::time_point> killAt;  // set by an interrupt

  auto finish = [&](std::size_t index, FileOutcome outcome) {
    outcomes[index] = std::move(outcome);
    ++m_progress.filesDone;
    if (onFileDone) onFileDone(outcomes[index]);
  };

  auto spawn = [&](std::size_t index) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      FileOutcome failed;
      failed.path = files[index];
      failed.reason = "not converted: no pipe for a conversion process";
      finish(index, std::move(failed));
      return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      for (const Child& other : running) ::close(other.fd);
      signals.resetInChild();
      // A parent that dies (even by SIGKILL) takes its children with it.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(1);
      cli::convertFileHere(files[index], m_settings, fds[1]);
      ::_exit(0);  // abandoned work inside the library is not waited for
    }
    ::close(fds[1]);
    if (pid < 0) {
      ::close(fds[0]);
      FileOutcome failed;
      failed.path = files[index];
      failed.reason = "not converted: no conversion process could be started";
      finish(index, std::move(failed));
      return;
    }
    Child child{pid, fds[0], index, cli::ChildReportReader(files[index]), std::nullopt};
    if (m_settings.timeoutSeconds > 0) {
      child.deadline = Clock::now() + std::chrono::seconds(m_settings.timeoutSeconds);
    }
    running.push_back(std::move(child));
  };

  auto reap = [&](Child& child) {
    ::close(child.fd);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    FileOutcome outcome = std::move(child.reader.outcome());
    outcome.seconds = std::chrono::duration<double>(Clock::now() - child.started).count();
    if (!child.reader.complete()) {
      outcome.ok = false;
      outcome.reason = deathReason(child, status, m_settings.timeoutSeconds, m_interrupted);
      outcome.converted = 0;
      // What the child was writing stays under its temporary name; its owner is gone now.
      quillon::convert::RemoveStaleTemporaries(m_settings.outputFolder);
    }
    // Pages that were counted but never converted leave the total, so the rate stays honest.
    if (child.pagesCounted) {
      m_progress.totalPages -= child.reader.pagesToConvert() - outcome.converted;
    }
    finish(child.index, std::move(outcome));
  };

  const std::size_t workers =
      static_cast<std::size_t>(std::max(1, std::min<int>(m_settings.workers, 1 << 16)));
  while ((next < files.size() && !m_interrupted) || !running.empty()) {
    while (!m_interrupted && running.size() < workers && next < files.size()) spawn(next++);
    if (running.empty()) continue;

    std::vector<pollfd> fds;
    fds.push_back({signals.fd(), POLLIN, 0});
    for (const Child& c : running) fds.push_back({c.fd, POLLIN, 0});
    // Wake for the next deadline, and for the progress display.
    std::optional<Clock::time_point> wake = killAt;
    for (const Child& c : running) {
      if (c.deadline && !c.killed && (!wake || *c.deadline < *wake)) wake = c.deadline;
    }
    if (onTick && (!wake || Clock::now() + kTick < *wake)) wake = Clock::now() + kTick;
    int timeout = -1;
    if (wake) {
      timeout = static_cast<int>(std::max<std::int64_t>(
          0, std::chrono::ceil<std::chrono::milliseconds>(*wake - Clock::now()).count()));
    }
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) break;

    if (signals.drain() && !m_interrupted) {
      m_interrupted = true;
      killAt = Clock::now() + kStopGrace;
      for (const Child& c : running) ::kill(c.pid, SIGTERM);
    }
    for (std::size_t i = running.size(); i-- > 0;) {
      if (fds[i + 1].revents == 0) continue;
      Child& c = running[i];
      char buffer[4096];
      const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        m_progress.pagesDone += c.reader.feed(buffer, static_cast<std::size_t>(n));
        if (!c.pagesCounted && c.reader.pages() > 0) {
          c.pagesCounted = true;
          m_progress.totalPages += c.reader.pagesToConvert();
        }
        continue;
      }
      reap(c);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const Clock::time_point now = Clock::now();
    for (Child& c : running) {
      const bool overdue = c.deadline && now >= *c.deadline;
      const bool stopExpired = killAt && now >= *killAt;
      if (!c.killed && (overdue || stopExpired)) {
        c.timedOut = overdue && !m_interrupted;
        c.killed = true;
        ::kill(c.pid, SIGKILL);
      }
    }
    if (onTick) onTick();
  }
  for (; next < files.size(); ++next) {
    FileOutcome stopped;
    stopped.path = files[next];
    stopped.reason = "stopped";
    finish(next, std::move(stopped));
  }
  return outcomes;
}
