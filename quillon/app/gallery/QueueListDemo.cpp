// The gallery's queue list; see QueueListDemo.h.
#include "quillon/app/gallery/QueueListDemo.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

#include "quillon/app/QueueListStyle.h"
#include "quillon/app/res/ResourceIds.h"
#include "quillon/services/ResourceClient.h"
#include "quillon/skin/DlgTemplate.h"
#include "quillon/skin/vel_SkinList.h"

void AddQueueListDemo(QWidget* dialog, int rows, int steps, int select) {
  // The queue list's place in the main window, and what lay there in the gallery.
  const QRect place(12, 152, 692, 286);
  for (QWidget* w : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (place.intersects(w->geometry())) w->hide();
  }
  auto* list = new vel_SkinList();
  list->Create(WS_VISIBLE, place, dialog, res::kCtlQueue);
  list->InitSkin(&kQueueListStyle);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  list->m_pHeader->m_hFont = font;

  char16_t titles[1024] = {};
  ResourceClient::QueryText(res::kTextColumnTitles, titles, 1024);
  QStringList names = QString::fromUtf16(titles).split(u'\n', Qt::SkipEmptyParts);
  while (names.size() < 5) names << QStringLiteral("Column %1").arg(names.size());
  // Wider than the queue's own columns, so that the horizontal bar shows.
  const int widths[] = {360, 100, 80, 110, 220};
  for (int c = 0; c < 5; ++c)
    list->InsertColumn(c, names[c], c ? LVCFMT_CENTER : LVCFMT_LEFT, widths[c]);

  for (int r = 0; r < 100; ++r) {
    const int pages = 1 + (r * 37) % 420;
    list->InsertItem(
        r, QStringLiteral("%1 年度报告 第%2卷 - 财务摘要与附录.pdf").arg(2001 + r % 24).arg(r + 1));
    list->SetItemText(r, 1, QStringLiteral("%1.%2 MB").arg(1 + (r * 13) % 90).arg(r % 10));
    list->SetItemText(r, 2, QString::number(pages));
    list->SetItemText(r, 3, QStringLiteral("1 - %1").arg(pages));
    list->SetItemText(
        r, 4,
        r % 3 ? QStringLiteral("等待转换") : QStringLiteral("已完成 /home/user/文档/Quillon"));
    list->SetItemData(r, static_cast<std::uintptr_t>(99 - r));
  }
  if (select >= 0) list->SetItemSelected(select, true);
  if (rows > 0) list->m_vScroll->ScrollBy(rows);
  if (steps > 0) list->m_hScroll->ScrollBy(steps);
}
