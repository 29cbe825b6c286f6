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

// One run of a batch: the processes, the files not yet handed out, and the outcomes so far. Each
// step of the loop is a member; the settings, progress and interrupt flag are the converter's.
class BatchRun {
 public:
  BatchRun(const BatchSettings& settings, BatchProgress& progress, bool& interrupted,
           const std::vector<std::string>& files,
           const std::function<void(const FileOutcome&)>& onFileDone,
           const std::function<void()>& onTick)
      : m_settings(settings),
        m_progress(progress),
        m_interrupted(interrupted),
        m_files(files),
        m_onFileDone(onFileDone),
        m_onTick(onTick),
        m_outcomes(files.size()),
        m_parent(::getpid()),
        m_most(static_cast<std::size_t>(std::max(1, std::min<int>(settings.workers, 1 << 16)))) {}

  std::vector<FileOutcome> go() {
    // Leftovers of killed runs in the output folder go before this run adds its own; the
    // conversions do not look again (the folder fills with this run's outputs).
    if (!m_files.empty()) quillon::convert::RemoveStaleTemporaries(m_settings.outputFolder);
    for (;;) {
      if (!m_interrupted) handOutFiles();
      // A process with nothing more to do is told so: it ends, and is reaped at its pipe's end.
      for (Worker& w : m_workers) {
        if (!w.file && (m_interrupted || !filesLeft())) closeFd(w.requestFd);
      }
      if (m_workers.empty()) {
        if (m_interrupted || !filesLeft()) break;
        continue;
      }
      if (!waitAndHear()) break;
      killOverdue();
      if (m_onTick) m_onTick();
    }
    stopTheRest();
    return std::move(m_outcomes);
  }

 private:
  bool filesLeft() const { return !m_again.empty() || m_next < m_files.size(); }

  std::size_t takeFile() {
    if (!m_again.empty()) {
      const std::size_t index = m_again.back();
      m_again.pop_back();
      return index;
    }
    return m_next++;
  }

  void finish(std::size_t index, FileOutcome outcome) {
    m_outcomes[index] = std::move(outcome);
    ++m_progress.filesDone;
    if (m_onFileDone) m_onFileDone(m_outcomes[index]);
  }

  void failStart(std::size_t index, const char* reason) {
    FileOutcome failed;
    failed.path = m_files[index];
    failed.reason = reason;
    finish(index, std::move(failed));
  }

  // Every idle process gets a file, and new ones start up to the most allowed.
  void handOutFiles() {
    for (Worker& w : m_workers) {
      if (!w.file && w.requestFd >= 0 && filesLeft()) handOut(w, takeFile());
    }
    while (m_workers.size() < m_most && filesLeft()) {
      const char* reason = nullptr;
      Worker* w = spawn(&reason);
      if (w == nullptr) {
        failStart(takeFile(), reason);
        continue;
      }
      handOut(*w, takeFile());
    }
  }

  // A new process; nullptr with the reason when none could be started.
  Worker* spawn(const char** reason) {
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
      for (const Worker& other : m_workers) {
        if (other.requestFd >= 0) ::close(other.requestFd);
        ::close(other.reportFd);
      }
      m_signals.resetInChild();
      // A parent that dies (even by SIGKILL) takes its processes with it.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != m_parent) ::_exit(1);
      cli::serveFiles(m_files, m_settings, request[0], report[1]);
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
    m_workers.push_back(std::move(worker));
    return &m_workers.back();
  }

  void handOut(Worker& w, std::size_t index) {
    const std::string line = cli::fileRequestLine(index);
    if (::write(w.requestFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      // The process is gone or going: it gets no more files, and this one waits for another.
      m_again.push_back(index);
      closeFd(w.requestFd);
      return;
    }
    w.file = index;
    w.reader.emplace(m_files[index]);
    w.heard = false;
    w.started = Clock::now();
    w.deadline.reset();
    if (m_settings.timeoutSeconds > 0) {
      w.deadline = w.started + std::chrono::seconds(m_settings.timeoutSeconds);
    }
    w.pagesCounted = false;
    w.timedOut = false;
  }

  // The file in flight is over: reported (`died` false) or its process ended first.
  void fileOver(Worker& w, bool died, int status) {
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
  }

  void reap(Worker& w) {
    closeFd(w.requestFd);
    closeFd(w.reportFd);
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!w.file) return;
    // A process that ended of itself without a word about its file never took it (it retired
    // after its last file as the request went out): the file goes to another.
    if (!w.heard && !w.killed && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !m_interrupted) {
      m_again.push_back(*w.file);
      w.file.reset();
      return;
    }
    fileOver(w, true, status);
  }

