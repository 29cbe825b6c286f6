// The main window's responsiveness while it converts: the real CQuillonDlg (offscreen, or under
// the X server of $DISPLAY), the resource pack beside the program, one PDF queued and converted
// with the prompt off. A 5 ms heartbeat timer keeps an event due at all times; every event the
// window's thread handles is time-stamped, and the longest gap between two handled events while
// the job runs is the longest the window could not answer. The window has painted itself once
// before the conversion starts.
//
//   bench_window_events FILE.pdf [docx|txt|jpg]
//   bench_window_events FOLDER
//
// Prints pages, seconds, events handled, the longest gap and the 99th-percentile gap, in ms. With
// a folder, the folder is dropped on the window instead and the gaps are measured while its PDF
// files open and fill the queue (no conversion).
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/utf.h"
#include "quillon/app/CQuillonDlg.h"
#include "quillon/app/JobEvent.h"
#include "quillon/services/ConfigFile.h"
#include "quillon/services/ResourceClient.h"
#include "quillon/skin/DlgTemplate.h"
#include "quillon/skin/SkinToolTip.h"
#include "quillon/skin/SkinWindow.h"
#include "scriba/scriba.h"

namespace {

class GapMeter : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (m_on) {
      const qint64 now = m_clock.nsecsElapsed();
      if (m_last >= 0) {
        m_gaps.push_back(now - m_last);
        if (now - m_last > m_worst) {
          m_worst = now - m_last;
          m_worstAt = now;
          m_worstType = static_cast<int>(e->type());
          m_worstClass = o->metaObject()->className();
        }
      }
      m_last = now;
    }
    return false;
  }
  // Where the longest gap ended: ms from the start, the event type and receiver class after it.
  qint64 m_worst = 0, m_worstAt = 0;
  int m_worstType = 0;
  const char* m_worstClass = "";
  void Start() {
    m_clock.start();
    m_last = -1;
    m_on = true;
  }
  void Stop() { m_on = false; }
  std::vector<qint64>& Gaps() { return m_gaps; }

 private:
  QElapsedTimer m_clock;
  qint64 m_last = -1;
  bool m_on = false;
  std::vector<qint64> m_gaps;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_window_events FILE.pdf [docx|txt|jpg]\n");
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  const std::string type = argc > 2 ? argv[2] : "docx";
  const std::int32_t outputType = type == "txt" ? 1 : type == "jpg" ? 2 : 0;

  char scratchTmpl[] = "/tmp/bench-window-XXXXXX";
  const std::filesystem::path scratch = mkdtemp(scratchTmpl);
  const std::u16string cfg = platform::ToUtf16((scratch / "quillon.cfg").string());
  ConfigFile::MarkInitialised(cfg);
  ConfigFile::WriteOutputFolder(cfg, platform::ToUtf16((scratch / "out").string()).c_str());
  const std::int32_t prompt = 0;
  ConfigFile::WriteRecord(cfg, ConfigFile::kRecOutputType, sizeof outputType, &outputType);
  ConfigFile::WriteRecord(cfg, ConfigFile::kRecPrompt, sizeof prompt, &prompt);
  ConfigFile::SetProcessPath(cfg);
  // The completion question is answered No at once.
  platform::SetMessageBoxHook(
      [](const std::u16string&, const std::u16string&, unsigned) { return platform::mb::kIdNo; });

  if (ResourceClient::StartUp() != 1) {
    std::fprintf(stderr, "bench_window_events: tessel.dat must lie beside the program\n");
    return 2;
  }
  skin::CreateToolTipWnd();
  Docx_Init();

  int pages = 0;
  double seconds = 0;
  std::size_t events = 0;
  qint64 longest = 0, p99 = 0;
  {
    CQuillonDlg dlg;
    skin::SetAppMainWnd(&dlg);
    dlg.Create(skin::IDD_QUILLON_DIALOG);
    // The window's own first paints (fonts, skin) come before the measurement: the figure is about
    // the conversion, not the start-up.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (std::filesystem::is_directory(argv[1])) {
      GapMeter meter;
      app.installEventFilter(&meter);
      QTimer heartbeat;
      heartbeat.start(5);
      QElapsedTimer clock;
      clock.start();
      meter.Start();
      dlg.AddDroppedPaths({QString::fromLocal8Bit(argv[1])}, FolderScan::TopLevel);
      while (dlg.IsOpening()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      meter.Stop();
      auto& gaps = meter.Gaps();
      std::sort(gaps.begin(), gaps.end());
      std::printf(
          "drop %s files=%d rows=%d seconds=%.2f events=%zu longest_gap_ms=%.2f "
          "p99_gap_ms=%.3f\n",
          std::filesystem::path(argv[1]).filename().c_str(), dlg.Job().Count(),
          dlg.m_list.GetItemCount(), clock.elapsed() / 1000.0, gaps.size() + 1,
          gaps.empty() ? 0.0 : gaps.back() / 1e6,
          gaps.empty() ? 0.0 : gaps[gaps.size() * 99 / 100] / 1e6);
      skin::SetAppMainWnd(nullptr);
      return 0;
    }
    dlg.AddFiles({QString::fromLocal8Bit(argv[1])});
    while (dlg.IsOpening()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (dlg.Job().Count() != 1) {
      std::fprintf(stderr, "bench_window_events: cannot open %s\n", argv[1]);
      return 1;
    }
    pages = dlg.Job().ItemAt(0).pageCount;
    GapMeter meter;
    app.installEventFilter(&meter);
    QTimer heartbeat;
    heartbeat.start(5);
    bool ended = false;
    QObject::connect(&dlg, &CQuillonDlg::jobEventHandled, &dlg, [&](int m, qintptr, qintptr) {
      if (m == WM_JOB_END) {
        meter.Stop();
        ended = true;
      }
    });
    QElapsedTimer clock;
    clock.start();
    meter.Start();
    dlg.OnStartConvert();
    while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    seconds = clock.elapsed() / 1000.0;
    dlg.WaitForJobEnd();
    auto& gaps = meter.Gaps();
    events = gaps.size() + 1;
    std::sort(gaps.begin(), gaps.end());
    if (!gaps.empty()) {
      longest = gaps.back();
      p99 = gaps[gaps.size() * 99 / 100];
    }
    std::printf("  (the longest gap ended %.1f ms after the start, before event %d to %s)\n",
                meter.m_worstAt / 1e6, meter.m_worstType, meter.m_worstClass);
    skin::SetAppMainWnd(nullptr);
  }
  Docx_Fini();
  ResourceClient::ShutDown();
  std::filesystem::remove_all(scratch);
  std::printf("%s %s pages=%d seconds=%.2f events=%zu longest_gap_ms=%.2f p99_gap_ms=%.3f\n",
              std::filesystem::path(argv[1]).filename().c_str(), type.c_str(), pages, seconds,
              events, longest / 1e6, p99 / 1e6);
  return 0;
}
