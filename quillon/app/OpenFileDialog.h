// The seam in front of the open-file dialog. The program asks the real QFileDialog (open mode,
// several existing files, the given filter); tests install a hook that answers with a list of
// paths, as a person choosing files would.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Returns the chosen full paths in the dialog's order; empty when the dialog was cancelled.
using OpenFileNamesHook = std::function<QStringList(QWidget* owner, const QString& qtFilter)>;

QStringList GetOpenFileNames(QWidget* owner, const QString& qtFilter);
// Replaces the hook; returns the previous one. An empty hook restores the real dialog.
OpenFileNamesHook SetOpenFileNamesHook(OpenFileNamesHook hook);
