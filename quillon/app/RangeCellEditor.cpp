// The range editor's box and its keys; the range rules are the owner's (CQuillonDlg::SetRowRange).
#include "quillon/app/RangeCellEditor.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "quillon/skin/vel_SkinList.h"

RangeCellEditor::RangeCellEditor(vel_SkinList& list, int column, Commit commit)
    : m_list(list), m_nColumn(column), m_commit(std::move(commit)) {
  // The viewport is the box's Qt parent and owns it, so the destructor only detaches the event
  // filter.
  m_pEdit = new vel_SkinEdit(m_list.viewport());
  m_pEdit->m_crBorder = RGB(91, 147, 209);
  m_pEdit->setAlignment(Qt::AlignCenter);
  m_pEdit->hide();
  m_pEdit->installEventFilter(this);
}

RangeCellEditor::~RangeCellEditor() {
  if (m_pEdit) m_pEdit->removeEventFilter(this);
}

void RangeCellEditor::Open(int row) {
  QTreeWidgetItem* item = m_list.topLevelItem(row);
  if (!m_pEdit || item == nullptr) return;
  const QRect rowRect = m_list.visualItemRect(item);
  QHeaderView* header = m_list.header();
  // The box is placed in viewport coordinates and overlaps the row by 2 pixels above and below: a
  // row at top 40 with height 20 gives top 38 and height 24.
  m_pEdit->setGeometry(header->sectionViewportPosition(m_nColumn), rowRect.top() - 2,
                       header->sectionSize(m_nColumn), rowRect.height() + 4);
  m_nRow = row;
  m_pEdit->setText(m_list.GetItemText(row, m_nColumn));
  m_pEdit->selectAll();
  m_pEdit->show();
  m_pEdit->raise();
  m_pEdit->setFocus();
}

void RangeCellEditor::Close() {
  // Cleared before hide(), so IsOpen() is already false during focus events that hiding causes.
  m_nRow = -1;
  if (m_pEdit && m_pEdit->isVisible()) {
    m_pEdit->hide();
    m_list.setFocus();
  }
}

bool RangeCellEditor::IsOpen() const { return m_pEdit && m_pEdit->isVisible() && m_nRow >= 0; }

void RangeCellEditor::commit() {
  if (!IsOpen()) return;
  // The callback may show a message box, which takes the focus. The flag stops that FocusOut from
  // closing the editor, so refused text such as "3 - 12" for 10 pages stays there to correct.
  m_bCommitting = true;
  const bool taken = m_commit(m_nRow, m_pEdit->text());
  m_bCommitting = false;
  if (taken) {
    Close();
  } else if (m_pEdit) {
    m_pEdit->setFocus();
    m_pEdit->selectAll();
  }
}

bool RangeCellEditor::eventFilter(QObject* watched, QEvent* e) {
  if (watched != m_pEdit) return false;
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      commit();
      return true;
    }
    if (key == Qt::Key_Escape) {
      Close();
      return true;
    }
  } else if (e->type() == QEvent::FocusOut && !m_bCommitting) {
    const auto reason = static_cast<QFocusEvent*>(e)->reason();
    // The window losing activation (another program, a tooltip) is not the user leaving the box.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) Close();
  }
  return false;
}
