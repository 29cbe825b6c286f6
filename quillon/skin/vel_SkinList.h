// vel_SkinList: the skinned report list. A QTreeWidget used as a flat list of rows and columns
// (item data, multiple selection, a movable header) that paints its rows itself, off-screen and
// copied once, has its header painted by a vel_SkinHeader and replaces the view's own scroll bars
// with two skinned bars placed beside it as siblings. It answers the bars as their vel_IScrollObj:
// sideways in steps of 5 pixels, vertically in rows. The arrows, Page keys, Home and End move the
// one selected row (the bar follows); Delete goes to the parent as LVN_KEYDOWN and keyDown. With
// the keyboard focus the current row carries the skin's focus mark.
//
// The arithmetic, the bar rules and the row-painting decisions are skin::ListScroll and the
// functions of ListCore.h; this class answers their questions from the Qt view.
//
// Ownership: the list owns its header object (m_pHeader) and its two bars. The bars' windows are
// children of the list's parent; the list deletes them when it goes, unless the parent already did.
// m_imgBack follows the vel_SkinImg rules (a bitmap still attached is deleted with the list).
#pragma once

#include <QImage>
#include <QPointer>
#include <QTreeWidget>
#include <cstdint>
#include <vector>

#include "quillon/skin/ListCore.h"
#include "quillon/skin/SkinTypes.h"
#include "quillon/skin/vel_IScrollObj.h"
#include "quillon/skin/vel_SkinHeader.h"
#include "quillon/skin/vel_SkinImg.h"
#include "quillon/skin/vel_SkinScrollBar.h"

// Column formats and extended styles of the report list.
constexpr int LVCFMT_LEFT = 0x0;
constexpr int LVCFMT_RIGHT = 0x1;
constexpr int LVCFMT_CENTER = 0x2;
constexpr std::uint32_t LVS_EX_HEADERDRAGDROP = 0x10;
constexpr std::uint32_t LVS_EX_FULLROWSELECT = 0x20;
// The list's key notification to its parent (value: the virtual key).
constexpr int LVN_KEYDOWN = -155;

// stListStyle::dwMask bits.
constexpr std::uint32_t kListStyleHeaderBack = 0x1;
constexpr std::uint32_t kListStyleHeaderLine = 0x2;
constexpr std::uint32_t kListStyleHeaderText = 0x4;
constexpr std::uint32_t kListStyleHeaderColours =
    kListStyleHeaderBack | kListStyleHeaderLine | kListStyleHeaderText;
// stListStyle::dwMask2 bits.
constexpr std::uint32_t kListStyleNoBorder = 0x1;
constexpr std::uint32_t kListStyleNoVScroll = 0x2;
constexpr std::uint32_t kListStyleNoHScroll = 0x4;
constexpr std::uint32_t kListStyleSelBack = 0x8;
constexpr std::uint32_t kListStyleAllOptions =
    kListStyleNoBorder | kListStyleNoVScroll | kListStyleNoHScroll | kListStyleSelBack;

// The look and switches InitSkin applies; each field only when its mask bit is set.
struct stListStyle {
  std::uint32_t dwMask;  // kListStyleHeader* bits
  COLORREF crHeaderBack;
  COLORREF crHeaderLine;
  COLORREF crHeaderText;
  std::uint32_t dwMask2;  // kListStyleNoBorder, NoVScroll, NoHScroll, SelBack bits
  std::uint32_t bNoBorder;
  std::uint32_t bNoVScroll;
  std::uint32_t bNoHScroll;
  COLORREF crSelBack;
};

class vel_SkinList : public QTreeWidget, public vel_IScrollObj, private skin::ListView {
  Q_OBJECT

 public:
  explicit vel_SkinList(QWidget* parent = nullptr);
  ~vel_SkinList() override;

  // Places the list in `parent` at `rect` (shown when `style` has WS_VISIBLE). The header object
  // is the view's header from construction on. True on success.
  virtual bool Create(std::uint32_t style, const QRect& rect, QWidget* parent, int id);
  virtual bool CreateEx(std::uint32_t exStyle, std::uint32_t style, const QRect& rect,
                        QWidget* parent, int id);

  // Once, when the list has its parent and place and before columns are added: makes the list
  // m_nBarSize narrower and lower, sets the extended styles to header drag-and-drop and full-row
  // select, applies the record (may be null) and creates, updates and places the bars. Without a
  // parent widget there is nowhere to put the bars and none are created.
  void InitSkin(const stListStyle* style);

