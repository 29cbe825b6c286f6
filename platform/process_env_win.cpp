// Windows has no exec: the program starts itself again with CreateProcessW and the same command
// line, waits, and ends with the child's exit code.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/process_env.h"

namespace platform {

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
  if (!CreateProcessW(self.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  std::exit(static_cast<int>(code));
}

}  // namespace platform
