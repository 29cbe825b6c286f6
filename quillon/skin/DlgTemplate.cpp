// The three dialog templates of the program and the dialog-unit conversion.
#include "quillon/skin/DlgTemplate.h"

#include <algorithm>
#include <array>

namespace skin {
namespace {

// Describes the three dialogs as constant tables in dialog units and converts those units to
// pixels. A caller gets a template by its id from FindDlgTemplate, passes its rectangles through
// DialogUnitsToPixels, and can ask DefaultCommandId which command the default button stands for.
// The tables are never modified, so a returned template pointer stays valid while the program
// runs.
constexpr std::uint32_t kChild = WS_VISIBLE;
// Has the plain push button type, so DefaultCommandId passes over these items; a default button
// must spell out its style, as IDOK in the settings dialog does.
constexpr std::uint32_t kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr std::uint32_t kLabel = kChild | SS_LEFT;

// Main window: queue list, the six command buttons and three caption buttons.
constexpr std::array kMainItems{
    DlgItemTemplate{1000, DlgClass::Button, kPush, u"导入PDF文件", {7, 25, 80, 62}},
    DlgItemTemplate{1001, DlgClass::Button, kPush, u"开始转换", {97, 25, 80, 62}},
    DlgItemTemplate{1005, DlgClass::Button, kPush, u"移除", {203, 52, 43, 34}},
    DlgItemTemplate{1008, DlgClass::Button, kPush, u"清空", {257, 52, 43, 34}},
    DlgItemTemplate{1006, DlgClass::Button, kPush, u"设置", {310, 52, 43, 34}},
    DlgItemTemplate{1002, DlgClass::Button, kPush, u"人工服务", {363, 52, 43, 34}},
    DlgItemTemplate{1018, DlgClass::Button, kPush, u"", {403, 0, 20, 11}},
    DlgItemTemplate{1015, DlgClass::Button, kPush, u"", {423, 0, 20, 11}},
    DlgItemTemplate{1013, DlgClass::Button, kPush, u"", {442, 0, 23, 11}},
    DlgItemTemplate{
        1007,
        DlgClass::ListView,
        kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_ALIGNLEFT | LVS_SHOWSELALWAYS,
        u"",
        {8, 94, 461, 176}},
};

// Settings dialog, as the dialog resource declares it.
constexpr std::array kSettingItems{
    DlgItemTemplate{IDOK,
                    DlgClass::Button,
                    kChild | WS_TABSTOP | BS_DEFPUSHBUTTON,
                    u"确定",
                    {165, 150, 50, 14}},
    DlgItemTemplate{IDCANCEL, DlgClass::Button, kPush, u"取消", {221, 150, 50, 14}},
    DlgItemTemplate{1010,
                    DlgClass::Edit,
                    kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                    u"",
                    {60, 25, 178, 12}},
    DlgItemTemplate{1014, DlgClass::Static, kLabel, u"输出目录:", {18, 27, 38, 8}},
    DlgItemTemplate{1012, DlgClass::Button, kPush, u"设置", {243, 24, 28, 13}},
    DlgItemTemplate{1017, DlgClass::Static, kLabel, u"输出类型:", {18, 42, 38, 8}},
    DlgItemTemplate{1023,
                    DlgClass::ComboBox,
                    kChild | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN,
                    u"",
                    {60, 40, 91, 30}},
    DlgItemTemplate{1024,
                    DlgClass::Button,
                    kChild | WS_TABSTOP | BS_AUTOCHECKBOX,
                    u"转换前提示",
                    {18, 57, 59, 10}},
    DlgItemTemplate{1013, DlgClass::Button, kPush, u"", {301, 0, 8, 8}},
};

// Conversion progress dialog: created hidden (no WS_VISIBLE on the dialog), shown by its owner.
constexpr std::array kProgressItems{
    DlgItemTemplate{1013, DlgClass::Button, kPush, u"", {301, 0, 8, 8}},
    DlgItemTemplate{1022, DlgClass::Progress, kChild, u"", {67, 49, 251, 17}},
    DlgItemTemplate{1027, DlgClass::Static, kLabel, u"", {67, 78, 251, 10}},
    DlgItemTemplate{IDCANCEL, DlgClass::Button, kPush, u"取消", {261, 112, 57, 15}},
    DlgItemTemplate{1025, DlgClass::Static, kLabel, u"转换进度:", {15, 53, 51, 10}},
    DlgItemTemplate{1026, DlgClass::Static, kLabel, u"当前状态:", {15, 78, 51, 10}},
};

// WS_VISIBLE is left to each template, since the progress dialog must start hidden.
constexpr std::uint32_t kPopupStyle = WS_POPUP | DS_MODALFRAME | DS_SETFONT;

constexpr std::array kTemplates{
    DlgTemplate{
        IDD_QUILLON_DIALOG, kPopupStyle | WS_VISIBLE | DS_CENTER, {0, 0, 467, 277}, kMainItems},
    DlgTemplate{
        IDD_DLG_SETTING, kPopupStyle | WS_VISIBLE | DS_CENTER, {0, 0, 333, 215}, kSettingItems},
    DlgTemplate{IDD_DLG_CONVPRGS, kPopupStyle, {0, 0, 333, 142}, kProgressItems},
};

// MulDiv: a * b / c rounded half away from zero.
int mulDiv(int a, int b, int c) {
  // Widened before multiplying, so the product cannot overflow int.
  const long long p = static_cast<long long>(a) * b;
  const long long half = c / 2;
  // Integer division drops the fraction, so negative products are negated, rounded and negated
  // back: 7 * 6 / 4 gives 44 / 4 = 11, and -7 gives -11.
  return static_cast<int>(p >= 0 ? (p + half) / c : -((-p + half) / c));
}

}  // namespace

std::vector<std::size_t> ReadingTabOrder(std::span<const SkinRect> rects, int captionHeight) {
  std::vector<std::size_t> body, band;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    (rects[i].top < captionHeight ? band : body).push_back(i);
  }
  const auto centre = [&](std::size_t i) { return rects[i].top + rects[i].Height() / 2; };
  const auto left = [&](std::size_t a, std::size_t b) { return rects[a].left < rects[b].left; };
  std::stable_sort(body.begin(), body.end(),
                   [&](std::size_t a, std::size_t b) { return centre(a) < centre(b); });
  std::vector<std::size_t> order;
  for (std::size_t start = 0; start < body.size();) {
    std::size_t end = start + 1;
    while (end < body.size() && centre(body[end]) - centre(body[start]) <= kTabLineSlack) ++end;
    std::vector<std::size_t> line(body.begin() + static_cast<std::ptrdiff_t>(start),
                                  body.begin() + static_cast<std::ptrdiff_t>(end));
    std::stable_sort(line.begin(), line.end(), left);
    order.insert(order.end(), line.begin(), line.end());
    start = end;
  }
  std::stable_sort(band.begin(), band.end(), left);
  order.insert(order.end(), band.begin(), band.end());
  return order;
}

