// The program's dialog templates as data: for each dialog its style and size and, per control, the
// control ID, class, style bits, text and rectangle in dialog units. vel_SkinDlg builds its window
// from one of these; the templates are constant and live for the whole program.
//
// Dialog units become pixels with one fixed conversion, the one of the program's dialog font
// (8-point Tahoma at 96 dots per inch, whose dialog base units are 6 x 13 pixels): a horizontal
// unit is a quarter of the base width and a vertical unit an eighth of the base height,
//   px_x = round(du_x * 6 / 4),  px_y = round(du_y * 13 / 8),
// rounded half away from zero like the platform's MulDiv. Every skinned dialog replaces the
// template size with its background bitmap's size and moves its controls in LayoutControls, so
// the conversion only matters for the first placement and for dialogs without a skin.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "quillon/skin/SkinTypes.h"

// Window and control style bits used by the templates (the dialog resources' values).
constexpr std::uint32_t WS_POPUP = 0x80000000u;
constexpr std::uint32_t WS_VISIBLE = 0x10000000u;
constexpr std::uint32_t WS_DISABLED = 0x08000000u;
constexpr std::uint32_t WS_BORDER = 0x00800000u;
constexpr std::uint32_t WS_VSCROLL = 0x00200000u;
constexpr std::uint32_t WS_HSCROLL = 0x00100000u;
constexpr std::uint32_t WS_TABSTOP = 0x00010000u;
constexpr std::uint32_t WS_GROUP = 0x00020000u;
constexpr std::uint32_t DS_MODALFRAME = 0x80u;
constexpr std::uint32_t DS_SETFONT = 0x40u;
constexpr std::uint32_t DS_CENTER = 0x800u;
constexpr std::uint32_t BS_PUSHBUTTON = 0x0u;
constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x1u;
constexpr std::uint32_t BS_AUTOCHECKBOX = 0x3u;
constexpr std::uint32_t BS_OWNERDRAW = 0xBu;
constexpr std::uint32_t BS_TYPEMASK = 0xFu;
constexpr std::uint32_t ES_AUTOHSCROLL = 0x80u;
constexpr std::uint32_t SS_LEFT = 0x0u;
constexpr std::uint32_t CBS_DROPDOWN = 0x2u;
constexpr std::uint32_t CBS_DROPDOWNLIST = 0x3u;
constexpr std::uint32_t CBS_OWNERDRAWFIXED = 0x10u;
constexpr std::uint32_t CBS_HASSTRINGS = 0x200u;
constexpr std::uint32_t LVS_REPORT = 0x1u;
constexpr std::uint32_t LVS_SHOWSELALWAYS = 0x8u;
constexpr std::uint32_t LVS_ALIGNLEFT = 0x800u;

// Control IDs the platform gives OK and Cancel are IDOK and IDCANCEL (SkinTypes.h).

namespace skin {

enum class DlgClass { Button, Edit, Static, ComboBox, ListView, Progress };

struct DuRect {
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
};

struct DlgItemTemplate {
  int id;
  DlgClass cls;
  std::uint32_t style;
  std::u16string_view text;
  DuRect rect;
};

struct DlgTemplate {
  int id;
  std::uint32_t style;
  DuRect rect;
  std::span<const DlgItemTemplate> items;
};

// Template IDs of the program's dialogs.
constexpr int IDD_QUILLON_DIALOG = 102;  // main window
constexpr int IDD_DLG_SETTING = 129;     // settings dialog
constexpr int IDD_DLG_CONVPRGS = 132;    // conversion progress dialog

// The order Tab visits a dialog's controls in, as indices into rects (their client rectangles):
// reading order, lines from top to bottom and each line from left to right (controls whose
// vertical centres lie within kTabLineSlack pixels of a line's first share that line), then the
// controls in the caption band (top above captionHeight) from left to right, so that the caption
// buttons come last.
constexpr int kTabLineSlack = 16;
std::vector<std::size_t> ReadingTabOrder(std::span<const SkinRect> rects, int captionHeight);

// The template with that ID, or null.
const DlgTemplate* FindDlgTemplate(int id);

int DialogUnitsToPixelsX(int du);
int DialogUnitsToPixelsY(int du);
SkinRect DialogUnitsToPixels(const DuRect& r);

// The control the Enter key answers for: the first push button with BS_DEFPUSHBUTTON, else IDOK.
int DefaultCommandId(const DlgTemplate& t);

}  // namespace skin
