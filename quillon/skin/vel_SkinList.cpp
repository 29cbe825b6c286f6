// Qt side of the skinned report list: the view's answers to the list arithmetic, painting, the
// pointer, keys and the bars' windows. Client coordinates put (0, 0) at the header's top-left, so
// the rows start below the header band, as the list arithmetic expects.
#include "quillon/skin/vel_SkinList.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "quillon/skin/DlgTemplate.h"
#include "quillon/skin/QtSkinCanvas.h"
#include "quillon/skin/SkinAccessible.h"
#include "quillon/skin/SkinButtonLogic.h"
#include "quillon/skin/SkinWindow.h"

using skin::ToQColor;

namespace {
constexpr int kBarControlId = 0xFFFF;
constexpr int kBorder = 1;  // non-client pixels at the left and the top
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole;

}  // namespace

vel_SkinList::vel_SkinList(QWidget* parent) : QTreeWidget(parent), m_hFont(QApplication::font()) {
  skin::InstallAccessibleFactory();
  // A flat report list: no tree decoration, rows of one height, whole rows selected, several at
  // once. The view's own scroll bars stay off; the skinned bars beside the list drive it.
  setColumnCount(0);
  setRootIsDecorated(false);
  setIndentation(0);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Scrolling is the bars' business only: the view must not scroll by itself to show the
  // current row, or its offsets would drift from the bars' positions.
  setAutoScroll(false);
  setFrameStyle(QFrame::NoFrame);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);

  // Virtual calls in a constructor reach this class's own versions, as intended.
  m_pHeader = NewHeader();
  m_pHeader->setStretchLastSection(false);
  m_pHeader->setSectionsMovable(false);
  setHeader(m_pHeader);
  m_hScroll = new vel_SkinHScrollBar();
  m_vScroll = new vel_SkinVScrollBar();

  connect(m_pHeader, &QHeaderView::sectionResized, this, [this] {
    viewport()->update();
    UpdateHScrollBar();
  });
  auto rowsChanged = [this] {
    if (hasVisibleStyle()) UpdateVScrollBar();
    // Positions name other files now: a reader's cells are rebuilt.
    QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&event);
  };
  connect(model(), &QAbstractItemModel::rowsInserted, this, rowsChanged);
  connect(model(), &QAbstractItemModel::rowsRemoved, this, rowsChanged);
  connect(model(), &QAbstractItemModel::modelReset, this, rowsChanged);
}

vel_SkinList::~vel_SkinList() {
  // The model outlives this part of the object and signals a reset while the view tears down.
  disconnect(model(), nullptr, this, nullptr);
  disconnect(m_pHeader, nullptr, this, nullptr);
  DeleteHeader(m_pHeader);
  m_pHeader = nullptr;
  delete m_hScroll.data();
  delete m_vScroll.data();
}

vel_SkinHeader* vel_SkinList::NewHeader() { return new vel_SkinHeader(this); }

void vel_SkinList::DeleteHeader(vel_SkinHeader* header) { delete header; }

bool vel_SkinList::Create(std::uint32_t style, const QRect& rect, QWidget* parent, int id) {
  setParent(parent);
  setGeometry(rect);
  skin::SetDlgCtrlID(this, id);
  setVisible((style & WS_VISIBLE) != 0);
  return true;
}

bool vel_SkinList::CreateEx(std::uint32_t /*exStyle*/, std::uint32_t style, const QRect& rect,
                            QWidget* parent, int id) {
  // Extended window styles (edges, transparency) have no counterpart on a child widget here.
  return Create(style, rect, parent, id);
}

