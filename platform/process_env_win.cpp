// Windows has no exec: the program starts itself again with CreateProcessW and the same command
// line, waits, and ends with the child's exit code. A helper started with a pipe inherits that one
// handle only, named in the start's handle list, so no file the caller holds leaks into it.
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/utf.h"
#include "platform/win_text.h"

#include "platform/process_env.h"

namespace platform {
namespace {

// One argument as CommandLineToArgvW reads it back: quoted, with the backslashes before a quote
// (and before the closing quote) doubled.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
  line += L'"';
  std::size_t slashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    line.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    line += c;
  }
  line.append(slashes * 2, L'\\');
  line += L'"';
}

std::wstring commandLine(const std::wstring& path, const std::vector<std::string>& arguments) {
  std::wstring line;
  appendQuoted(line, path);
  for (const std::string& a : arguments) {
    line += L' ';
    appendQuoted(line, Wide(ToUtf16(a)));
  }
  return line;
}

}  // namespace

void RestartWithVariable(const char* name, const char* value, char** argv) {
  if (std::getenv(name) != nullptr || argv == nullptr || argv[0] == nullptr) return;
  // Both the C runtime's copy (read by getenv) and the process block (inherited) get it.
  if (_putenv_s(name, value) != 0 || !SetEnvironmentVariableA(name, value)) return;
  std::wstring self(MAX_PATH, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  if (n == 0 || n >= self.size()) return;
  self.resize(n);
  std::wstring commandLine = GetCommandLineW();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(self.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  std::exit(static_cast<int>(code));
}

bool ProcessRuns(long pid) {
  if (pid <= 0) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // exists, not ours
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(ToUtf8(FromWide(wide[i])));
  LocalFree(wide);
  return arguments;
}

long CurrentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

bool StartProgram(const std::u16string& program, const std::vector<std::string>& arguments,
                  const std::u16string& workingFolder) {
  const std::wstring path = Wide(program);
  std::wstring line = commandLine(path, arguments);
  const std::wstring folder = Wide(workingFolder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // No handle inheritance: the child holds none of this process's files.
  if (!CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

void* StartProgramWithStdio(const std::u16string& program,
                            const std::vector<std::string>& arguments, void* stdio) {
  const std::wstring path = Wide(program);
  std::wstring line = commandLine(path, arguments);
  // The child's copy of the pipe: inheritable, while the caller's own handle stays private.
  HANDLE inherited = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), static_cast<HANDLE>(stdio), GetCurrentProcess(),
                       &inherited, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  auto storage = std::make_unique<unsigned char[]>(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.get());
  PROCESS_INFORMATION process{};
  bool started = false;
  if (InitializeProcThreadAttributeList(attributes, 1, 0, &size)) {
    if (UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &inherited,
                                  sizeof inherited, nullptr, nullptr)) {
      STARTUPINFOEXW startup{};
      startup.StartupInfo.cb = sizeof startup;
      startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
      startup.StartupInfo.hStdInput = inherited;
      startup.StartupInfo.hStdOutput = inherited;
      startup.StartupInfo.hStdError = nullptr;
      startup.lpAttributeList = attributes;
      started = CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE,
                               EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup.StartupInfo, &process) != 0;
    }
    DeleteProcThreadAttributeList(attributes);
  }
  CloseHandle(inherited);
  if (!started) return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

// Windows has no parent-death signal: a thread waits on the parent's handle and ends this process
// with it. Windows raises no signal on a broken pipe, and a C runtime descriptor reads text unless
// told otherwise.
bool BecomeHelperOf(long parent) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(parent));
  if (process == nullptr) return false;
  if (WaitForSingleObject(process, 0) != WAIT_TIMEOUT) {
    CloseHandle(process);
    return false;
  }
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  std::thread([process] {
    WaitForSingleObject(process, INFINITE);
    TerminateProcess(GetCurrentProcess(), 0);
  }).detach();
  return true;
}

}  // namespace platform
