// The opener on Windows: each helper talks over a named pipe of its own, whose server end this
// process keeps (overlapped, so that one thread can wait on every helper's read and on the wake
// event at once) and whose client end the helper inherits as its standard input and output. The
// pipe admits local clients only, and only one: the helper's end is opened before the helper
// starts. A stuck helper is ended with TerminateProcess.
#include <windows.h>

#include <algorithm>
#include <atomic>

#include "platform/process_env.h"
#include "platform/utf.h"
#include "platform/win_text.h"
#include "quillon/app/opener/DocOpener.h"

namespace opener {

struct DocOpener::PendingRead {
  OVERLAPPED overlapped{};
  std::uint8_t buffer[64];
  bool pending = false;
  PendingRead() { overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~PendingRead() {
    if (overlapped.hEvent != nullptr) CloseHandle(overlapped.hEvent);
  }
  PendingRead(const PendingRead&) = delete;
  PendingRead& operator=(const PendingRead&) = delete;
};

namespace {

// A name no other pipe has: this process's id and a count; FILE_FLAG_FIRST_PIPE_INSTANCE refuses
// a name someone else made first.
HANDLE createServerEnd(std::wstring& name) {
  static std::atomic<unsigned> count{0};
  for (int attempt = 0; attempt < 8; ++attempt) {
    name = L"\\\\.\\pipe\\quillon-opener-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(count++);
    HANDLE pipe = CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 16384,
        16384, 0, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) return pipe;
  }
  return nullptr;
}

}  // namespace

DocOpener::DocOpener(std::string helper, OnReply onReply)
    : m_helper(std::move(helper)), m_onReply(std::move(onReply)) {
  m_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_thread = std::thread([this] { run(); });
}

DocOpener::~DocOpener() {
  stopThread();
  if (m_wake != nullptr) CloseHandle(m_wake);
}

void DocOpener::wake() {
  if (m_wake != nullptr) SetEvent(m_wake);
}

bool DocOpener::spawn() {
  std::wstring name;
  HANDLE server = createServerEnd(name);
  if (server == nullptr) return false;
  HANDLE client = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
  if (client == INVALID_HANDLE_VALUE) {
    CloseHandle(server);
    return false;
  }
  HANDLE process = platform::StartProgramWithStdio(platform::ToUtf16(m_helper),
                                                   {std::to_string(GetCurrentProcessId())}, client);
  // The helper holds its own copy: once it ends, reads on the server end see the pipe broken.
  CloseHandle(client);
  if (process == nullptr) {
    CloseHandle(server);
    return false;
  }
  Helper h;
  h.process = process;
  h.pipe = server;
  h.read = std::make_shared<PendingRead>();
  std::lock_guard lock(m_mutex);
  m_helpers.push_back(std::move(h));
  return true;
}

void DocOpener::send(Helper& h, const std::vector<std::uint8_t>& frame) {
  // The frame fits the pipe's buffer and an idle helper is reading: the write does not stall.
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (overlapped.hEvent == nullptr) return;
  DWORD written = 0;
  if (WriteFile(h.pipe, frame.data(), static_cast<DWORD>(frame.size()), nullptr, &overlapped) ||
      GetLastError() == ERROR_IO_PENDING) {
    GetOverlappedResult(h.pipe, &overlapped, &written, TRUE);
  }
  CloseHandle(overlapped.hEvent);
}

void DocOpener::kill(Helper& h) {
  if (h.process != nullptr) TerminateProcess(h.process, 1);
}

void DocOpener::end(Helper& h) {
  kill(h);
  if (h.pipe != nullptr) {
    // The read's buffer and event must outlive it: cancelled and waited for before they go.
    if (h.read && h.read->pending) {
      DWORD n = 0;
      CancelIoEx(h.pipe, &h.read->overlapped);
      GetOverlappedResult(h.pipe, &h.read->overlapped, &n, TRUE);
      h.read->pending = false;
    }
    CloseHandle(h.pipe);
  }
  if (h.process != nullptr) {
    WaitForSingleObject(h.process, INFINITE);
    CloseHandle(h.process);
  }
  h.process = nullptr;
  h.pipe = nullptr;
}

bool DocOpener::waitAndRead(std::vector<OpenReply>& replies) {
  // Every helper has a read outstanding; a read that cannot start marks its helper as gone.
  std::vector<HANDLE> events{m_wake};
  std::vector<HANDLE> broken;
  {
    std::lock_guard lock(m_mutex);
    for (Helper& h : m_helpers) {
      PendingRead& r = *h.read;
      if (!r.pending) {
        ResetEvent(r.overlapped.hEvent);
        r.pending = ReadFile(h.pipe, r.buffer, sizeof r.buffer, nullptr, &r.overlapped) ||
                    GetLastError() == ERROR_IO_PENDING;
      }
      if (r.pending) {
        events.push_back(r.overlapped.hEvent);
      } else {
        broken.push_back(h.pipe);
      }
    }
  }
  deliver(replies);
  if (WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE,
                             broken.empty() ? 250 : 0) == WAIT_FAILED) {
    return false;
  }
  std::unique_lock lock(m_mutex);
  for (auto h = m_helpers.begin(); h != m_helpers.end();) {
    PendingRead& r = *h->read;
    bool gone = std::find(broken.begin(), broken.end(), h->pipe) != broken.end();
    if (r.pending) {
      DWORD n = 0;
      if (GetOverlappedResult(h->pipe, &r.overlapped, &n, FALSE)) {
        r.pending = false;
        takeBytes(*h, r.buffer, n, replies);
      } else if (GetLastError() != ERROR_IO_INCOMPLETE) {
        r.pending = false;
        gone = true;
      }
    }
    h = gone ? retire(lock, h, replies) : std::next(h);
  }
  return true;
}

}  // namespace opener
