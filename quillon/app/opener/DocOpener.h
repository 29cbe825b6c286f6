// DocOpener: opens PDF files for the queue away from the window's thread. Each file goes to one
// of a few quillon-opener helper processes; a thread of its own hands out the requests, waits on
// the helpers' sockets and reports every answer through the callback. A helper stuck on a file
// (a repair that takes minutes) keeps it while other helpers, started as needed, open the next
// files; a file no longer wanted is taken from its helper by ending that process. Qt-free.
//
// The callback runs on the opener's own thread and must not call back into the object. Results
// of cancelled files are never reported; a helper that dies mid-file reports the file as damaged.
// Destroying the object ends every helper with SIGKILL and returns at once, whatever they are
// doing, so a stuck file never holds up the program's end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "quillon/app/opener/OpenMessages.h"

namespace opener {

class DocOpener {
 public:
  using OnReply = std::function<void(const OpenReply&)>;

  // `helper` is the path of quillon-opener. Starts the opener's thread; helpers start with the
  // first file.
  DocOpener(std::string helper, OnReply onReply);
  ~DocOpener();
  DocOpener(const DocOpener&) = delete;
  DocOpener& operator=(const DocOpener&) = delete;

  // Queues `path` (UTF-8) under `id`; any thread. A path that cannot be sent (too long) is
  // reported at once as not found.
  void Submit(std::uint64_t id, std::string path, std::optional<std::string> password);
  // Forgets `id`: taken from the waiting files, or its helper ended.
  void Cancel(std::uint64_t id);
  // The helpers running now (tests watch the pool grow past a stuck file).
  std::size_t HelperCount() const;

  // How long a helper may keep one file before the next file goes to a further helper.
  static constexpr std::chrono::milliseconds kStuckAfter{1000};
  static constexpr std::size_t kBaseHelpers = 2;
  static constexpr std::size_t kMaxHelpers = 6;

 private:
  struct Helper {
    pid_t pid = -1;
    int fd = -1;  // the window's end of the helper's socket
    std::optional<std::uint64_t> busyWith;
    std::chrono::steady_clock::time_point since;
    std::vector<std::uint8_t> inbox;  // reply bytes read so far
  };

  void run();
  bool spawn();
  void end(Helper& h);
  void wake();

  const std::string m_helper;
  const OnReply m_onReply;
  mutable std::mutex m_mutex;
  std::deque<OpenRequest> m_waiting;
  std::set<std::uint64_t> m_cancelled;  // busy files to take from their helpers
  std::vector<Helper> m_helpers;        // owned by the opener's thread, counted under the mutex
  bool m_stop = false;
  int m_wake[2] = {-1, -1};
  std::thread m_thread;
};

}  // namespace opener
