// Paint time per frame of the skinned report list while it scrolls, by wheel and by dragging the
// vertical thumb. Each frame is one scroll step and the synchronous repaint it causes. Runs the
// same steps on a 100-row and a 10 000-row list (only the visible rows should drive the cost, so
// the ratio should stay near 1) and on Qt's own QTreeWidget painting the same 10 000 rows.
//
//   bench_list_scroll [frames]        (QT_QPA_PLATFORM defaults to offscreen)
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "quillon/app/QueueListStyle.h"
#include "quillon/skin/DlgTemplate.h"
#include "quillon/skin/vel_SkinList.h"

namespace {

struct Stats {
  double meanMs = 0;
  double p95Ms = 0;
};

Stats Summarise(std::vector<double> ms) {
  Stats s;
  if (ms.empty()) return s;
  for (double v : ms) s.meanMs += v;
  s.meanMs /= static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  s.p95Ms = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  return s;
}

const int kWidths[] = {300, 80, 80, 80, 160};

QString Cell(int row, int column) {
  switch (column) {
    case 0: return QString("document-%1 quarterly report with a long name.pdf").arg(row);
    case 1: return QString("%1.%2 MB").arg(row % 97).arg(row % 10);
    case 2: return QString::number(row % 400 + 1);
    case 3: return QString("1 - %1").arg(row % 400 + 1);
    default: return QString("/home/user/Documents/archive/%1").arg(row);
  }
}

struct SkinnedList {
  QWidget dialog;
  vel_SkinList* list = nullptr;
  double fillMs = 0;
  explicit SkinnedList(int rows) {
    QElapsedTimer fill;
    fill.start();
    dialog.resize(700, 450);
    list = new vel_SkinList();
    list->Create(WS_VISIBLE, QRect(12, 152, 692, 286), &dialog, 1007);
    list->InitSkin(&kQueueListStyle);
    for (int c = 0; c < 5; ++c)
      list->InsertColumn(c, QString("Column %1").arg(c), LVCFMT_LEFT, kWidths[c]);
    list->setUpdatesEnabled(false);
    for (int r = 0; r < rows; ++r) {
      list->InsertItem(r, Cell(r, 0));
      for (int c = 1; c < 5; ++c) list->SetItemText(r, c, Cell(r, c));
    }
    fillMs = fill.nsecsElapsed() / 1e6;
    // Every seventh row selected, so that frames paint selection fills and dotted lines too.
    for (int r = 3; r < rows; r += 7) list->SetItemSelected(r, true);
    list->setUpdatesEnabled(true);
    dialog.show();
    QApplication::processEvents();
  }
};

// Frames of one wheel notch each (the wheel handler repaints the list at once).
Stats WheelFrames(vel_SkinList* list, int frames) {
  std::vector<double> ms;
  QElapsedTimer t;
  for (int i = 0; i < frames; ++i) {
    const int delta = (i / 50) % 2 == 0 ? -120 : 120;
    QWheelEvent e(QPointF(50, 50), list->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                  QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    t.start();
    QApplication::sendEvent(list->viewport(), &e);
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  return Summarise(ms);
}

// Frames of a thumb drag: the pointer moves down the bar two pixels per frame, then back.
Stats DragFrames(vel_SkinList* list, int frames) {
  vel_SkinVScrollBar* bar = list->m_vScroll;
  std::vector<double> ms;
  const skin::ScrollGeometry g = bar->Core().Geometry();
  int y = g.thumbStart + 3;
  const QPoint press(8, y);
  QMouseEvent down(QEvent::MouseButtonPress, press, bar->mapToGlobal(QPointF(press)),
                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &down);
  QElapsedTimer t;
  int step = 2;
  for (int i = 0; i < frames; ++i) {
    if (y + step > bar->height() - 20 || y + step < 20) step = -step;
    y += step;
    const QPointF p(8, y);
    QMouseEvent move(QEvent::MouseMove, p, bar->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    t.start();
    QApplication::sendEvent(bar, &move);
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(8, y), bar->mapToGlobal(QPointF(8, y)),
                 Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &up);
  return Summarise(ms);
}

// Repaint alone, at a fixed position: what one frame of the list's own painting costs.
Stats PaintFrames(QWidget* viewport, int frames) {
  std::vector<double> ms;
  QElapsedTimer t;
  for (int i = 0; i < frames; ++i) {
    t.start();
    viewport->repaint();
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  return Summarise(ms);
}

// Qt's own tree widget with the same rows, scrolled a row per frame by its own scroll bar.
Stats PeerFrames(int rows, int frames, Stats* paintOnly) {
  QWidget dialog;
  dialog.resize(700, 450);
  auto* tree = new QTreeWidget(&dialog);
  tree->setGeometry(12, 152, 675, 269);
  tree->setRootIsDecorated(false);
  tree->setUniformRowHeights(true);
  tree->setColumnCount(5);
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (int c = 0; c < 5; ++c) tree->setColumnWidth(c, kWidths[c]);
  QList<QTreeWidgetItem*> items;
  for (int r = 0; r < rows; ++r) {
    auto* item = new QTreeWidgetItem();
    for (int c = 0; c < 5; ++c) item->setText(c, Cell(r, c));
    items.push_back(item);
  }
  tree->addTopLevelItems(items);
  for (int r = 3; r < rows; r += 7) items[r]->setSelected(true);
  dialog.show();
  QApplication::processEvents();
  std::vector<double> ms;
  QElapsedTimer t;
  QScrollBar* sb = tree->verticalScrollBar();
  for (int i = 0; i < frames; ++i) {
    const int delta = (i / 50) % 2 == 0 ? 1 : -1;
    t.start();
    sb->setValue(sb->value() + delta);
    tree->viewport()->repaint();
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  *paintOnly = PaintFrames(tree->viewport(), frames);
  return Summarise(ms);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 400;

  std::printf("bench_list_scroll: %d frames per case, list 675 x 269 px, 5 columns, platform %s\n",
              frames, qPrintable(QGuiApplication::platformName()));
  std::printf("%-34s %10s %10s\n", "case", "mean ms", "p95 ms");
  auto row = [](const char* name, Stats s) {
    std::printf("%-34s %10.3f %10.3f\n", name, s.meanMs, s.p95Ms);
  };

  Stats wheelSmall, wheelBig, dragBig, paintSmall, paintBig;
  double fillSmallMs = 0;
  {
    SkinnedList small(100);
    fillSmallMs = small.fillMs;
    wheelSmall = WheelFrames(small.list, frames);
    paintSmall = PaintFrames(small.list->viewport(), frames);
  }
  {
    SkinnedList big(10000);
    wheelBig = WheelFrames(big.list, frames);
    dragBig = DragFrames(big.list, frames);
    paintBig = PaintFrames(big.list->viewport(), frames);
    std::printf(
        "(fill: %.1f us per row for 100 rows, %.1f us per row for 10 000; %d visible rows per "
        "frame, top row %d after the drag)\n",
        fillSmallMs * 1000 / 100, big.fillMs * 1000 / 10000, big.list->GetCountPerPage(),
        big.list->GetTopIndex());
  }
  Stats peerPaint;
  const Stats peer = PeerFrames(10000, frames, &peerPaint);

  row("skinned, 100 rows, wheel frame", wheelSmall);
  row("skinned, 10 000 rows, wheel frame", wheelBig);
  row("skinned, 10 000 rows, drag frame", dragBig);
  row("skinned, 100 rows, paint only", paintSmall);
  row("skinned, 10 000 rows, paint only", paintBig);
  row("QTreeWidget, 10 000 rows, scroll frame", peer);
  row("QTreeWidget, 10 000 rows, paint only", peerPaint);
  std::printf("ratio paint 10 000 / 100 rows (skinned): %.2f\n",
              paintBig.meanMs / paintSmall.meanMs);
  std::printf("ratio wheel frame 10 000 / 100 rows (skinned): %.2f\n",
              wheelBig.meanMs / wheelSmall.meanMs);
  std::printf("ratio skinned / QTreeWidget, 10 000 rows, paint: %.2f\n",
              paintBig.meanMs / peerPaint.meanMs);
  std::printf("ratio skinned wheel / QTreeWidget scroll frame: %.2f\n",
              wheelBig.meanMs / peer.meanMs);
  return 0;
}
