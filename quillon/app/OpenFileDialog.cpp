// The hook is one process-wide slot, set and restored on the window's thread: tests install it
// before the window asks and put the previous one back afterwards.
#include "quillon/app/OpenFileDialog.h"

#include <QFileDialog>
#include <utility>

namespace {
OpenFileNamesHook g_hook;
}

QStringList GetOpenFileNames(QWidget* owner, const QString& qtFilter) {
  if (g_hook) return g_hook(owner, qtFilter);
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilter(qtFilter);
  // Qt's own dialog, not a desktop portal: it behaves the same under every desktop and under a
  // bare X server, and follows the loaded Qt translation.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

OpenFileNamesHook SetOpenFileNamesHook(OpenFileNamesHook hook) {
  return std::exchange(g_hook, std::move(hook));
}
