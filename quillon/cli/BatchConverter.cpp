// The parent stays single-threaded: it forks the conversion processes, and one poll() over their
// report pipes and a self-pipe fed by the signal handlers serves progress, outcomes, interrupts
// and time ceilings. A process is forked without exec: the parent has touched neither the PDF
// library nor any thread, so the process starts clean. Each process lives on from file to file
// (ConversionWorker); the parent hands it the next file once it reported the last one, and starts
// a new process where one died, was killed or retired.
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
#include "quillon/cli/ConversionWorker.h"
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
    // A request to a process that has just died is a failed write, not the parent's death.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &m_oldPipe);
  }
  ~StopSignals() {
    ::sigaction(SIGINT, &m_oldInt, nullptr);
    ::sigaction(SIGTERM, &m_oldTerm, nullptr);
    ::sigaction(SIGPIPE, &m_oldPipe, nullptr);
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
    ::sigaction(SIGPIPE, &m_oldPipe, nullptr);
    for (int fd : g_signalPipe) {
      if (fd >= 0) ::close(fd);
    }
  }

 private:
  struct sigaction m_oldInt {};
  struct sigaction m_oldTerm {};
  struct sigaction m_oldPipe {};
};

// One conversion process and the file it converts, if any.
struct Worker {
  pid_t pid = -1;
  int requestFd = -1;  // -1 once closed: the process ends when it has no file
  int reportFd = -1;
  std::optional<std::size_t> file;
  std::optional<cli::ChildReportReader> reader;  // of the file in flight
  bool heard = false;  // the process said anything about the file in flight
  std::optional<Clock::time_point> deadline;
  Clock::time_point started;
  bool pagesCounted = false;
  bool timedOut = false;
  bool killed = false;
};

