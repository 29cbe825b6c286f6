// quillon: the desktop program. PDF files named on the command line are queued (a desktop's "open
// with"); the launcher's -Loader and anything that is not a readable file are ignored.
//
// QUILLON_FIRST_PAINT_EXIT=1 (for bench/bench_startup.sh): once the main window has painted for the
// first time, print "first-paint <wall clock in microseconds>" to standard output and end the
// program.
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/process_env.h"
#include "quillon/app/CQuillonApp.h"
#include "quillon/app/CQuillonDlg.h"

namespace {

// Reports the first paint of the main window once painting is done, then ends the run.
class FirstPaintProbe : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!m_done && e->type() == QEvent::Paint && qobject_cast<CQuillonDlg*>(watched)) {
      m_done = true;
      auto* dlg = static_cast<CQuillonDlg*>(watched);
      QTimer::singleShot(0, dlg, [dlg] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("first-paint %lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
        std::fflush(stdout);
        dlg->EndSession();
      });
    }
    return false;
  }

 private:
  bool m_done = false;
};

}  // namespace

int main(int argc, char** argv) {
  // The recognition engine is loaded on the first scan, but its OpenMP runtime is not: Qt's
  // BLAKE2 library (libb2, for QCryptographicHash) links it, so it is in the process from the
  // start and reads its thread limit then. With threads of its own it spins on busy cores and
  // reads a page 4 to 8 times slower; pages run in parallel instead, each read by one thread.
  platform::RestartWithVariable("OMP_THREAD_LIMIT", "1", argv);
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quillon"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillon/quillon.png")));
  FirstPaintProbe probe;
  if (qEnvironmentVariableIntValue("QUILLON_FIRST_PAINT_EXIT") == 1)
    qapp.installEventFilter(&probe);
  CQuillonApp app;
  // After QApplication took its own options (-platform and the like) out of argv.
  app.SetCommandLine(std::vector<std::string>(argv, argv + argc));
  return app.Run();
}
