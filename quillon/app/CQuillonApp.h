// CQuillonApp: brings the program up and down. InitInstance prepares the process-wide services in
// a fixed order (instance markers, per-user data folder, resource pack, settings file, first run,
// application name, tooltips, the DOCX library, Qt's translation), runs the main window modally
// and returns false; ExitInstance tears the services down in the reverse order. Of the command
// line only readable files are read: the main window queues them (a desktop's "open with").
//
// A QApplication must exist before the object. SIGTERM and SIGHUP, and the end of the desktop
// session, end the program as a stop of the conversion followed by the close button would.
//
// One copy runs per user and display: a start that finds a running copy hands its files to it
// (quillon::InstanceChannel), which raises its window and queues them, and ends with 0.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "common/paths.h"
#include "quillon/app/vel_InstWnd.h"
#include "quillon/services/InstanceChannel.h"

class CQuillonDlg;

class CQuillonApp : public QObject, public vel_InstWnd {
  Q_OBJECT

 public:
  CQuillonApp();
  ~CQuillonApp() override;

  // The process's arguments as main received them (the program's name first).
  void SetCommandLine(std::vector<std::string> args) { m_args = std::move(args); }

  // Start-up, the main window's run, shutdown; returns the process's exit code.
  int Run();
  bool InitInstance();
  int ExitInstance();
  static void OpenFirstRunPage();

  std::int32_t OnInstWndMessage(QWindow*, int, std::intptr_t, std::intptr_t) override { return 0; }

  char16_t m_szAppName[kMaxPath] = {};
  // 0 after a normal run; 2 when the resource pack could not be loaded.
  int m_nExitCode = 0;

 private:
  void watchTerminationSignals();
  void onTerminationSignal();
  // True when a running copy took this start's files.
  bool handOverToRunningCopy();
  // A later start's files, on the window's thread.
  void onHandedOver(const QStringList& paths);

  CQuillonDlg* m_pMainDlg = nullptr;  // while the main window runs
  bool m_bEndRequested = false;
  std::unique_ptr<QSocketNotifier> m_signalNotifier;
  bool m_bResourcesUp = false;
  bool m_bDocxUp = false;
  std::vector<std::string> m_args;
  std::unique_ptr<quillon::InstanceListener> m_pListener;
  QStringList m_lstHandedOver;  // arrived before the main window ran
};
