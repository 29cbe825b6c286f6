// What the skinned controls tell Qt's accessibility layer (and through it a screen reader): a
// role, a name, a state that follows the skin's own state, and the actions and values a reader
// can use. Buttons, the check box, the scroll bars, the progress bar and the report list paint
// themselves, so Qt would see only anonymous widgets; the interfaces made here describe them.
//
// Names come from what the user sees: a button's text (the text its face bitmap shows), else the
// tooltip text registered for it (a caption button's "关闭"), else the widget's accessible name;
// the list's cells and column titles are its texts; a control beside a label is named by it.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace skin {

// Installs the factory that makes the skinned controls' interfaces. Idempotent; every skinned
// control's constructor calls it, so any program that shows one has it.
void InstallAccessibleFactory();

// The name a skinned control reports: its accessible name, else its text, else its tooltip text.
QString AccessibleNameOf(const QWidget* control);

// Makes `label` the label of `control`: its buddy (the label's relation) and, unless the control
// is a label itself, its accessible name, the label's text without its closing colon. A skinned
// static labelled so is named by the label only while it shows no text.
void LabelControl(QLabel* label, QWidget* control);

}  // namespace skin