void vel_SkinList::InitSkin(const stListStyle* style) {
  const QRect g = geometry();
  const SkinRect fitted = skin::FitListForBars(
      {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}, m_nBarSize);
  setGeometry(skin::ToQRect(fitted));
  SetExtendedStyle(LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);
  if (style) {
    if (style->dwMask & kListStyleHeaderBack) m_pHeader->m_crBack = style->crHeaderBack;
    if (style->dwMask & kListStyleHeaderLine) m_pHeader->m_crLine = style->crHeaderLine;
    if (style->dwMask & kListStyleHeaderText) m_pHeader->m_crText = style->crHeaderText;
    if (style->dwMask2 & kListStyleNoBorder) m_bNoBorder = style->bNoBorder != 0;
    if (style->dwMask2 & kListStyleNoVScroll) m_bNoVScroll = style->bNoVScroll != 0;
    if (style->dwMask2 & kListStyleNoHScroll) m_bNoHScroll = style->bNoHScroll != 0;
    if (style->dwMask2 & kListStyleSelBack) m_crSelBack = style->crSelBack;
    m_pHeader->viewport()->update();
  }
  QWidget* parent = parentWidget();
  if (parent && !m_bNoHScroll && m_hScroll) {
    m_hScroll->Create(parent, QRect(), true);
    skin::SetDlgCtrlID(m_hScroll, kBarControlId);
    m_hScroll->SetScrollObj(this);
    UpdateHScrollBar();
  }
  if (parent && !m_bNoVScroll && m_vScroll) {
    m_vScroll->Create(parent, QRect(), true);
    skin::SetDlgCtrlID(m_vScroll, kBarControlId);
    m_vScroll->SetScrollObj(this);
    UpdateVScrollBar();
  }
  PlaceBars();
  update();
}

void vel_SkinList::PlaceBars() {
  const QRect g = geometry();
  const skin::BarPlacement p =
      skin::PlaceBars({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}, m_nBarSize);
  if (m_vScroll && m_vScroll->parentWidget()) m_vScroll->setGeometry(skin::ToQRect(p.vertical));
  if (m_hScroll && m_hScroll->parentWidget()) m_hScroll->setGeometry(skin::ToQRect(p.horizontal));
}

void vel_SkinList::applyBarUpdate(const skin::BarUpdate& u, vel_SkinScrollBar* bar,
                                  vel_SkinScrollBar* other) {
  if (u.listWidthChange != 0) {
    resize(width() + u.listWidthChange, height());
    PlaceBars();
  }
  if (u.changeVScrollShown) m_bVScrollShown = u.setVScrollShown;
  if (u.invalidateList) viewport()->update();
  if (u.invalidateOtherBar && other) other->update();
  if (u.show == skin::BarUpdate::Show::Show) {
    bar->show();
    if (u.rescroll) {
      bar->ScrollBy(0);
      bar->repaint();
    }
  } else if (u.show == skin::BarUpdate::Show::Hide) {
    bar->hide();
  }
}

void vel_SkinList::UpdateHScrollBar() {
  const bool exists = m_hScroll && m_hScroll->parentWidget();
  if (m_bNoHScroll || !exists) return;
  applyBarUpdate(skin::DecideHorizontalBar(m_bNoHScroll, exists, GetScrollMax(0)), m_hScroll,
                 m_vScroll);
}

void vel_SkinList::UpdateVScrollBar() {
  const bool exists = m_vScroll && m_vScroll->parentWidget();
  if (m_bNoVScroll || !exists) return;
  applyBarUpdate(
      skin::DecideVerticalBar(m_bNoVScroll, exists, GetScrollMax(1), m_bVScrollShown, m_nBarSize),
      m_vScroll, m_hScroll);
}

bool vel_SkinList::hasVisibleStyle() const {
  // Not hidden on purpose: a list inside a dialog that is not shown yet still counts as visible.
  return !(isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide));
}

void vel_SkinList::setVisible(bool visible) {
  QTreeWidget::setVisible(visible);
  if (visible) {
    UpdateVScrollBar();
  } else {
    if (m_hScroll) m_hScroll->hide();
    if (m_vScroll) m_vScroll->hide();
  }
}

