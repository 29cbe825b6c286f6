// The one seam through which every message box of the system goes. The windowed program installs
// a hook that shows a real box; tests install one that records the call and answers it. Without a
// hook the text goes to standard error and the default answer is returned.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Buttons, icons and answers keep the numeric values callers store and compare.
namespace mb {
constexpr unsigned kOk = 0x0;
constexpr unsigned kOkCancel = 0x1;
constexpr unsigned kYesNoCancel = 0x3;
constexpr unsigned kYesNo = 0x4;
constexpr unsigned kIconError = 0x10;
constexpr unsigned kIconQuestion = 0x20;
constexpr unsigned kIconWarning = 0x30;
constexpr unsigned kIconInformation = 0x40;
constexpr unsigned kButtonMask = 0xF;
constexpr unsigned kIconMask = 0xF0;

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
}  // namespace mb

using MessageBoxHook =
    std::function<int(const std::u16string& text, const std::u16string& caption, unsigned flags)>;

// Shows a box (through the hook) and returns the answer (mb::kIdOk, …).
int ShowMessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags);
// Replaces the hook; returns the previous one. An empty hook restores the standard-error default.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Opens a document, folder or web address with the desktop's handler (xdg-open by default).
// Returns true when the request was handed over.
using ShellOpenHook = std::function<bool(const std::u16string& target)>;
bool ShellOpen(const std::u16string& target);
ShellOpenHook SetShellOpenHook(ShellOpenHook hook);

}  // namespace platform
