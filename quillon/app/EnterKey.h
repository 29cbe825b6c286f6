// The one test of "Enter" for the windows that give it no meaning (the main window and the
// progress dialog): Return or the keypad's Enter, without Shift, Ctrl, Alt or Meta.
#pragma once

#include <QKeyEvent>

inline bool IsPlainEnter(const QKeyEvent& e) {
  return (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) &&
         (e.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
