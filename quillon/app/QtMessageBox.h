// The program's real message boxes behind platform::ShowMessageBox: a QMessageBox with the
// buttons and icon of the flags, owned by the active window. Tests leave the platform hook to
// themselves and never install this one.
#pragma once

#include <string>

// Installs the QMessageBox hook for the life of the program.
void InstallQtMessageBoxes();

// A box of the program: the application name (set at start-up) is its caption.
int AppMessageBox(const std::u16string& text, unsigned flags);
