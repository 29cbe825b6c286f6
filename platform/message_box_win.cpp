// Default message box and shell handlers on Windows: MessageBoxW and ShellExecuteW. As on Linux,
// both are replaceable at run time and a console program without a hook answers on standard
// error, so a batch never waits for a click.
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/message_box.h"
#include "platform/utf.h"
#include "platform/win_text.h"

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

bool hasConsole() {
  return GetConsoleWindow() != nullptr || GetStdHandle(STD_ERROR_HANDLE) != nullptr;
}

bool shellExecute(const std::u16string& target) {
  const std::wstring wide = Wide(target);
  // The target is one argument of the shell's open verb, never a command line.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

}  // namespace

int ShowMessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags) {
  MessageBoxHook hook;
  {
    std::lock_guard lock(g_mutex);
    hook = g_boxHook;
  }
  if (hook) return hook(text, caption, flags);
  if (hasConsole()) {
    std::fprintf(stderr, "%s: %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
    return defaultAnswer(flags);
  }
  // The numeric button, icon and answer values are MessageBoxW's own.
  const std::wstring wideText = Wide(text);
  const std::wstring wideCaption = Wide(caption);
  const int answer = MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), flags);
  return answer == 0 ? defaultAnswer(flags) : answer;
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
  return hook ? hook(target) : shellExecute(target);
}

ShellOpenHook SetShellOpenHook(ShellOpenHook hook) {
  std::lock_guard lock(g_mutex);
  return std::exchange(g_shellHook, std::move(hook));
}

}  // namespace platform
