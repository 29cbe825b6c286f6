// The message box and the shell on Windows: MessageBoxW and ShellExecuteW. A console program
// without a hook answers on standard error, as on Linux, so a batch never waits for a click.
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <cstdio>

#include "platform/message_box_native.h"
#include "platform/utf.h"
#include "platform/win_text.h"

namespace platform::native {
namespace {

bool hasConsole() {
  return GetConsoleWindow() != nullptr || GetStdHandle(STD_ERROR_HANDLE) != nullptr;
}

}  // namespace

int ShowMessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags) {
  if (hasConsole()) {
    std::fprintf(stderr, "%s: %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
    return DefaultAnswer(flags);
  }
  // The numeric button, icon and answer values are MessageBoxW's own.
  const std::wstring wideText = Wide(text);
  const std::wstring wideCaption = Wide(caption);
  const int answer = MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), flags);
  return answer == 0 ? DefaultAnswer(flags) : answer;
}

bool ShellOpen(const std::u16string& target) {
  const std::wstring wide = Wide(target);
  // The target is one argument of the shell's open verb, never a command line.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

}  // namespace platform::native
