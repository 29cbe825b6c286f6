// Items are drawn through the platform-free PaintListItem. The outline is the view's own plain
// one-pixel frame in the border colour: it sits outside the viewport, where the platform's list
// border sits, so item backgrounds never cover it.
#include "quillon/skin/vel_SkinListBox.h"

#include <QPainter>

#include "quillon/skin/QtSkinCanvas.h"

vel_SkinListBox::~vel_SkinListBox() { UnsubclassWindow(); }

bool vel_SkinListBox::SubclassWindow(QAbstractItemView* view) {
  if (!view || m_view) return false;
  m_view = view;
  view->setItemDelegate(this);
  applyOutline();
  return true;
}

void vel_SkinListBox::applyOutline() {
  if (!m_view) return;
  m_view->setFrameStyle(QFrame::Box | QFrame::Plain);
  m_view->setLineWidth(1);
  QPalette pal = m_view->palette();
  pal.setColor(QPalette::WindowText, skin::ToQColor(m_crBorder));
  m_view->setPalette(pal);
  m_view->update();
}

QAbstractItemView* vel_SkinListBox::UnsubclassWindow() {
  QAbstractItemView* view = m_view.data();
  m_view = nullptr;
  if (view && view->itemDelegate() == this) {
    view->setItemDelegate(new QStyledItemDelegate(view));
  }
  return view;
}

void vel_SkinListBox::DrawItem(QPainter& dc, const QRect& item, bool focused,
                               const QString& text) const {
  skin::QtSkinCanvas canvas(dc);
  const std::u16string s = text.toStdU16String();
  skin::PaintListItem(canvas, {item.left(), item.top(), item.right() + 1, item.bottom() + 1},
                      Look(), focused, s);
}

void vel_SkinListBox::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  const bool focused =
      option.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
  painter->save();
  painter->setFont(option.font);
  DrawItem(*painter, option.rect, focused, index.data(Qt::DisplayRole).toString());
  painter->restore();
}
