// The program-wide tooltip service: CreateToolTipWnd makes it once at start-up, AddToolTip
// registers a dialog's control with it. The service watches each registered control's tooltip
// requests and shows the control's text as plain text (no markup, no '&' handling), also while the
// control's window is not active.
#pragma once

#include <QObject>
#include <QWidget>

namespace skin {

// The service object; lives until the application object goes.
class ToolTipWnd;

// Creates the service (once; later calls return the same one) and returns it.
ToolTipWnd* CreateToolTipWnd();
// The service, or null before CreateToolTipWnd.
ToolTipWnd* ToolTipWindow();

// Registers control ctrlId of dlg with text. False when the service does not exist, the control
// is not found or the text is empty; the control then simply has no tooltip.
bool AddToolTip(QWidget* dlg, const char16_t* text, int ctrlId);

// The text registered for a control, empty when none (lets tests and the gallery check).
QString ToolTipText(const QWidget* control);

}  // namespace skin
