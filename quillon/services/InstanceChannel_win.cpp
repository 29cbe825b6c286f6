// The hand-over on Windows, over a named pipe. The listener's thread serves one peer at a time
// (each within kPeerDeadline), so a slow or hostile peer delays a later start by that much at most
// and never the window. Both ends ask the system which process is at the other end and compare
// its token's user with this process's: the access list already keeps other users out, the check
// also refuses a pipe of another user planted under our name.
#include <windows.h>
// windows.h first.
#include <sddl.h>

#include <algorithm>
#include <memory>

#include "platform/utf.h"
#include "platform/win_text.h"
#include "quillon/services/InstanceChannel.h"
#include "quillon/services/InstanceMarker.h"

namespace quillon {

namespace {

constexpr DWORD kPipeBuffer = 4096;

struct HandleCloser {
  void operator()(HANDLE h) const {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// The user a process runs as, as the bytes of its SID; empty when it cannot be read.
std::vector<unsigned char> processUser(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
  UniqueHandle owned(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> info(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, info.data(), size, &size)) return {};
  PSID sid = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
  if (!IsValidSid(sid)) return {};
  const auto* bytes = static_cast<const unsigned char*>(sid);
  return std::vector<unsigned char>(bytes, bytes + GetLengthSid(sid));
}

const std::vector<unsigned char>& thisUser() {
  static const std::vector<unsigned char> user = processUser(GetCurrentProcess());
  return user;
}

bool isThisUser(DWORD pid) {
  UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return false;
  const std::vector<unsigned char> user = processUser(process.get());
  return !user.empty() && user == thisUser();
}

std::wstring thisUserSidText() {
  if (thisUser().empty()) return {};
  LPWSTR text = nullptr;
  PSID sid = const_cast<unsigned char*>(thisUser().data());
  if (!ConvertSidToStringSidW(sid, &text)) return {};
  std::wstring out = text;
  LocalFree(text);
  return out;
}

DWORD msLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return static_cast<DWORD>(std::max<std::int64_t>(0, left.count()));
}

// One overlapped transfer waited for until the deadline; a transfer still running then is
// cancelled (and its end awaited, since it writes into the caller's buffer). The bytes moved, or
// -1 when it failed or timed out.
long transfer(HANDLE pipe, bool write, void* data, DWORD size, HANDLE stop,
              std::chrono::steady_clock::time_point deadline) {
  OVERLAPPED overlapped{};
  UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event) return -1;
  overlapped.hEvent = event.get();
  const BOOL started = write ? WriteFile(pipe, data, size, nullptr, &overlapped)
                             : ReadFile(pipe, data, size, nullptr, &overlapped);
  if (!started && GetLastError() != ERROR_IO_PENDING) return -1;
  HANDLE waits[2] = {event.get(), stop};
  const DWORD woke =
      WaitForMultipleObjects(stop != nullptr ? 2 : 1, waits, FALSE, msLeft(deadline));
  DWORD moved = 0;
  if (woke != WAIT_OBJECT_0) CancelIoEx(pipe, &overlapped);
  if (!GetOverlappedResult(pipe, &overlapped, &moved, TRUE) || woke != WAIT_OBJECT_0) return -1;
  return static_cast<long>(moved);
}

}  // namespace

std::string InstanceChannelFolder() { return "\\\\.\\pipe"; }

std::string InstanceSocketPath() {
  const std::wstring sid = thisUserSidText();
  DWORD session = 0;
  if (sid.empty() || !ProcessIdToSessionId(GetCurrentProcessId(), &session)) return {};
  return InstanceChannelFolder() + "\\" + platform::ToUtf8(kInstanceEventName) + "-" +
         platform::ToUtf8(platform::FromWide(sid)) + "-" + std::to_string(session);
}

HandoverResult HandOver(const std::string& socketPath, const std::vector<std::string>& paths,
                        std::chrono::milliseconds wait) {
  std::vector<std::uint8_t> frame = EncodeHandover(paths);
  if (frame.empty() || socketPath.empty()) return HandoverResult::NoRunningCopy;
  const std::wstring name = platform::Wide(platform::ToUtf16(socketPath));
  const auto deadline = std::chrono::steady_clock::now() + wait;
  UniqueHandle pipe;
  for (;;) {
    pipe.reset(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                           nullptr));
    if (pipe.get() != INVALID_HANDLE_VALUE) break;
    pipe.release();
    // Busy: the running copy serves another start; wait for its turn while time is left.
    if (GetLastError() != ERROR_PIPE_BUSY || msLeft(deadline) == 0 ||
        !WaitNamedPipeW(name.c_str(), std::max<DWORD>(1, msLeft(deadline)))) {
      return HandoverResult::NoRunningCopy;
    }
  }
  ULONG server = 0;
  if (!GetNamedPipeServerProcessId(pipe.get(), &server) || !isThisUser(server)) {
    return HandoverResult::NoRunningCopy;
  }
  if (transfer(pipe.get(), true, frame.data(), static_cast<DWORD>(frame.size()), nullptr,
               deadline) != static_cast<long>(frame.size())) {
    return HandoverResult::NoRunningCopy;
  }
  char receipt = 0;
  const bool delivered =
      transfer(pipe.get(), false, &receipt, 1, nullptr, deadline) == 1 && receipt == 'K';
  return delivered ? HandoverResult::Delivered : HandoverResult::NoRunningCopy;
}

