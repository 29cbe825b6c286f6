// DocOpener: opens PDF files for the queue away from the window's thread. Each file goes to one
// of a few quillon-opener helper processes; a thread of its own hands out the requests, waits on
// the helpers' sockets (named pipes on Windows) and reports every answer through the callback. A
// helper stuck on a file (a repair that takes minutes) keeps it while other helpers, started as
// needed, open the next files; a file no longer wanted is taken from its helper by ending that
// process. Qt-free.
//
// The callback runs on the opener's own thread and must not call back into the object. Results
// of cancelled files are never reported; a helper that dies mid-file reports the file as damaged.
// Destroying the object ends every helper (SIGKILL, TerminateProcess) and returns at once,
// whatever they are doing, so a stuck file never holds up the program's end.
#pragma once

#ifndef _WIN32
#include <sys/types.h>
#endif

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "quillon/app/opener/OpenMessages.h"

namespace opener {

// The helper's file name in the program's folder.
#ifdef _WIN32
inline constexpr char kHelperProgram[] = "quillon-opener.exe";
#else
inline constexpr char kHelperProgram[] = "quillon-opener";
#endif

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
#ifdef _WIN32
  struct PendingRead;  // an overlapped read on the helper's pipe (DocOpener_win.cpp)
#endif
  struct Helper {
#ifdef _WIN32
    void* process = nullptr;            // HANDLE
    void* pipe = nullptr;               // HANDLE: the window's end of the helper's named pipe
    std::shared_ptr<PendingRead> read;  // shared: only the system's file knows the type
#else
    pid_t pid = -1;
    int fd = -1;  // the window's end of the helper's socket
#endif
    std::optional<std::uint64_t> busyWith;
    std::chrono::steady_clock::time_point since;
    std::vector<std::uint8_t> inbox;  // reply bytes read so far
  };

  // The queue's rules, the same on every system (DocOpenerQueue.cpp). They run on the opener's
  // thread.
  // Takes out the helpers whose files were cancelled, for the caller to end.
  std::vector<Helper> takeCancelled();
  // Hands waiting files to idle helpers, starting helpers as the pool rules allow; files that no
  // helper can take are added to `replies` as unreadable.
  void handOut(std::chrono::steady_clock::time_point now, std::vector<OpenReply>& replies);
  // Adds the bytes a helper sent, moving each complete reply for its file into `replies`.
  static void takeBytes(Helper& h, const std::uint8_t* bytes, std::size_t size,
                        std::vector<OpenReply>& replies);
  // Takes out a helper that ended by itself (its file, unless cancelled, is reported damaged) and
  // ends it outside the lock. Called with `lock` held on the mutex; returns the next helper.
  std::vector<Helper>::iterator retire(std::unique_lock<std::mutex>& lock,
                                       std::vector<Helper>::iterator h,
                                       std::vector<OpenReply>& replies);
  // Hands the replies gathered so far to the callback, outside the lock.
  void deliver(std::vector<OpenReply>& replies);
  // The thread: queue rules, then the system's wait, until the object goes; then every helper
  // ends.
  void run();
  // Tells the thread to stop and waits for it (the destructor's first step on both systems).
  void stopThread();

  // Each system's own (DocOpener.cpp, DocOpener_win.cpp).
  // Delivers `replies`, waits (a quarter second at most, so that a stuck helper is noticed soon
  // after kStuckAfter) for a wake or a helper's bytes, and reads what came into `replies`. False
  // when the wait itself fails.
  bool waitAndRead(std::vector<OpenReply>& replies);
  bool spawn();
  // Writes the whole frame to the helper; a helper that cannot take it shows that by closing.
  static void send(Helper& h, const std::vector<std::uint8_t>& frame);
  // Asks the helper's process to end at once, not waiting.
  static void kill(Helper& h);
  // Kills the helper, waits for its end and releases what it held.
  static void end(Helper& h);
  void wake();

  const std::string m_helper;
  const OnReply m_onReply;
  mutable std::mutex m_mutex;
  std::deque<OpenRequest> m_waiting;
  std::set<std::uint64_t> m_cancelled;  // busy files to take from their helpers
  std::vector<Helper> m_helpers;        // owned by the opener's thread, counted under the mutex
  bool m_stop = false;
#ifdef _WIN32
  void* m_wake = nullptr;  // HANDLE: an auto-reset event
#else
  int m_wake[2] = {-1, -1};
#endif
  std::thread m_thread;
};

}  // namespace opener