void vel_SkinList::updateGeometries() {
  // The client area is the window less one pixel at the left and the top, where the border goes:
  // the tree view lays the header and the rows out flush with the window, then they move in.
  if (m_inGeometries) return;  // the re-layouts below come back here
  m_inGeometries = true;
  QTreeWidget::updateGeometries();
  const int band = HeaderClientHeight();
  setViewportMargins(kBorder, kBorder + band, 0, 0);
  const QRect vg = viewport()->geometry();
  if (m_pHeader) m_pHeader->setGeometry(vg.left(), vg.top() - band, vg.width(), band);
  // The tree view sized its scroll ranges for the wider viewport; size them for this one.
  QScrollBar* h = horizontalScrollBar();
  h->setRange(0, std::max(0, (m_pHeader ? m_pHeader->length() : 0) - vg.width()));
  h->setPageStep(vg.width());
  const int rh = FirstRowHeight();
  if (rh > 0) {
    const int fit = std::max(vg.height() / rh, 1);
    verticalScrollBar()->setRange(0, std::max(0, ItemCount() - fit));
    verticalScrollBar()->setPageStep(fit);
  }
  m_inGeometries = false;
}

bool vel_SkinList::event(QEvent* e) {
  const bool result = QTreeWidget::event(e);
  if (e->type() == QEvent::Resize) {
    PlaceBars();
  } else if (e->type() == QEvent::Paint) {
    paintBorder();
  }
  return result;
}

void vel_SkinList::paintBorder() {
  if (m_bNoBorder) return;
  QPainter p(this);
  p.setPen(QPen(ToQColor(m_crBorder), 1));
  p.drawLine(0, 0, width() - 1, 0);
  p.drawLine(0, 0, 0, height() - 1);
}

// --- report-list operations ---

QTreeWidgetItem* vel_SkinList::row(int r) const {
  return r >= 0 && r < topLevelItemCount() ? topLevelItem(r) : nullptr;
}

int vel_SkinList::InsertColumn(int column, const QString& title, int format, int width) {
  const int n = columnCount();
  if (column < 0) return -1;
  column = std::min(column, n);
  if (!model()->insertColumns(column, 1)) return -1;
  headerItem()->setText(column, title);
  const Qt::Alignment align = format == LVCFMT_CENTER  ? Qt::AlignHCenter
                              : format == LVCFMT_RIGHT ? Qt::AlignRight
                                                       : Qt::AlignLeft;
  headerItem()->setTextAlignment(column, align | Qt::AlignVCenter);
  if (width >= 0) m_pHeader->resizeSection(column, width);
  return column;
}

int vel_SkinList::GetColumnCount() const { return m_pHeader ? m_pHeader->count() : 0; }

int vel_SkinList::GetColumnWidth(int column) const {
  return column >= 0 && column < GetColumnCount() ? m_pHeader->sectionSize(column) : 0;
}

bool vel_SkinList::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= GetColumnCount() || width < 0) return false;
  m_pHeader->resizeSection(column, width);
  return true;
}

int vel_SkinList::InsertItem(int r, const QString& text, int image) {
  if (r < 0) return -1;
  r = std::min(r, topLevelItemCount());
  auto* item = new QTreeWidgetItem();
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  item->setText(0, text);
  item->setData(0, kImageRole, image);
  insertTopLevelItem(r, item);
  return r;
}

bool vel_SkinList::SetItemText(int r, int column, const QString& text) {
  QTreeWidgetItem* item = row(r);
  if (!item || column < 0 || column >= columnCount()) return false;
  item->setText(column, text);
  return true;
}

QString vel_SkinList::GetItemText(int r, int column) const {
  QTreeWidgetItem* item = row(r);
  return item && column >= 0 ? item->text(column) : QString();
}

bool vel_SkinList::SetItemData(int r, std::uintptr_t data) {
  QTreeWidgetItem* item = row(r);
  if (!item) return false;
  item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
  return true;
}

std::uintptr_t vel_SkinList::GetItemData(int r) const {
  QTreeWidgetItem* item = row(r);
  return item ? static_cast<std::uintptr_t>(item->data(0, kDataRole).toULongLong()) : 0;
}

bool vel_SkinList::DeleteItem(int r) {
  if (!row(r)) return false;
  delete takeTopLevelItem(r);
  return true;
}

