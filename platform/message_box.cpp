// The message box and shell seams: a hook set at run time answers instead of the system (tests,
// the windows' own dialogs); the mutex keeps a hook swap on one thread from tearing a call on
// another. Without a hook the system's own form answers (message_box_native*.cpp).
#include "platform/message_box.h"

#include <mutex>
#include <utility>

#include "platform/message_box_native.h"

namespace platform {
namespace {

std::mutex g_mutex;
MessageBoxHook g_boxHook;
ShellOpenHook g_shellHook;

}  // namespace

namespace native {

int DefaultAnswer(unsigned flags) {
  switch (flags & mb::kButtonMask) {
    case mb::kOkCancel: return mb::kIdCancel;
    case mb::kYesNo: return mb::kIdNo;
    case mb::kYesNoCancel: return mb::kIdCancel;
    default: return mb::kIdOk;
  }
}

}  // namespace native

int ShowMessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags) {
  MessageBoxHook hook;
  {
    std::lock_guard lock(g_mutex);
    hook = g_boxHook;
  }
  return hook ? hook(text, caption, flags) : native::ShowMessageBox(text, caption, flags);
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
  return hook ? hook(target) : native::ShellOpen(target);
}

ShellOpenHook SetShellOpenHook(ShellOpenHook hook) {
  std::lock_guard lock(g_mutex);
  return std::exchange(g_shellHook, std::move(hook));
}

}  // namespace platform
