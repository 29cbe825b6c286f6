// The system's own message box and shell opener, behind the replaceable hooks of
// message_box.h: one form per OS (message_box_native.cpp, message_box_native_win.cpp). Called only
// when no hook is set.
#pragma once

#include <string>

namespace platform::native {

// Shows the box, or answers as DefaultAnswer says where there is nobody to click.
int ShowMessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags);
// Opens a document, folder or address with the desktop's handler; false when it cannot start.
bool ShellOpen(const std::u16string& target);

// The answer of a box nobody saw: the button that declines (Cancel, No), else OK.
int DefaultAnswer(unsigned flags);

}  // namespace platform::native