const DlgTemplate* FindDlgTemplate(int id) {
  // Iterates by reference, so the returned address is that of the table's element and not of a
  // local copy. An unknown id gives null.
  for (const DlgTemplate& t : kTemplates) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

// Four horizontal units make 6 pixels and eight vertical ones 13, so the main window's 467 by 277
// becomes 701 by 450.
int DialogUnitsToPixelsX(int du) { return mulDiv(du, 6, 4); }
int DialogUnitsToPixelsY(int du) { return mulDiv(du, 13, 8); }

SkinRect DialogUnitsToPixels(const DuRect& r) {
  const int left = DialogUnitsToPixelsX(r.x);
  const int top = DialogUnitsToPixelsY(r.y);
  // The size is converted by itself and then added, so equal widths stay equal at any position.
  // With x 203 and cx 43 the right edge is 305 + 65 = 370; converting 246 directly would give 369.
  return {left, top, left + DialogUnitsToPixelsX(r.cx), top + DialogUnitsToPixelsY(r.cy)};
}

int DefaultCommandId(const DlgTemplate& t) {
  for (const DlgItemTemplate& item : t.items) {
    // The button type is a number in the low style bits, not a flag, so it is masked and compared
    // whole. Other classes use those bits differently, hence the class test first.
    if (item.cls == DlgClass::Button && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      return item.id;
    }
  }
  // The main and progress templates end here: they have no default button, and no item with this
  // id either.
  return IDOK;
}

}  // namespace skin
