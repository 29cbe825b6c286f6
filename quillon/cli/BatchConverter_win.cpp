// The Windows batch, without fork: the files are converted one after another inside this process,
// each on a thread of its own (its pages still on the batch's page threads), reporting through a
// pipe in the same lines a conversion process writes on Linux, so progress and outcomes are read
// by the same reader. What is lost is the isolation: a crash inside the PDF library ends the whole
// batch, and a file past its time ceiling (or interrupted by Ctrl+C) can only be asked to stop,
// not killed; the job gives up a file still inside the library after its grace, leaving that
// thread behind. --workers has no effect here.
// No GDI: its AbortDoc would clash with folium's.
#define NOGDI
#include <windows.h>
// windows.h first.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "quillon/cli/BatchConverter.h"
#include "quillon/cli/ChildReport.h"
#include "quillon/cli/FileConversion.h"
#include "quillon/convert/TempOutput.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTick = std::chrono::milliseconds(100);
constexpr DWORD kPoll = 20;  // milliseconds between looks at the pipe

std::atomic<bool> g_interrupted{false};

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  g_interrupted = true;
  cli::requestStop();
  return TRUE;
}

class ConsoleStop {
 public:
  ConsoleStop() {
    g_interrupted = false;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  }
  ~ConsoleStop() { SetConsoleCtrlHandler(onConsoleEvent, FALSE); }
  ConsoleStop(const ConsoleStop&) = delete;
  ConsoleStop& operator=(const ConsoleStop&) = delete;
};

}  // namespace

std::vector<FileOutcome> BatchConverter::run(
    const std::vector<std::string>& files,
    const std::function<void(const FileOutcome&)>& onFileDone,
    const std::function<void()>& onTick) {
  std::vector<FileOutcome> outcomes(files.size());
  m_progress = BatchProgress{};
  m_progress.filesTotal = static_cast<int>(files.size());
  const ConsoleStop console;
  if (!files.empty()) quillon::convert::RemoveStaleTemporaries(m_settings.outputFolder);

  auto finish = [&](std::size_t index, FileOutcome outcome) {
    outcomes[index] = std::move(outcome);
    ++m_progress.filesDone;
    if (onFileDone) onFileDone(outcomes[index]);
  };

  Clock::time_point lastTick = Clock::now();
  for (std::size_t index = 0; index < files.size(); ++index) {
    if (g_interrupted) {
      m_interrupted = true;
      FileOutcome stopped;
      stopped.path = files[index];
      stopped.reason = "stopped";
      finish(index, std::move(stopped));
      continue;
    }
    cli::clearStopRequest();
    int pipe[2];
    if (_pipe(pipe, 1 << 16, _O_BINARY | _O_NOINHERIT) != 0) {
      FileOutcome failed;
      failed.path = files[index];
      failed.reason = "not converted: no pipe for the conversion";
      finish(index, std::move(failed));
      continue;
    }
    const Clock::time_point started = Clock::now();
    std::optional<Clock::time_point> deadline;
    if (m_settings.timeoutSeconds > 0) {
      deadline = started + std::chrono::seconds(m_settings.timeoutSeconds);
    }
    FileOutcome direct;
    std::thread conversion([&, writeEnd = pipe[1]] {
      direct = cli::convertFileHere(files[index], m_settings, writeEnd);
      _close(writeEnd);
    });

    cli::ChildReportReader reader(files[index]);
    const auto readHandle = reinterpret_cast<HANDLE>(_get_osfhandle(pipe[0]));
    bool counted = false;
    bool timedOut = false;
    for (;;) {
      DWORD available = 0;
      // Fails once the writer has closed its end and everything it wrote was read.
      if (!PeekNamedPipe(readHandle, nullptr, 0, nullptr, &available, nullptr)) break;
      if (available > 0) {
        char buffer[4096];
        const int n = _read(pipe[0], buffer, std::min<DWORD>(available, sizeof buffer));
        if (n <= 0) break;
        m_progress.pagesDone += reader.feed(buffer, static_cast<std::size_t>(n));
        if (!counted && reader.pages() > 0) {
          counted = true;
          m_progress.totalPages += reader.pagesToConvert();
        }
        continue;
      }
      const Clock::time_point now = Clock::now();
      if (g_interrupted && !m_interrupted) m_interrupted = true;
      if (deadline && now >= *deadline && !timedOut) {
        timedOut = true;
        cli::requestStop();
      }
      if (onTick && now - lastTick >= kTick) {
        lastTick = now;
        onTick();
      }
      Sleep(kPoll);
    }
    conversion.join();
    _close(pipe[0]);

    FileOutcome outcome = reader.complete() ? std::move(reader.outcome()) : std::move(direct);
    outcome.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (timedOut) {
      outcome.ok = false;
      outcome.reason = "not converted: still not finished after " +
                       std::to_string(m_settings.timeoutSeconds) + " seconds (--timeout), given up";
      outcome.converted = 0;
    }
    if (counted) m_progress.totalPages -= reader.pagesToConvert() - outcome.converted;
    finish(index, std::move(outcome));
  }
  return outcomes;
}