  // Report-list operations. Rows and columns are 0-based; -1 or false for an index out of range.
  int InsertColumn(int column, const QString& title, int format = LVCFMT_LEFT, int width = -1);
  int GetColumnCount() const;
  int GetColumnWidth(int column) const;
  bool SetColumnWidth(int column, int width);
  int InsertItem(int row, const QString& text, int image = -1);
  bool SetItemText(int row, int column, const QString& text);
  QString GetItemText(int row, int column) const;
  bool SetItemData(int row, std::uintptr_t data);
  std::uintptr_t GetItemData(int row) const;  // 0 for a missing row
  bool DeleteItem(int row);
  bool DeleteAllItems();
  int GetItemCount() const;
  int GetTopIndex() const;
  int GetCountPerPage() const;  // fully visible rows
  bool IsItemSelected(int row) const;
  // Selects or clears one row (and makes it the focused row when selecting).
  bool SetItemSelected(int row, bool selected);
  // The first selected row after `after` (-1: from the start), or -1.
  int GetNextSelectedItem(int after = -1) const;
  // The row under a point in the list's client coordinates (header band included), or -1.
  int HitTest(const QPoint& clientPoint) const;
  // Row rectangle in client coordinates (all columns, before the selection's overhang).
  QRect GetItemRect(int row) const;
  void SetExtendedStyle(std::uint32_t exStyle);
  std::uint32_t GetExtendedStyle() const { return m_dwExStyle; }
  // Small icons for column 0, indexed by each row's image index. Copied.
  void SetSmallImageList(const std::vector<QPixmap>& images);
  // Client area: the list less its 1-pixel border at left and top; the header band included.
  QRect ClientRect() const;

  // Scrolls the rows through the vertical bar so that row r is fully visible.
  void EnsureVisible(int r);

  // Shows or hides the list; shown, it updates the vertical bar; hidden, it hides both bars.
  void setVisible(bool visible) override;

  // Draws the visible rows into `dc`, in client coordinates.
  virtual void DrawRows(QPainter& dc);
  // Makes the header object (with its defaults) / disposes of one.
  virtual vel_SkinHeader* NewHeader();
  virtual void DeleteHeader(vel_SkinHeader* header);

  // vel_IScrollObj
  int GetScrollMax(int bar) override { return m_scroll.GetScrollMax(bar); }
  int GetScrollPage(int bar) override { return m_scroll.GetScrollPage(bar); }
  double GetScrollRatio(int bar) override { return m_scroll.GetScrollRatio(bar); }
  int OnScrollPosChanged(int code) override { return m_scroll.OnScrollPosChanged(code); }
  int ReservedQuery(int bar) override { return m_scroll.ReservedQuery(bar); }

  // The bars follow the content: after a column width changed / after rows came or went.
  void UpdateHScrollBar();
  void UpdateVScrollBar();
  void PlaceBars();

  // Scroll bookkeeping (m_nHStep, m_nHOffset, m_nRowHeight, m_nVOffset) and the arithmetic.
  skin::ListScroll& Scroll() { return m_scroll; }

  int m_nBarSize = 17;
  bool m_bNoBorder = false;
  bool m_bNoHScroll = false;
  bool m_bNoVScroll = false;
  bool m_bVScrollShown = false;
  vel_SkinHeader* m_pHeader = nullptr;     // owned
  QPointer<vel_SkinHScrollBar> m_hScroll;  // owned, see above
  QPointer<vel_SkinVScrollBar> m_vScroll;
  COLORREF m_crBorder = RGB(51, 114, 153);
  COLORREF m_crBack = RGB(255, 255, 255);
  COLORREF m_crText = RGB(87, 117, 159);
  COLORREF m_crSelLine = RGB(58, 110, 165);
  COLORREF m_crSelBack = RGB(249, 240, 178);
  QFont m_hFont;  // row font; the application's default font until the owner sets one
  vel_SkinImg m_imgBack;

 signals:
  // A key the list acted on (VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END) or passed on to
  // its parent as LVN_KEYDOWN (VK_DELETE).
  void keyDown(int vk);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;
  void updateGeometries() override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // skin::ListView
  int ColumnCount() const override;
  int ColumnWidth(int column) const override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  int HeaderClientHeight() const override;
  int ItemCount() const override;
  int FirstRowHeight() const override;
  int BarPosition(int bar) const override;
  void ScrollView(int dx, int dy) override;
  void InvalidateList() override;
  void RepaintListNow() override;
  int TopIndex() const override;
  int RowsPerPage() const override;
  bool IsSelected(int row) const override;
  SkinRect RowBounds(int row) const override;
  SkinRect IconRect(int row) const override;
  SkinRect LabelRect(int row, int column) const override;
  bool HasSmallImageList() const override;

  void applyBarUpdate(const skin::BarUpdate& update, vel_SkinScrollBar* bar,
                      vel_SkinScrollBar* other);
  bool hasVisibleStyle() const;
  void paintBorder();
  QTreeWidgetItem* row(int r) const;

  skin::ListScroll m_scroll{*this};
  std::uint32_t m_dwExStyle = 0;
  std::vector<QPixmap> m_smallImages;
  std::vector<skin::RowPaintOp> m_ops;  // reused by every paint
  QImage m_frame;                       // off-screen surface, kept between paints of the same size
  bool m_inGeometries = false;
};