bool vel_SkinList::DeleteAllItems() {
  clear();
  return true;
}

int vel_SkinList::GetItemCount() const { return topLevelItemCount(); }
int vel_SkinList::GetTopIndex() const { return TopIndex(); }
int vel_SkinList::GetCountPerPage() const { return RowsPerPage(); }

bool vel_SkinList::IsItemSelected(int r) const {
  QTreeWidgetItem* item = row(r);
  return item && item->isSelected();
}

bool vel_SkinList::SetItemSelected(int r, bool selected) {
  QTreeWidgetItem* item = row(r);
  if (!item) return false;
  const QModelIndex index = indexFromItem(item);
  selectionModel()->select(
      index, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                 QItemSelectionModel::Rows);
  if (selected) selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  return true;
}

int vel_SkinList::GetNextSelectedItem(int after) const {
  int best = -1;
  for (const QModelIndex& index : selectionModel()->selectedRows()) {
    if (index.parent().isValid()) continue;
    const int r = index.row();
    if (r > after && (best < 0 || r < best)) best = r;
  }
  return best;
}

int vel_SkinList::HitTest(const QPoint& clientPoint) const {
  const QModelIndex index = indexAt(clientPoint - QPoint(0, HeaderClientHeight()));
  return index.isValid() && !index.parent().isValid() ? index.row() : -1;
}

QRect vel_SkinList::GetItemRect(int r) const {
  return row(r) ? skin::ToQRect(RowBounds(r)) : QRect();
}

void vel_SkinList::SetExtendedStyle(std::uint32_t exStyle) {
  m_dwExStyle = exStyle;
  m_pHeader->setSectionsMovable((exStyle & LVS_EX_HEADERDRAGDROP) != 0);
}

void vel_SkinList::SetSmallImageList(const std::vector<QPixmap>& images) {
  m_smallImages = images;
  viewport()->update();
}

QRect vel_SkinList::ClientRect() const { return QRect(0, 0, ClientWidth(), ClientHeight()); }

// --- answers to the list arithmetic ---

int vel_SkinList::ColumnCount() const { return GetColumnCount(); }
int vel_SkinList::ColumnWidth(int column) const { return GetColumnWidth(column); }
int vel_SkinList::ClientWidth() const { return viewport()->width(); }
int vel_SkinList::ClientHeight() const { return HeaderClientHeight() + viewport()->height(); }
int vel_SkinList::HeaderClientHeight() const {
  return m_pHeader && !m_pHeader->isHidden() ? m_pHeader->height() : 0;
}
int vel_SkinList::ItemCount() const { return topLevelItemCount(); }

int vel_SkinList::FirstRowHeight() const {
  // The row's size hint is what the view lays every row out with (rows have one height); asking
  // for its laid-out rectangle instead would lay out all rows again after each insertion.
  QTreeWidgetItem* first = row(0);
  return first ? indexRowSizeHint(indexFromItem(first)) : 0;
}

int vel_SkinList::BarPosition(int bar) const {
  const vel_SkinScrollBar* b = bar == 0 ? static_cast<vel_SkinScrollBar*>(m_hScroll.data())
                                        : static_cast<vel_SkinScrollBar*>(m_vScroll.data());
  return b ? b->GetPos() : 0;
}

void vel_SkinList::ScrollView(int dx, int dy) {
  // The view goes to the total amount asked for so far, so that whatever it did by itself in
  // between (clamping after rows went, a reset) cannot leave it out of step with the bars.
  executeDelayedItemsLayout();
  if (dx != 0) horizontalScrollBar()->setValue(m_scroll.m_nHOffset + dx);
  if (dy != 0) {
    const int rh = m_scroll.m_nRowHeight;
    if (rh > 0) verticalScrollBar()->setValue((m_scroll.m_nVOffset + dy) / rh);
  }
}

void vel_SkinList::InvalidateList() { viewport()->update(); }
void vel_SkinList::RepaintListNow() { viewport()->repaint(); }

int vel_SkinList::TopIndex() const { return std::max(verticalScrollBar()->value(), 0); }

