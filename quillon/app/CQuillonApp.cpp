// Start-up and shutdown run in fixed orders, because later services read what earlier ones set up
// (the settings file needs the data folder, the window needs the resource pack). Signals reach the
// window's thread through a pipe, so a SIGTERM ends the session like a close request. Windows has
// no such signals: the session's end reaches the program as Qt's commit request alone.
#include "quillon/app/CQuillonApp.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QSessionManager>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>

#include "common/paths.h"
#include "platform/message_box.h"
#include "quillon/app/CQuillonDlg.h"
#include "quillon/app/OpenWithPaths.h"
#include "quillon/app/PathText.h"
#include "quillon/app/QtMessageBox.h"
#include "quillon/app/QtTranslation.h"
#include "quillon/app/ResText.h"
#include "quillon/app/res/ResourceIds.h"
#include "quillon/services/ConfigFile.h"
#include "quillon/services/ResourceClient.h"
#include "quillon/skin/SkinToolTip.h"
#include "quillon/skin/SkinWindow.h"
#include "scriba/scriba.h"

namespace {

// How long a later start waits for this copy's receipt, and this copy's listener for its
// window's thread; beyond them a copy counts as hung and the later start runs on its own.
constexpr std::chrono::milliseconds kHandoverWait{3000};
constexpr std::chrono::milliseconds kWindowAnswer{2000};

#ifndef _WIN32
// The signal handler only writes one byte; the window's thread reads it through a notifier.
int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}
#endif

}  // namespace

CQuillonApp::CQuillonApp() = default;

CQuillonApp::~CQuillonApp() {
  DestroyHiddenWindow();
#ifndef _WIN32
  if (g_signalPipe[0] >= 0) {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    m_signalNotifier.reset();
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
  }
#endif
}

int CQuillonApp::Run() {
  InitInstance();
  return ExitInstance();
}

void CQuillonApp::OpenFirstRunPage() {
  const std::u16string address = ResourceClient::BuildWebAddress(res::kAddrFirstRun);
  if (!address.empty()) platform::ShellOpen(address);
}

bool CQuillonApp::InitInstance() {
  watchTerminationSignals();
  InstallQtMessageBoxes();
  if (handOverToRunningCopy()) return false;

  // Instance markers: the named marker exists since construction; now the hidden window.
  const std::u16string title = quillon::kInstanceWindowTitle;
  title.copy(m_szTitle, title.size());
  CreateHiddenWindow();

  std::srand(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch() /
                                   std::chrono::milliseconds(1)));

  // Per-user data folder and the settings path.
  std::u16string folder = ProgramDataFolder();
  if (!folder.empty()) folder += u'/';
  if (folder.size() > kMaxPath - 1) folder.clear();
  if (!folder.empty()) CreateFolderPath(folder.c_str());
  const std::u16string configPath = folder.empty() ? std::u16string() : folder + u"quillon.cfg";

  // Registration, pub.ini path, resource manager and kernel data.
  m_bResourcesUp = true;
  if (ResourceClient::StartUp() != 1) {
    // Every window takes its look and texts from the pack: without it the program could only show
    // blank windows, so it says so once and ends.
    platform::ShowMessageBox(
        u"The resource pack tessel.dat beside the program is missing or damaged. "
        u"Please reinstall the program.",
        u"Quillon", platform::mb::kOk | platform::mb::kIconError);
    m_nExitCode = 2;
    return false;
  }

  ConfigFile::SetProcessPath(configPath);
  if (!ConfigFile::IsInitialised(configPath)) {
    ConfigFile::ApplyFirstRunDefaults(configPath);
    OpenFirstRunPage();
  }

  // The application name: every message box's caption.
  ResourceClient::QueryText(res::kTextProductName, m_szAppName, kMaxPath);
  QGuiApplication::setApplicationDisplayName(QString::fromUtf16(m_szAppName));
  LoadQtTranslation(QLocale::system());

  skin::CreateToolTipWnd();
  Docx_Init();
  m_bDocxUp = true;

  if (!m_bEndRequested) {
    CQuillonDlg dlg;
    QStringList openWith;
    for (const std::filesystem::path& p : OpenWithPaths(m_args)) {
      openWith << PathText(p);
    }
    dlg.QueueOnStart(openWith + std::exchange(m_lstHandedOver, {}));
    skin::SetAppMainWnd(&dlg);
    m_pMainDlg = &dlg;
    dlg.DoModalEx(nullptr);
    m_pMainDlg = nullptr;
    // Normally idle by now; a window ended by other means still has the worker's last calls to
    // serve before it may go.
    dlg.WaitForJobEnd();
    skin::SetAppMainWnd(nullptr);
  }
  return false;
}

int CQuillonApp::ExitInstance() {
  // Later starts run on their own from here on.
  m_pListener.reset();
  if (m_bDocxUp) Docx_Fini();
  m_bDocxUp = false;
  ConfigFile::SetProcessPath(u"");
  if (m_bResourcesUp) ResourceClient::ShutDown();
  m_bResourcesUp = false;
  DestroyHiddenWindow();
  return m_nExitCode;
}

bool CQuillonApp::handOverToRunningCopy() {
  const std::string socket = quillon::InstanceSocketPath();
  if (socket.empty()) return false;
  std::vector<std::string> files;
  for (const std::filesystem::path& p : OpenWithPaths(m_args)) files.push_back(PathBytes(p));
  if (quillon::HandOver(socket, files, kHandoverWait) == quillon::HandoverResult::Delivered) {
    m_nExitCode = 0;
    return true;
  }
  // None answered: this is the running copy now. The listener's thread waits a little for the
  // window's thread to take each list, so a copy whose window hangs gives no receipt.
  m_pListener =
      std::make_unique<quillon::InstanceListener>(socket, [this](std::vector<std::string> paths) {
        QStringList list;
        for (const std::string& p : paths) list << BytesPathText(p);
        auto taken = std::make_shared<std::promise<void>>();
        std::future<void> done = taken->get_future();
        QMetaObject::invokeMethod(
            this,
            [this, list, taken] {
              onHandedOver(list);
              taken->set_value();
            },
            Qt::QueuedConnection);
        return done.wait_for(kWindowAnswer) == std::future_status::ready;
      });
  return false;
}

void CQuillonApp::onHandedOver(const QStringList& paths) {
  if (m_bEndRequested) return;
  if (m_pMainDlg) {
    m_pMainDlg->QueueHandedOver(paths);
  } else {
    m_lstHandedOver << paths;
  }
}

void CQuillonApp::watchTerminationSignals() {
#ifndef _WIN32
  if (g_signalPipe[0] < 0 &&
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
    m_signalNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    connect(m_signalNotifier.get(), &QSocketNotifier::activated, this, [this] {
      char byte = 0;
      [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
      onTerminationSignal();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
  }
#endif
  // The desktop session's end arrives as a commit request; the program ends as on SIGTERM.
  connect(qApp, &QGuiApplication::commitDataRequest, this,
          [this](QSessionManager&) { onTerminationSignal(); });
}

void CQuillonApp::onTerminationSignal() {
  m_bEndRequested = true;
  if (m_pMainDlg) m_pMainDlg->EndSession();
}
