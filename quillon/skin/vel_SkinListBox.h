// vel_SkinListBox: the look of a combo box's drop-down list. It attaches to the list window (the
// combo box's item view) when that window first asks for its colours; from then on the window has
// a one-pixel outline in m_crBorder around its items and every item is drawn in the focus colours
// (the item under the pointer or selected) or the normal ones, with its text 5 pixels from the
// item's left edge. It is a delegate of the view, not a widget: the view stays the combo box's.
#pragma once

#include <QAbstractItemView>
#include <QPointer>
#include <QStyledItemDelegate>

#include "quillon/skin/SkinPaint.h"

class vel_SkinListBox : public QStyledItemDelegate {
  Q_OBJECT

 public:
  vel_SkinListBox() = default;
  ~vel_SkinListBox() override;

  // Attaches to the list window; false when already attached or view is null.
  bool SubclassWindow(QAbstractItemView* view);
  // Gives the view back its own drawing; returns the view it was attached to.
  QAbstractItemView* UnsubclassWindow();
  QAbstractItemView* GetSafeHwnd() const { return m_view.data(); }

  // One item (the owner-draw request).
  void DrawItem(QPainter& dc, const QRect& item, bool focused, const QString& text) const;

  skin::ListItemLook Look() const {
    return {m_crBorder, m_crBack, m_crText, m_crFocusBack, m_crFocusText};
  }

  // The values the combo box's constructor gives them.
  COLORREF m_crBorder = RGB(87, 117, 159);
  COLORREF m_crBack = RGB(229, 239, 243);
  COLORREF m_crText = RGB(87, 117, 159);
  COLORREF m_crFocusBack = RGB(132, 159, 166);
  COLORREF m_crFocusText = RGB(255, 255, 255);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  void applyOutline();

  QPointer<QAbstractItemView> m_view;
};