int vel_SkinList::RowsPerPage() const {
  const int rh = FirstRowHeight();
  return rh > 0 ? viewport()->height() / rh : 0;
}

bool vel_SkinList::IsSelected(int r) const { return IsItemSelected(r); }

SkinRect vel_SkinList::RowBounds(int r) const {
  QTreeWidgetItem* item = row(r);
  if (!item) return {};
  const QRect cell = visualRect(indexFromItem(item));
  const int top = cell.top() + HeaderClientHeight();
  const int left = -horizontalOffset();
  int total = 0;
  for (int c = 0; c < GetColumnCount(); ++c) total += m_pHeader->sectionSize(c);
  return {left, top, left + total, top + cell.height()};
}

SkinRect vel_SkinList::IconRect(int r) const {
  const SkinRect b = RowBounds(r);
  const int x = m_pHeader->sectionViewportPosition(0);
  const QSize icon = m_smallImages.empty() ? QSize() : m_smallImages.front().size();
  return {x, b.top, x + icon.width(), b.top + icon.height()};
}

SkinRect vel_SkinList::LabelRect(int r, int column) const {
  const SkinRect b = RowBounds(r);
  int left = m_pHeader->sectionViewportPosition(column);
  const int right = left + m_pHeader->sectionSize(column);
  if (column == 0 && HasSmallImageList()) left += m_smallImages.front().width();
  return {left, b.top, right, b.bottom};
}

bool vel_SkinList::HasSmallImageList() const { return !m_smallImages.empty(); }

// --- painting ---

void vel_SkinList::paintEvent(QPaintEvent*) {
  executeDelayedItemsLayout();
  QWidget* vp = viewport();
  if (!skin::FitFrameTo(m_frame, *vp)) return;
  const QSize size = vp->size();
  const int header = HeaderClientHeight();
  const int cw = size.width(), ch = header + size.height();
  {
    QPainter p(&m_frame);
    // Client coordinates: the header band lies above the viewport, off this surface.
    p.translate(0, -header);
    const int band = m_pHeader ? m_pHeader->FillBand(p, cw) : 0;
    p.fillRect(QRect(0, band, cw, ch - band), ToQColor(m_crBack));
    if (!m_imgBack.IsEmpty()) m_imgBack.Draw(p, 0, band);
    DrawRows(p);
    if (hasFocus()) {
      // Around the current row, or around the rows' area when there is none.
      const int current = currentIndex().isValid() ? currentIndex().row() : -1;
      const SkinRect area = current >= 0 ? RowBounds(current) : SkinRect{0, band, cw, ch};
      const SkinRect visible{std::max(area.left, 0), area.top, std::min(area.right, cw),
                             area.bottom};
      skin::DrawFocusMark(p, skin::FocusMarkRect(visible, current >= 0 ? 0 : 1));
    }
  }
  QPainter out(vp);
  out.drawImage(0, 0, m_frame);
}

void vel_SkinList::DrawRows(QPainter& dc) {
  skin::PlanRows(*this, m_ops);
  dc.setFont(m_hFont);
  dc.setBackgroundMode(Qt::TransparentMode);
  const QFontMetrics metrics(m_hFont);
  const QPen textPen(ToQColor(m_crText));
  QPen dotted(ToQColor(m_crSelLine), 1, Qt::DotLine);
  dotted.setCosmetic(true);
  const QColor selBack = ToQColor(m_crSelBack);
  for (const skin::RowPaintOp& op : m_ops) {
    switch (op.kind) {
      case skin::RowPaintOp::Kind::SelectionFill:
        dc.fillRect(skin::ToQRect(op.rect), selBack);
        break;
      case skin::RowPaintOp::Kind::DottedLine:
        dc.setPen(dotted);
        dc.drawLine(op.rect.left, op.rect.top, op.rect.right - 1, op.rect.top);
        break;
      case skin::RowPaintOp::Kind::Image: {
        QTreeWidgetItem* item = row(op.row);
        const int image = item ? item->data(0, kImageRole).toInt() : -1;
        if (image >= 0 && image < static_cast<int>(m_smallImages.size())) {
          dc.drawPixmap(op.rect.left, op.rect.top, m_smallImages[image]);
        }
        break;
      }
      case skin::RowPaintOp::Kind::Text: {
        QTreeWidgetItem* item = row(op.row);
        if (!item) break;
        QString text = item->text(op.column);
        if (text.isEmpty()) break;
        text.truncate(skin::kMaxItemText);
        const QRect r = skin::ToQRect(op.rect);
        dc.setPen(textPen);
        dc.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    metrics.elidedText(text, Qt::ElideRight, r.width()));
        break;
      }
    }
  }
}

