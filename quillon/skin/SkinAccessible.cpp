// The interfaces are made on demand by one factory that Qt asks for every widget class on the
// way up a widget's class chain. The list's cells have no QObject: they are registered with Qt's
// cache by position and dropped whenever the list's rows or columns change, since a position then
// names another file. Child order in the list follows Qt's own item views (the column titles
// first, then row by row), so the focus and selection events the view sends name the right cell.
#include "quillon/skin/SkinAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMap>
#include <QPointer>

#include "quillon/skin/SkinToolTip.h"
#include "quillon/skin/SkinWindow.h"
#include "quillon/skin/vel_SkinBtn.h"
#include "quillon/skin/vel_SkinCheckBox.h"
#include "quillon/skin/vel_SkinList.h"
#include "quillon/skin/vel_SkinProgress.h"
#include "quillon/skin/vel_SkinScrollBar.h"

namespace skin {

QString AccessibleNameOf(const QWidget* control) {
  if (!control) return {};
  if (!control->accessibleName().isEmpty()) return control->accessibleName();
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    if (!text.isEmpty()) return text;
  }
  return ToolTipText(control);
}

namespace {

QString stripColon(QString text) {
  text = text.trimmed();
  while (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A))) text.chop(1);
  return text;
}

}  // namespace

void LabelControl(QLabel* label, QWidget* control) {
  if (!label || !control) return;
  label->setBuddy(control);
  // A label's name is its text, which changes: it keeps no fixed name of its own.
  if (qobject_cast<QLabel*>(control)) return;
  control->setAccessibleName(stripColon(label->text()));
  // A combo box's drop-down list is read as a list of its own: it carries the same name.
  if (auto* combo = qobject_cast<QComboBox*>(control))
    combo->view()->setAccessibleName(combo->accessibleName());
}

namespace {

// --- buttons and the check box ---

class ButtonAccessible : public QAccessibleWidget {
 public:
  explicit ButtonAccessible(QAbstractButton* b)
      : QAccessibleWidget(b, b->isCheckable() ? QAccessible::CheckBox : QAccessible::Button) {}

  QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

  QAccessible::Role role() const override {
    return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
  }

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: return AccessibleNameOf(button());
      case QAccessible::Description: {
        if (!button()->accessibleDescription().isEmpty()) return button()->accessibleDescription();
        // The tooltip says what the button does; not when it only repeats the name.
        const QString tip = ToolTipText(button());
        return tip == AccessibleNameOf(button()) ? QString() : tip;
      }
      default: return QAccessibleWidget::text(t);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.pressed = button()->isDown();
    if (button()->isCheckable()) {
      s.checkable = true;
      s.checked = button()->isChecked();
    }
    if (const auto* skinned = qobject_cast<const vel_SkinBtn*>(button())) {
      s.hotTracked = skinned->m_bHover;
    } else if (const auto* box = qobject_cast<const vel_SkinCheckBox*>(button())) {
      s.hotTracked = box->m_bHover;
    }
    return s;
  }

  QStringList actionNames() const override {
    QStringList names;
    if (button()->isEnabled()) {
      names << (button()->isCheckable() ? toggleAction() : pressAction());
    }
    return names + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& name) override {
    if (!button()->isEnabled()) return;
    if (name == pressAction() || name == toggleAction()) {
      // What a click does: the clicked signal, which the dialog turns into the command. Queued
      // like a real click: the command may run a modal box, whose loop must not hold up the
      // reader's call that asked for the press.
      QMetaObject::invokeMethod(button(), &QAbstractButton::click, Qt::QueuedConnection);
      return;
    }
    QAccessibleWidget::doAction(name);
  }
};

// --- values: the scroll bars and the progress bar ---

class ScrollBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit ScrollBarAccessible(vel_SkinScrollBar* bar)
      : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

  vel_SkinScrollBar* bar() const { return static_cast<vel_SkinScrollBar*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && bar()->accessibleName().isEmpty()) {
      return bar()->Core().m_nType == kScrollHorizontal ? QStringLiteral("水平滚动条")
                                                        : QStringLiteral("垂直滚动条");
    }
    if (t == QAccessible::Value) return QString::number(bar()->GetPos());
    return QAccessibleWidget::text(t);
  }

  QVariant currentValue() const override { return bar()->GetPos(); }
  void setCurrentValue(const QVariant& value) override {
    bar()->ScrollBy(value.toInt() - bar()->GetPos());
  }
  QVariant maximumValue() const override { return std::max(bar()->Core().ScrollMax(), 0); }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }
};

class ProgressAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit ProgressAccessible(vel_SkinProgress* bar)
      : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

  vel_SkinProgress* bar() const { return static_cast<vel_SkinProgress*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return QStringLiteral("%1%").arg(bar()->Percent());
    return QAccessibleWidget::text(t);
  }

  QVariant currentValue() const override { return bar()->m_nPos; }
  void setCurrentValue(const QVariant&) override {}  // the conversion sets it, not the user
  QVariant maximumValue() const override { return bar()->m_nRange; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }
};

// --- labels and the state line ---

// A skinned static reads as its text. One that shows nothing yet (the progress dialog's state line
// before the first event) is named by the label whose buddy it is.
class StaticAccessible : public QAccessibleWidget {
 public:
  explicit StaticAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

  QLabel* label() const { return static_cast<QLabel*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    if (!label()->accessibleName().isEmpty()) return label()->accessibleName();
    if (!label()->text().isEmpty()) return label()->text();
    if (QWidget* parent = label()->parentWidget()) {
      for (QLabel* other : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (other->buddy() == label()) return stripColon(other->text());
      }
    }
    return {};
  }
};

// --- the report list as a table ---

class ListAccessible;

// A column title (row -1) or a cell of the list.
class ListCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  ListCellAccessible(vel_SkinList* list, int row, int column)
      : m_list(list), m_row(row), m_column(column) {}

  bool isHeader() const { return m_row < 0; }

  bool isValid() const override {
    return m_list && m_column < m_list->GetColumnCount() && m_row < m_list->GetItemCount();
  }
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(m_list.data());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableCellInterface && !isHeader()) {
      return static_cast<QAccessibleTableCellInterface*>(this);
    }
    return nullptr;
  }

  QAccessible::Role role() const override {
    return isHeader() ? QAccessible::ColumnHeader : QAccessible::Cell;
  }

  QString text(QAccessible::Text t) const override {
    if (!isValid() || t != QAccessible::Name) return {};
    if (isHeader()) return m_list->headerItem()->text(m_column);
    return m_list->GetItemText(m_row, m_column);
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    const int x = m_list->m_pHeader->sectionViewportPosition(m_column);
    const int w = m_list->GetColumnWidth(m_column);
    if (isHeader()) {
      const QPoint at = m_list->m_pHeader->mapToGlobal(QPoint(x, 0));
      return QRect(at, QSize(w, m_list->m_pHeader->height()));
    }
    const QRect r = m_list->visualItemRect(m_list->topLevelItem(m_row));
    const QPoint at = m_list->viewport()->mapToGlobal(QPoint(x, r.top()));
    return QRect(at, QSize(w, r.height()));
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    if (isHeader()) return s;
    s.selectable = true;
    s.selected = m_list->IsItemSelected(m_row);
    const QRect r = m_list->visualItemRect(m_list->topLevelItem(m_row));
    s.offscreen = !m_list->viewport()->rect().intersects(r);
    s.focusable = true;
    const QModelIndex current = m_list->currentIndex();
    s.focused = m_list->hasFocus() && current.isValid() && current.row() == m_row &&
                current.column() == m_column;
    return s;
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override { return isValid() && m_list->IsItemSelected(m_row); }
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return m_column; }
  int rowIndex() const override { return m_row; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  QPointer<vel_SkinList> m_list;
  int m_row;
  int m_column;
};

class ListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit ListAccessible(vel_SkinList* list) : QAccessibleWidget(list, QAccessible::Table) {}
  ~ListAccessible() override { dropCells(); }

  vel_SkinList* list() const { return static_cast<vel_SkinList*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }

  // The cell at (row, column), row -1 for a column title; made once and kept until a change.
  QAccessibleInterface* cell(int row, int column) const {
    if (column < 0 || column >= columnCount() || row < -1 || row >= rowCount()) return nullptr;
    const auto key = qMakePair(row, column);
    if (const auto it = m_cells.constFind(key); it != m_cells.constEnd()) {
      if (QAccessibleInterface* iface = QAccessible::accessibleInterface(it.value())) return iface;
    }
    auto* iface = new ListCellAccessible(list(), row, column);
    m_cells.insert(key, QAccessible::registerAccessibleInterface(iface));
    return iface;
  }

  int childCount() const override { return (rowCount() + 1) * columnCount(); }
  QAccessibleInterface* child(int index) const override {
    const int columns = columnCount();
    if (columns == 0 || index < 0) return nullptr;
    return cell(index / columns - 1, index % columns);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child || child->parent() != this) return -1;
    for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it) {
      if (QAccessible::accessibleInterface(it.value()) == child) {
        return (it.key().first + 1) * columnCount() + it.key().second;
      }
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint inHeader = list()->m_pHeader->mapFromGlobal(QPoint(x, y));
    if (list()->m_pHeader->rect().contains(inHeader)) {
      return cell(-1, list()->m_pHeader->logicalIndexAt(inHeader.x()));
    }
    const QPoint inRows = list()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = list()->indexAt(inRows);
    return index.isValid() ? cell(index.row(), index.column()) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = list()->currentIndex();
    return list()->hasFocus() && current.isValid() ? cell(current.row(), current.column())
                                                   : nullptr;
  }

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    return row >= 0 ? cell(row, column) : nullptr;
  }
  int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    for (int row : selectedRows()) {
      for (int c = 0; c < columnCount(); ++c) cells << cell(row, c);
    }
    return cells;
  }
  QString columnDescription(int column) const override {
    return column >= 0 && column < columnCount() ? list()->headerItem()->text(column) : QString();
  }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
  int columnCount() const override { return list()->GetColumnCount(); }
  int rowCount() const override { return list()->GetItemCount(); }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override {
    QList<int> rows;
    for (int r = list()->GetNextSelectedItem(-1); r >= 0; r = list()->GetNextSelectedItem(r)) {
      rows << r;
    }
    return rows;
  }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int row) const override { return list()->IsItemSelected(row); }
  bool selectRow(int row) override { return list()->SetItemSelected(row, true); }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int row) override { return list()->SetItemSelected(row, false); }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override { dropCells(); }

 private:
  void dropCells() {
    for (QAccessible::Id id : std::as_const(m_cells)) QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
  }

  mutable QMap<QPair<int, int>, QAccessible::Id> m_cells;
};

QList<QAccessibleInterface*> ListCellAccessible::columnHeaderCells() const {
  auto* table = static_cast<ListAccessible*>(parent());
  if (!table || !isValid()) return {};
  return {table->cell(-1, m_column)};
}

QAccessibleInterface* factory(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  if (className == QLatin1String("vel_SkinBtn") || className == QLatin1String("vel_SkinCheckBox")) {
    return new ButtonAccessible(static_cast<QAbstractButton*>(object));
  }
  if (className == QLatin1String("vel_SkinScrollBar")) {
    return new ScrollBarAccessible(static_cast<vel_SkinScrollBar*>(object));
  }
  if (className == QLatin1String("vel_SkinStatic")) {
    return new StaticAccessible(static_cast<QLabel*>(object));
  }
  if (className == QLatin1String("vel_SkinProgress")) {
    return new ProgressAccessible(static_cast<vel_SkinProgress*>(object));
  }
  if (className == QLatin1String("vel_SkinList")) {
    return new ListAccessible(static_cast<vel_SkinList*>(object));
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
}

}  // namespace skin