std::string deathReason(const Worker& worker, int status, int timeoutSeconds, bool interrupted) {
  if (worker.timedOut) {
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

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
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
  // Leftovers of killed runs in the output folder go before this run adds its own; the
  // conversions do not look again (the folder fills with this run's outputs).
  if (!files.empty()) quillon::convert::RemoveStaleTemporaries(m_settings.outputFolder);
  std::vector<Worker> workers;
  std::size_t next = 0;
  // Files handed to a process that ended before it took them: handed out again first.
  std::vector<std::size_t> again;
  std::optional<Clock::time_point> killAt;  // set by an interrupt
  auto filesLeft = [&] { return !again.empty() || next < files.size(); };
  auto takeFile = [&] {
    if (!again.empty()) {
      const std::size_t index = again.back();
      again.pop_back();
      return index;
    }
    return next++;
  };

  auto finish = [&](std::size_t index, FileOutcome outcome) {
    outcomes[index] = std::move(outcome);
    ++m_progress.filesDone;
    if (onFileDone) onFileDone(outcomes[index]);
  };
  auto failStart = [&](std::size_t index, const char* reason) {
    FileOutcome failed;
    failed.path = files[index];
    failed.reason = reason;
    finish(index, std::move(failed));
  };

  // A new process; nullptr with the reason when none could be started.
  auto spawn = [&](const char** reason) -> Worker* {
    int request[2];
    int report[2];
    if (::pipe2(request, O_CLOEXEC) != 0) {
      *reason = "not converted: no pipe for a conversion process";
      return nullptr;
    }
    if (::pipe2(report, O_CLOEXEC) != 0) {
      ::close(request[0]);
      ::close(request[1]);
      *reason = "not converted: no pipe for a conversion process";
      return nullptr;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(request[1]);
      ::close(report[0]);
      // Another process's pipes held here would keep it from seeing its end.
      for (const Worker& other : workers) {
        if (other.requestFd >= 0) ::close(other.requestFd);
        ::close(other.reportFd);
      }
      signals.resetInChild();
      // A parent that dies (even by SIGKILL) takes its processes with it.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(1);
      cli::serveFiles(files, m_settings, request[0], report[1]);
      ::_exit(0);  // abandoned work inside the library is not waited for
    }
    ::close(request[0]);
    ::close(report[1]);
    if (pid < 0) {
      ::close(request[1]);
      ::close(report[0]);
      *reason = "not converted: no conversion process could be started";
      return nullptr;
    }
    Worker worker;
    worker.pid = pid;
    worker.requestFd = request[1];
    worker.reportFd = report[0];
    workers.push_back(std::move(worker));
    return &workers.back();
  };

  auto handOut = [&](Worker& w, std::size_t index) {
    const std::string line = cli::fileRequestLine(index);
    if (::write(w.requestFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      // The process is gone or going: it gets no more files, and this one waits for another.
      again.push_back(index);
      closeFd(w.requestFd);
      return;
    }
    w.file = index;
    w.reader.emplace(files[index]);
    w.heard = false;
    w.started = Clock::now();
    w.deadline.reset();
    if (m_settings.timeoutSeconds > 0) {
      w.deadline = w.started + std::chrono::seconds(m_settings.timeoutSeconds);
    }
    w.pagesCounted = false;
    w.timedOut = false;
  };

  // The file in flight is over: reported (`died` false) or its process ended first.
  auto fileOver = [&](Worker& w, bool died, int status) {
    FileOutcome outcome = std::move(w.reader->outcome());
    outcome.seconds = std::chrono::duration<double>(Clock::now() - w.started).count();
    if (died) {
      outcome.ok = false;
      outcome.reason = deathReason(w, status, m_settings.timeoutSeconds, m_interrupted);
      outcome.converted = 0;
      // What the process was writing stays under its temporary name; its owner is gone now.
      quillon::convert::RemoveStaleTemporaries(m_settings.outputFolder);
    }
    // Pages that were counted but never converted leave the total, so the rate stays honest.
    if (w.pagesCounted) {
      m_progress.totalPages -= w.reader->pagesToConvert() - outcome.converted;
    }
    const std::size_t index = *w.file;
    w.file.reset();
    w.reader.reset();
    w.deadline.reset();
    finish(index, std::move(outcome));
  };

  auto reap = [&](Worker& w) {
    closeFd(w.requestFd);
    closeFd(w.reportFd);
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!w.file) return;
    // A process that ended of itself without a word about its file never took it (it retired
    // after its last file as the request went out): the file goes to another.
    if (!w.heard && !w.killed && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
        !m_interrupted) {
      again.push_back(*w.file);
      w.file.reset();
      return;
    }
    fileOver(w, true, status);
  };

  const std::size_t most =
      static_cast<std::size_t>(std::max(1, std::min<int>(m_settings.workers, 1 << 16)));
  for (;;) {
    if (!m_interrupted) {
      for (Worker& w : workers) {
        if (!w.file && w.requestFd >= 0 && filesLeft()) handOut(w, takeFile());
      }
      while (workers.size() < most && filesLeft()) {
        const char* reason = nullptr;
        Worker* w = spawn(&reason);
        if (w == nullptr) {
          failStart(takeFile(), reason);
          continue;
        }
        handOut(*w, takeFile());
      }
    }
    // A process with nothing more to do is told so: it ends, and is reaped at its pipe's end.
    for (Worker& w : workers) {
      if (!w.file && (m_interrupted || !filesLeft())) closeFd(w.requestFd);
    }
    if (workers.empty()) {
      if (m_interrupted || !filesLeft()) break;
      continue;
    }

    std::vector<pollfd> fds;
    fds.push_back({signals.fd(), POLLIN, 0});
    for (const Worker& w : workers) fds.push_back({w.reportFd, POLLIN, 0});
    // Wake for the next deadline, and for the progress display.
    std::optional<Clock::time_point> wake = killAt;
    for (const Worker& w : workers) {
      if (w.deadline && !w.killed && (!wake || *w.deadline < *wake)) wake = w.deadline;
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
      for (const Worker& w : workers) {
        if (w.file) ::kill(w.pid, SIGTERM);
      }
    }
    for (std::size_t i = workers.size(); i-- > 0;) {
      if (fds[i + 1].revents == 0) continue;
      Worker& w = workers[i];
      char buffer[4096];
      const ssize_t n = ::read(w.reportFd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        if (!w.reader) continue;  // nothing is asked of it: nothing to hear
        w.heard = true;
        m_progress.pagesDone += w.reader->feed(buffer, static_cast<std::size_t>(n));
        if (!w.pagesCounted && w.reader->pages() > 0) {
          w.pagesCounted = true;
          m_progress.totalPages += w.reader->pagesToConvert();
        }
        if (w.reader->complete()) fileOver(w, false, 0);
        continue;
      }
      reap(w);
      workers.erase(workers.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const Clock::time_point now = Clock::now();
    for (Worker& w : workers) {
      const bool overdue = w.file && w.deadline && now >= *w.deadline;
      const bool stopExpired = killAt && now >= *killAt;
      if (!w.killed && (overdue || stopExpired)) {
        w.timedOut = overdue && !m_interrupted;
        w.killed = true;
        ::kill(w.pid, SIGKILL);
      }
    }
    if (onTick) onTick();
  }
  for (const std::size_t index : again) {
    FileOutcome stopped;
    stopped.path = files[index];
    stopped.reason = "stopped";
    finish(index, std::move(stopped));
  }
  for (; next < files.size(); ++next) {
    FileOutcome stopped;
    stopped.path = files[next];
    stopped.reason = "stopped";
    finish(next, std::move(stopped));
  }
  return outcomes;
}
