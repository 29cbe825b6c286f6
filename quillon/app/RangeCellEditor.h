// RangeCellEditor: the edit box that a double click on a queue row's range column opens over that
// cell. Enter hands the text to the owner, which takes it (the box closes) or refuses it (the box
// stays, its text selected for correction); Esc, or the focus going elsewhere, closes the box and
// leaves the range as it was.
//
// The box is a child of the list's viewport and goes with it; the owner closes the box whenever
// the rows change, since it edits a row by its position.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "quillon/skin/vel_SkinEdit.h"

class vel_SkinList;

class RangeCellEditor : public QObject {
  Q_OBJECT

 public:
  // `commit(row, text)`: true takes the text and closes the box.
  using Commit = std::function<bool(int row, const QString& text)>;
  RangeCellEditor(vel_SkinList& list, int column, Commit commit);
  ~RangeCellEditor() override;

  // Opens the box over `row`'s cell with the cell's text selected.
  void Open(int row);
  void Close();
  bool IsOpen() const;
  int Row() const { return m_nRow; }
  vel_SkinEdit* Edit() const { return m_pEdit.data(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void commit();

  vel_SkinList& m_list;
  int m_nColumn;
  Commit m_commit;
  QPointer<vel_SkinEdit> m_pEdit;  // owned by the list's viewport
  int m_nRow = -1;
  bool m_bCommitting = false;  // a refusal's message box takes the focus: not a cancel
};