// --- pointer and keys ---

void vel_SkinList::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();  // no right-button selection
    return;
  }
  if (event->button() == Qt::LeftButton) {
    const int selected = GetNextSelectedItem(-1);
    const QModelIndex hit = indexAt(event->position().toPoint());
    if (hit.isValid() && !hit.parent().isValid() && hit.row() != selected) {
      // The clicked row becomes the only selected one and shows so before the view's own click
      // handling runs.
      selectionModel()->clearSelection();
      SetItemSelected(hit.row(), true);
      viewport()->repaint();
    }
  }
  QTreeWidget::mousePressEvent(event);
}

void vel_SkinList::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QTreeWidget::mouseReleaseEvent(event);
}

void vel_SkinList::keyPressEvent(QKeyEvent* event) {
  // Escape and Enter reach the dialog, as they reach a dialog before its controls; Tab moves the
  // focus on. The arrows, Page keys, Home and End move the selected row as in a list; Delete asks
  // the parent to remove it.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  int key = 0;
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: event->ignore(); return;
    case Qt::Key_Up: key = skin::VK_UP; break;
    case Qt::Key_Down: key = skin::VK_DOWN; break;
    case Qt::Key_PageUp: key = skin::VK_PRIOR; break;
    case Qt::Key_PageDown: key = skin::VK_NEXT; break;
    case Qt::Key_Home: key = skin::VK_HOME; break;
    case Qt::Key_End: key = skin::VK_END; break;
    case Qt::Key_Delete: key = skin::VK_DELETE; break;
    default:
      if (mods & (Qt::ControlModifier | Qt::AltModifier)) {
        event->ignore();  // shortcuts of the window
        return;
      }
      event->accept();
      return;
  }
  event->accept();
  if (key == skin::VK_DELETE) {
    if (vel_SkinParent* parent = skin::SkinParentOf(this)) {
      parent->OnNotify(skin::GetDlgCtrlID(this), LVN_KEYDOWN, key, this);
    }
    emit keyDown(key);
    return;
  }
  const int current = currentIndex().isValid() ? currentIndex().row() : -1;
  const int target = skin::NextRowForKey(key, current, GetItemCount(), std::max(RowsPerPage(), 1));
  if (target < 0) return;
  selectionModel()->clearSelection();
  SetItemSelected(target, true);
  EnsureVisible(target);
  viewport()->update();
  emit keyDown(key);
}

void vel_SkinList::EnsureVisible(int r) {
  if (!m_vScroll || r < 0 || r >= GetItemCount()) return;
  const int top = TopIndex();
  const int page = std::max(RowsPerPage(), 1);
  // Through the bar, so that its position and the view's stay one.
  if (r < top) {
    m_vScroll->ScrollBy(r - top);
  } else if (r >= top + page) {
    m_vScroll->ScrollBy(r - (top + page - 1));
  }
}

void vel_SkinList::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  viewport()->update();
}

void vel_SkinList::focusOutEvent(QFocusEvent* event) {
  QTreeWidget::focusOutEvent(event);
  viewport()->update();
}

void vel_SkinList::wheelEvent(QWheelEvent* event) {
  event->accept();
  if (m_bNoVScroll || !m_vScroll) return;
  // One row per wheel message, whatever the size of its delta.
  if (event->angleDelta().y() > 0) {
    m_vScroll->LineBack();
  } else {
    m_vScroll->LineForward();
  }
}
