// The message box and the shell on Linux: a box without a hook has nobody to show it to (the
// windows set their own), so it is said on standard error and answered as declined; documents
// and folders open with xdg-open.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <thread>

#include "platform/message_box_native.h"
#include "platform/utf.h"

extern char** environ;

namespace platform::native {

int ShowMessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags) {
  std::fprintf(stderr, "%s: %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
  return DefaultAnswer(flags);
}

bool ShellOpen(const std::u16string& target) {
  const std::string arg = ToUtf8(target);
  // Started detached through posix_spawnp with an argument vector: the target is never parsed
  // by a shell, so a name with quotes or semicolons cannot become a command.
  char prog[] = "xdg-open";
  char* argv[] = {prog, const_cast<char*>(arg.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ) != 0) return false;
  // Without a desktop session xdg-open may run the handler itself (a file manager for a folder)
  // and stay as long: the caller, often a window's thread, must not wait for it. A detached
  // thread reaps it so no zombie remains.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace platform::native
