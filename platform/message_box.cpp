// Default message box and shell handlers. Both are replaceable at run time; the mutex keeps a
// hook swap on one thread from tearing a call on another.
#include "platform/message_box.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/utf.h"

extern char** environ;

namespace platform {
namespace {

std::mutex g_mutex;
MessageBoxHook g_boxHook;
ShellOpenHook g_shellHook;

int defaultAnswer(unsigned flags) {
  switch (flags & mb::kButtonMask) {
    case mb::kOkCancel: return mb::kIdCancel;
    case mb::kYesNo: return mb::kIdNo;
    case mb::kYesNoCancel: return mb::kIdCancel;
    default: return mb::kIdOk;
  }
}

bool xdgOpen(const std::u16string& target) {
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

}  // namespace

int ShowMessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags) {
  MessageBoxHook hook;
  {
    std::lock_guard lock(g_mutex);
    hook = g_boxHook;
  }
  if (hook) return hook(text, caption, flags);
  std::fprintf(stderr, "%s: %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
  return defaultAnswer(flags);
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard lock(g_mutex);
  return std::exchange(g_boxHook, std::move(hook));
}

bool ShellOpen(const std::u16string& target) {
  ShellOpenHook hook;
  {
    std::lock_guard lock(g_mutex);
    hook = g_shellHook;
  }
  return hook ? hook(target) : xdgOpen(target);
}

ShellOpenHook SetShellOpenHook(ShellOpenHook hook) {
  std::lock_guard lock(g_mutex);
  return std::exchange(g_shellHook, std::move(hook));
}

}  // namespace platform