InstanceListener::InstanceListener(std::string socketPath, OnPaths onPaths)
    : m_path(std::move(socketPath)), m_onPaths(std::move(onPaths)) {
  if (m_path.empty()) return;
  const std::wstring name = platform::Wide(platform::ToUtf16(m_path));
  const std::wstring sid = thisUserSidText();
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (sid.empty() ||
      !ConvertStringSecurityDescriptorToSecurityDescriptorW(
          (L"D:P(A;;GA;;;" + sid + L")").c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    return;
  }
  // Full access for this user alone: the default list also lets everyone read.
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  // First instance: a pipe of that name made by anyone else (a hung copy, a stranger) is not
  // joined.
  HANDLE pipe = CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, kPipeBuffer,
      kPipeBuffer, 0, &attributes);
  LocalFree(descriptor);
  if (pipe == INVALID_HANDLE_VALUE) return;
  m_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (m_stop == nullptr) {
    CloseHandle(pipe);
    return;
  }
  m_pipe = pipe;
  m_thread = std::thread([this] { run(); });
}

InstanceListener::~InstanceListener() {
  if (m_pipe == nullptr) return;
  SetEvent(m_stop);
  m_thread.join();
  CloseHandle(m_pipe);
  CloseHandle(m_stop);
}

void InstanceListener::run() {
  const HANDLE pipe = m_pipe;
  UniqueHandle connected(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!connected) return;
  for (;;) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = connected.get();
    ResetEvent(connected.get());
    bool peer = ConnectNamedPipe(pipe, &overlapped) != 0 || GetLastError() == ERROR_PIPE_CONNECTED;
    if (!peer && GetLastError() == ERROR_IO_PENDING) {
      HANDLE waits[2] = {m_stop, connected.get()};
      if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
        DWORD n = 0;
        CancelIoEx(pipe, &overlapped);
        GetOverlappedResult(pipe, &overlapped, &n, TRUE);
        return;
      }
      DWORD n = 0;
      peer = GetOverlappedResult(pipe, &overlapped, &n, FALSE) != 0;
    }
    if (WaitForSingleObject(m_stop, 0) == WAIT_OBJECT_0) return;
    ULONG client = 0;
    // Another user's process is not heard.
    if (peer && GetNamedPipeClientProcessId(pipe, &client) && isThisUser(client)) {
      const auto deadline = std::chrono::steady_clock::now() + kPeerDeadline;
      std::vector<std::uint8_t> bytes;
      std::uint8_t buffer[4096];
      for (;;) {
        const long n = transfer(pipe, false, buffer, sizeof buffer, m_stop, deadline);
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
        std::vector<std::string> paths;
        const FrameState state = DecodeHandover(bytes.data(), bytes.size(), paths);
        if (state == FrameState::Invalid) break;
        if (state == FrameState::Incomplete) continue;
        if (m_onPaths(std::move(paths))) {
          char receipt = 'K';
          // The peer reads the receipt and closes its end; disconnecting before that would drop
          // the byte unread.
          if (transfer(pipe, true, &receipt, 1, m_stop, deadline) == 1) {
            transfer(pipe, false, buffer, 1, m_stop, deadline);
          }
        }
        break;
      }
    }
    DisconnectNamedPipe(pipe);
  }
}

}  // namespace quillon