  // How long poll may sleep: until the next deadline, and no longer than the progress display's
  // tick; -1 for no limit.
  int pollTimeout() const {
    std::optional<Clock::time_point> wake = m_killAt;
    for (const Worker& w : m_workers) {
      if (w.deadline && !w.killed && (!wake || *w.deadline < *wake)) wake = w.deadline;
    }
    if (m_onTick && (!wake || Clock::now() + kTick < *wake)) wake = Clock::now() + kTick;
    if (!wake) return -1;
    return static_cast<int>(std::max<std::int64_t>(
        0, std::chrono::ceil<std::chrono::milliseconds>(*wake - Clock::now()).count()));
  }

  // Waits for a signal, a report or the next deadline, and takes in what came; false when poll
  // itself failed.
  bool waitAndHear() {
    std::vector<pollfd> fds;
    fds.push_back({m_signals.fd(), POLLIN, 0});
    for (const Worker& w : m_workers) fds.push_back({w.reportFd, POLLIN, 0});
    const int ready = ::poll(fds.data(), fds.size(), pollTimeout());
    if (ready < 0 && errno != EINTR) return false;

    if (m_signals.drain() && !m_interrupted) {
      m_interrupted = true;
      m_killAt = Clock::now() + kStopGrace;
      for (const Worker& w : m_workers) {
        if (w.file) ::kill(w.pid, SIGTERM);
      }
    }
    for (std::size_t i = m_workers.size(); i-- > 0;) {
      if (fds[i + 1].revents == 0) continue;
      Worker& w = m_workers[i];
      char buffer[4096];
      const ssize_t n = ::read(w.reportFd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        hear(w, buffer, static_cast<std::size_t>(n));
        continue;
      }
      reap(w);
      m_workers.erase(m_workers.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return true;
  }

  // Bytes of a process's report on the file in flight.
  void hear(Worker& w, const char* bytes, std::size_t size) {
    if (!w.reader) return;  // nothing is asked of it: nothing to hear
    w.heard = true;
    m_progress.pagesDone += w.reader->feed(bytes, size);
    if (!w.pagesCounted && w.reader->pages() > 0) {
      w.pagesCounted = true;
      m_progress.totalPages += w.reader->pagesToConvert();
    }
    if (w.reader->complete()) fileOver(w, false, 0);
  }

  // Kills the processes past their file's time ceiling, and all of them once a stop's grace ends.
  void killOverdue() {
    const Clock::time_point now = Clock::now();
    for (Worker& w : m_workers) {
      const bool overdue = w.file && w.deadline && now >= *w.deadline;
      const bool stopExpired = m_killAt && now >= *m_killAt;
      if (!w.killed && (overdue || stopExpired)) {
        w.timedOut = overdue && !m_interrupted;
        w.killed = true;
        ::kill(w.pid, SIGKILL);
      }
    }
  }

  // The files never handed out, or handed back, end as stopped.
  void stopTheRest() {
    for (const std::size_t index : m_again) {
      FileOutcome stopped;
      stopped.path = m_files[index];
      stopped.reason = "stopped";
      finish(index, std::move(stopped));
    }
    for (; m_next < m_files.size(); ++m_next) {
      FileOutcome stopped;
      stopped.path = m_files[m_next];
      stopped.reason = "stopped";
      finish(m_next, std::move(stopped));
    }
  }

  const BatchSettings& m_settings;
  BatchProgress& m_progress;
  bool& m_interrupted;
  const std::vector<std::string>& m_files;
  const std::function<void(const FileOutcome&)>& m_onFileDone;
  const std::function<void()>& m_onTick;
  std::vector<FileOutcome> m_outcomes;
  const StopSignals m_signals;
  const pid_t m_parent;
  const std::size_t m_most;
  std::vector<Worker> m_workers;
  std::size_t m_next = 0;
  // Files handed to a process that ended before it took them: handed out again first.
  std::vector<std::size_t> m_again;
  std::optional<Clock::time_point> m_killAt;  // set by an interrupt
};

}  // namespace

std::vector<FileOutcome> BatchConverter::run(
    const std::vector<std::string>& files,
    const std::function<void(const FileOutcome&)>& onFileDone,
    const std::function<void()>& onTick) {
  m_progress = BatchProgress{};
  m_progress.filesTotal = static_cast<int>(files.size());
  BatchRun run(m_settings, m_progress, m_interrupted, files, onFileDone, onTick);
  return run.go();
}
