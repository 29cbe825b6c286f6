// Requests are decimal file numbers, one a line; the process reads them with plain blocking reads
// (its stop signals stay blocked between files, so a stop that comes while it waits is taken by
// the next file's conversion, or the parent closes the pipe and the process ends).
#include "quillon/cli/ConversionWorker.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "folium/folium.h"
#include "platform/memory.h"
#include "quillon/cli/FileConversion.h"

namespace cli {
namespace {

// Above this a finished file's freed memory goes back to the system before the next file, so
// that one large file does not keep the process at its peak for the rest of the batch. Small
// files stay below it and pay nothing.
constexpr std::uint64_t kSettleAbove = std::uint64_t{64} << 20;

// The next request, or false at the end of the pipe.
bool readRequest(int fd, std::string& pending, std::size_t* index) {
  for (;;) {
    const std::size_t end = pending.find('\n');
    if (end != std::string::npos) {
      *index = static_cast<std::size_t>(std::strtoull(pending.c_str(), nullptr, 10));
      pending.erase(0, end + 1);
      return true;
    }
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string fileRequestLine(std::size_t index) { return std::to_string(index) + "\n"; }

void serveFiles(const std::vector<std::string>& files, const BatchSettings& settings, int requestFd,
                int reportFd) {
  // The stop signals wait for the conversion that takes them (see convertFileHere), also while
  // this process waits for its first file.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  std::string pending;
  std::size_t index = 0;
  while (readRequest(requestFd, pending, &index)) {
    if (index >= files.size()) return;
    bool stopped = false;
    convertFileHere(files[index], settings, reportFd, &stopped);
    if (stopped) return;
    const std::uint64_t ceiling = GetMemoryLimit();
    const std::uint64_t settleAbove = ceiling > 0 ? std::min(ceiling, kSettleAbove) : kSettleAbove;
    if (platform::ResidentBytes() > settleAbove) {
      platform::ReturnFreeMemory();
      if (ceiling > 0 && platform::ResidentBytes() > ceiling) return;
    }
  }
}

}  // namespace cli
