// The platform-free half of the skin library: window shapes from key pixels, strip frames, the
// button state machine and click rule, frame geometry, the progress fill, the templates and the
// paint routines of the plain controls (checked against a canvas that records its calls).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillon/skin/DlgTemplate.h"
#include "quillon/skin/SkinButtonLogic.h"
#include "quillon/skin/SkinPaint.h"
#include "quillon/skin/SkinRegion.h"
#include "tessel/BmpLoader.h"

namespace {

// Fills the buffer, row padding included, with 0x40, so a 24-bit pixel reads 0x404040 and does not
// match the key colour until a test sets it.
platform::DibBitmap makeDib(int w, int h, int bpp = 24) {
  platform::DibBitmap d;
  d.width = w;
  d.height = h;
  d.bitsPerPixel = bpp;
  d.bits.assign(platform::DibStride(w, bpp) * static_cast<std::size_t>(h), 0x40);
  return d;
}

// Sets pixel (x, y), y from the top, of a 24-bit bitmap.
void setPixel(platform::DibBitmap& d, int x, int y, std::uint32_t rgb) {
  const std::size_t stride = platform::DibStride(d.width, 24);
  // Rows are stored bottom-up: in an 8 x 2 bitmap the top row, y = 0, is stored row 1. x counts
  // three bytes per pixel, and the stride includes any padding at the row's end.
  std::uint8_t* p = d.bits.data() + stride * static_cast<std::size_t>(d.height - 1 - y) + 3 * x;
  // The bytes of a 24-bit pixel run blue, green, red, so the low byte of rgb goes first.
  p[0] = rgb & 0xff;
  p[1] = (rgb >> 8) & 0xff;
  p[2] = (rgb >> 16) & 0xff;
}

constexpr std::uint32_t kKey = 0xff00ff;

// Overlapping rectangles would count twice. An exact total together with the point checks
// therefore also speaks against overlaps in the region.
long long area(const std::vector<SkinRect>& rects) {
  long long a = 0;
  for (const SkinRect& r : rects) a += static_cast<long long>(r.Width()) * r.Height();
  return a;
}

// Right and bottom are exclusive: {0, 0, 8, 1} covers column 7 but not column 8.
bool covers(const std::vector<SkinRect>& rects, int x, int y) {
  for (const SkinRect& r : rects) {
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

// The three-pixel corners of the program's backgrounds.
void keyCorners(platform::DibBitmap& d) {
  const int W = d.width;
  const int H = d.height;
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0},
                                                      {1, 0},
                                                      {0, 1},
                                                      {W - 1, 0},
                                                      {W - 2, 0},
                                                      {W - 1, 1},
                                                      {0, H - 1},
                                                      {1, H - 1},
                                                      {0, H - 2},
                                                      {W - 1, H - 1},
                                                      {W - 2, H - 1},
                                                      {W - 1, H - 2}}) {
    setPixel(d, x, y, kKey);
  }
}

TEST(SkinRegion, MainBackgroundLosesTwelveCornerPixels) {
  platform::DibBitmap d = makeDib(700, 450);
  keyCorners(d);
  const auto rects = skin::BuildKeyRegion(d);
  EXPECT_EQ(area(rects), 700LL * 450 - 12);
  EXPECT_FALSE(covers(rects, 0, 0));
  EXPECT_FALSE(covers(rects, 698, 0));
  EXPECT_FALSE(covers(rects, 699, 448));
  EXPECT_TRUE(covers(rects, 2, 0));
  EXPECT_TRUE(covers(rects, 1, 1));
  EXPECT_TRUE(covers(rects, 697, 0));
  EXPECT_TRUE(covers(rects, 699, 2));
  // Rows 0, 1, 448 and 449 are cut at their ends; every rectangle is one row high.
  for (const SkinRect& r : rects) EXPECT_EQ(r.Height(), 1);
  // Row 0 loses two pixels at each end, so its run is 2 to 698; row 1 loses one, giving 1 to 699;
  // row 2 is whole. The order runs from the top row down.
  EXPECT_EQ(rects.front(), (SkinRect{2, 0, 698, 1}));
  EXPECT_EQ(rects[1], (SkinRect{1, 1, 699, 2}));
  EXPECT_EQ(rects[2], (SkinRect{0, 2, 700, 3}));
  // One rectangle per row: equal neighbouring rows are not merged, and a cut at the end of a row
  // does not split it.
  EXPECT_EQ(rects.size(), 450u);
}

TEST(SkinRegion, ShippedBackgroundsHaveRoundedCorners) {
  struct Case {
    const char* file;
    int w, h;
  };
  const Case cases[] = {
      {"mwnd.bmp", 700, 450}, {"ndlg_w500h230.bmp", 500, 230}, {"ndlg_w500h350.bmp", 500, 350}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string(QUILLON_SOURCE_DIR) + "/tessel/art/bmp/" + c.file;
    const auto dib = tessel::LoadBmpFile(std::u16string(path.begin(), path.end()));
    ASSERT_TRUE(dib.has_value());
    ASSERT_EQ(dib->width, c.w);
    ASSERT_EQ(dib->height, c.h);
    const auto rects = skin::BuildKeyRegion(*dib);
    EXPECT_EQ(area(rects), static_cast<long long>(c.w) * c.h - 12);
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {0, 0}, {1, 0}, {0, 1}, {c.w - 1, c.h - 1}, {c.w - 2, c.h - 1}, {c.w - 1, c.h - 2}}) {
      EXPECT_FALSE(covers(rects, x, y)) << x << "," << y;
    }
    EXPECT_TRUE(covers(rects, 1, 1));
    EXPECT_TRUE(covers(rects, c.w - 2, c.h - 2));
  }
}

// A key pixel ends the current run and the next run starts behind it. With keys at 2, 3 and 4 the
// first run ends at 2, the keys in between give nothing, and the second runs from 5 to 8. A run
// still open at the last column has to be closed there.
TEST(SkinRegion, RowScanEdgeCases) {
  struct Case {
    const char* name;
    std::vector<int> keyColumns;  // key pixels of row 0 of an 8-pixel-wide bitmap
    std::vector<SkinRect> row0;
  };
  const std::vector<Case> cases = {
      {"no key pixels", {}, {{0, 0, 8, 1}}},
      {"all key pixels", {0, 1, 2, 3, 4, 5, 6, 7}, {}},
      {"key at last column", {7}, {{0, 0, 7, 1}}},
      {"run reaches last column", {2}, {{0, 0, 2, 1}, {3, 0, 8, 1}}},
      {"consecutive keys make no empty runs", {2, 3, 4}, {{0, 0, 2, 1}, {5, 0, 8, 1}}},
      {"key at first column", {0}, {{1, 0, 8, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second row holds no key pixels, so it shows whether the scan starts afresh after a row
    // that ended in or consisted of key pixels.
    platform::DibBitmap d = makeDib(8, 2);
    for (int x : c.keyColumns) setPixel(d, x, 0, kKey);
    const auto rects = skin::BuildKeyRegion(d);
    std::vector<SkinRect> row0;
    for (const SkinRect& r : rects) {
      if (r.top == 0) row0.push_back(r);
    }
    EXPECT_EQ(row0, c.row0);
    EXPECT_TRUE(covers(rects, 0, 1) && covers(rects, 7, 1));  // row 1 untouched
  }
}

TEST(SkinRegion, OnlyTheExactKeyColourIsOutside) {
  platform::DibBitmap d = makeDib(5, 1);
  // The first three pixels each miss the key by one step in a single channel and must stay in the
  // shape. Pixels 3 and 4 match it, so one run from 0 to 3 remains.
  setPixel(d, 0, 0, 0xfe00ff);
  setPixel(d, 1, 0, 0xff01ff);
  setPixel(d, 2, 0, 0xff00fe);
  setPixel(d, 3, 0, kKey);
  setPixel(d, 4, 0, 0xff00ff);
  EXPECT_EQ(skin::BuildKeyRegion(d), (std::vector<SkinRect>{{0, 0, 3, 1}}));
}

TEST(SkinRegion, ReadsPalettedAnd32BitPixelsAndNeverPastTheBuffer) {
  // 8 bits per pixel with a palette whose entry 1 is the key colour.
  platform::DibBitmap p = makeDib(4, 1, 8);
  p.palette = {0x000000, 0xff00ff};
  // The bytes are palette indices here. Only pixel 1 points at the key entry, so the row splits
  // into 0 to 1 and 2 to 4.
  p.bits = {0, 1, 0, 0};
  EXPECT_EQ(skin::BuildKeyRegion(p), (std::vector<SkinRect>{{0, 0, 1, 1}, {2, 0, 4, 1}}));

  platform::DibBitmap q = makeDib(2, 1, 32);
  // At 32 bits a pixel takes four bytes with the last one ignored: 10 20 30 read as blue, green,
  // red gives 0x302010.
  q.bits = {0xff, 0x00, 0xff, 0x00, 0x10, 0x20, 0x30, 0x00};  // B,G,R,X
  EXPECT_EQ(skin::DibPixelRgb(q, 0, 0), 0xff00ffu);
  EXPECT_EQ(skin::DibPixelRgb(q, 1, 0), 0x302010u);

  // A buffer shorter than its rows and points outside read as 0 (black, inside the shape).
  platform::DibBitmap s = makeDib(4, 4);
  // Bottom-up storage puts the lowest picture row first, so cutting the buffer to one stride keeps
  // y = 3 and loses rows 0 to 2.
  s.bits.resize(platform::DibStride(4, 24));  // only the bottom row is present
  EXPECT_EQ(skin::DibPixelRgb(s, 0, 0), 0u);
  EXPECT_EQ(skin::DibPixelRgb(s, 0, 3), 0x404040u);
  EXPECT_EQ(skin::DibPixelRgb(s, -1, 0), 0u);
  EXPECT_EQ(skin::DibPixelRgb(s, 4, 3), 0u);
  // Missing pixels read as 0, which is not the key, so the shape stays whole: 4 x 4 = 16.
  EXPECT_EQ(area(skin::BuildKeyRegion(s)), 16);
}

TEST(SkinFrames, StripArithmetic) {
  EXPECT_EQ(skin::FrameWidth(175), 35);
  EXPECT_EQ(skin::FrameWidth(150), 30);
  EXPECT_EQ(skin::FrameWidth(425), 85);
  // Not a multiple of five: the rightmost columns are never shown.
  EXPECT_EQ(skin::FrameWidth(178), 35);
  const skin::BlitPlan disabled = skin::ButtonBlit({false, false, true}, 178, 18, 35, 18, false);
  EXPECT_EQ(disabled.src, (SkinRect{105, 0, 140, 18}));
  EXPECT_LE(disabled.src.right, 5 * 35);
}

TEST(SkinFrames, FramePriorityDisabledOverPressedOverHover) {
  struct Case {
    skin::ButtonState state;
    skin::ButtonFrame frame;
  };
  const Case cases[] = {
      {{false, false, false}, skin::ButtonFrame::Normal},
      {{true, false, false}, skin::ButtonFrame::Hover},
      {{false, true, false}, skin::ButtonFrame::Pressed},
      {{true, true, false}, skin::ButtonFrame::Pressed},
      {{false, false, true}, skin::ButtonFrame::Disabled},
      {{true, false, true}, skin::ButtonFrame::Disabled},
      {{true, true, true}, skin::ButtonFrame::Disabled},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(skin::ChooseFrame(c.state), c.frame)
        << c.state.hovered << c.state.pressed << c.state.disabled;
    const skin::BlitPlan plan = skin::ButtonBlit(c.state, 175, 18, 35, 18, true);
    // The enumerator's value is used as the frame index, so the order of ButtonFrame has to match
    // the order of frames in the strip: Pressed, value 2, starts at column 70.
    EXPECT_EQ(plan.src.left, 35 * static_cast<int>(c.frame));
  }
}

TEST(SkinFrames, OneToOneVersusStretch) {
  // Fitted close button: a 35 x 18 frame copied 1:1.
  const skin::BlitPlan fitted = skin::ButtonBlit({true, false, false}, 175, 18, 35, 18, false);
  EXPECT_FALSE(fitted.stretch);
  EXPECT_EQ(fitted.src, (SkinRect{35, 0, 70, 18}));
  EXPECT_EQ(fitted.dest, (SkinRect{0, 0, 35, 18}));
  // Stretched onto 70 x 36: the whole frame scaled by two.
  const skin::BlitPlan big = skin::ButtonBlit({true, false, false}, 175, 18, 70, 36, true);
  EXPECT_TRUE(big.stretch);
  EXPECT_EQ(big.src, (SkinRect{35, 0, 70, 18}));
  EXPECT_EQ(big.dest, (SkinRect{0, 0, 70, 36}));
  // Unstretched on a larger button: a client-sized area from the frame's corner.
  const skin::BlitPlan over = skin::ButtonBlit({false, false, false}, 175, 18, 70, 36, false);
  // Without stretching the source takes the size of the client area and not of the frame. Fitting
  // the button to its frame first is what keeps the copy within one frame.
  EXPECT_EQ(over.src, (SkinRect{0, 0, 70, 36}));
}

// The tracker reports changes and not events: repeated moves or leaves in the same state give
// None. After a Left the next move is an entry again, so the cycle can repeat.
TEST(SkinHover, OneNotificationEachWay) {
  skin::HoverTracker t;
  EXPECT_EQ(t.OnLeave(), skin::HoverChange::None);  // a leave before any hover says nothing
  EXPECT_EQ(t.OnMove(), skin::HoverChange::Entered);
  EXPECT_EQ(t.OnMove(), skin::HoverChange::None);
  EXPECT_EQ(t.OnMove(), skin::HoverChange::None);
  EXPECT_TRUE(t.Hovered());
  EXPECT_EQ(t.OnLeave(), skin::HoverChange::Left);
  EXPECT_EQ(t.OnLeave(), skin::HoverChange::None);
  EXPECT_EQ(t.OnMove(), skin::HoverChange::Entered);
}

// Here the right and bottom bounds count as inside, unlike in the half-open rectangles elsewhere.
// The last real pixel is (34, 17), yet (35, 18) is accepted too; 36 or 19 is not.
TEST(SkinCaption, ReleaseRuleCountsTheBounds) {
  const SkinRect client{0, 0, 35, 18};
  struct Case {
    int x, y;
    bool inside;
  };
  const Case cases[] = {{0, 0, true},   {34, 17, true}, {35, 9, true},   {35, 18, true},
                        {36, 9, false}, {-1, 9, false}, {10, 19, false}, {10, -1, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(skin::CaptionReleaseInside(client, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
}

TEST(SkinFrame, DragBandAndTitleRectangle) {
  // The first argument is the row, the second the caption height, which is itself still part of
  // the band. With the last argument false no row starts a drag.
  EXPECT_TRUE(skin::InDragBand(25, 25, true));
  EXPECT_FALSE(skin::InDragBand(26, 25, true));
  EXPECT_TRUE(skin::InDragBand(0, 25, true));
  EXPECT_FALSE(skin::InDragBand(0, 25, false));
  // Default title position, and the progress/settings position reaching y = 38.
  EXPECT_EQ(skin::TitleRect(40, 8, 700, 25), (SkinRect{40, 8, 700, 33}));
  EXPECT_EQ(skin::TitleRect(55, 13, 500, 25), (SkinRect{55, 13, 500, 38}));
}

TEST(SkinProgress, FillArithmetic) {
  struct Case {
    int iw, range, pos, fill;
  };
  const Case cases[] = {
      {375, 10, 0, 0},     // nothing yet
      {375, 10, 3, 112},   // 112.5 truncated
      {375, 10, 10, 375},  // full
      {375, 10, 11, 375},  // over the range: full, never wider
      {375, 0, 5, 0},      // zero range: no fill
      {375, 0, 0, 0},     {375, -3, 2, 0}, {375, 3, -1, 0},
      {375, 3, 1, 125},   {0, 5, 5, 0},    {100, 3, 2, 66},  // 66.66 truncated
  };
  for (const Case& c : cases) {
    EXPECT_EQ(skin::ProgressFillWidth(c.iw, c.range, c.pos), c.fill)
        << c.iw << " " << c.range << " " << c.pos;
  }
}

TEST(SkinTemplates, ProgramTemplatesAndConversion) {
  // One horizontal unit is 1.5 pixels and one vertical unit 1.625, so 4 across make 6 and 8 down
  // make 13.
  EXPECT_EQ(skin::DialogUnitsToPixelsX(4), 6);
  EXPECT_EQ(skin::DialogUnitsToPixelsY(8), 13);
  EXPECT_EQ(skin::DialogUnitsToPixelsX(1), 2);  // 1.5 rounds away from zero
  EXPECT_EQ(skin::DialogUnitsToPixelsY(1), 2);  // 1.625
  // Input is x, y, width, height and output a rectangle with edges. 165 x 1.5 = 247.5 gives 248
  // and the width 75 leads to 323; 150 x 1.625 gives 244 and the height 14, 22.75 rounded to 23,
  // leads to 267.
  EXPECT_EQ(skin::DialogUnitsToPixels({165, 150, 50, 14}), (SkinRect{248, 244, 323, 267}));

  const skin::DlgTemplate* setting = skin::FindDlgTemplate(129);
  ASSERT_NE(setting, nullptr);
  EXPECT_EQ(setting->items.size(), 9u);
  EXPECT_EQ(skin::DefaultCommandId(*setting), IDOK);
  // Without this flag a template that lacks item 1024 would skip the checks in the loop and pass
  // unnoticed.
  bool sawCheckBox = false;
  for (const auto& item : setting->items) {
    if (item.id == 1024) {
      sawCheckBox = true;
      // The button kind is a number in the low style bits and not a single flag, so the mask is
      // applied and the result compared for equality.
      EXPECT_EQ(item.style & BS_TYPEMASK, BS_AUTOCHECKBOX);
      EXPECT_EQ(item.text, u"转换前提示");
    }
  }
  EXPECT_TRUE(sawCheckBox);
  const skin::DlgTemplate* progress = skin::FindDlgTemplate(132);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->style & WS_VISIBLE, 0u);  // shown by its owner
  ASSERT_NE(skin::FindDlgTemplate(102), nullptr);
  EXPECT_EQ(skin::FindDlgTemplate(102)->items.size(), 10u);
  EXPECT_EQ(skin::FindDlgTemplate(0), nullptr);
  EXPECT_EQ(skin::FindDlgTemplate(130), nullptr);
}

// --- paint routines against a recording canvas ---

struct FillOp {
  SkinRect r;
  COLORREF c;
};
struct RectOp {
  SkinRect r;
  COLORREF pen;
  int width;
  std::optional<COLORREF> fill;
};
struct LineOp {
  SkinPoint a, b;
  COLORREF pen;
  int width;
};
struct TextOp {
  SkinRect r;
  std::u16string text;
  COLORREF c;
  std::optional<COLORREF> back;
  unsigned fmt;
};

// Keeps each kind of call in its own list, in call order.
class RecordingCanvas : public skin::SkinCanvas {
 public:
  // Order is kept within a list but not between the lists, so these tests can check which fill
  // came first, not whether a fill came before a text.
  std::vector<FillOp> fills;
  std::vector<RectOp> rects;
  std::vector<LineOp> lines;
  std::vector<TextOp> texts;
  void FillRect(const SkinRect& r, COLORREF c) override { fills.push_back({r, c}); }
  void Rectangle(const SkinRect& r, COLORREF pen, int w, std::optional<COLORREF> f) override {
    rects.push_back({r, pen, w, f});
  }
  void Line(SkinPoint a, SkinPoint b, COLORREF pen, int w) override {
    lines.push_back({a, b, pen, w});
  }
  void Text(const SkinRect& r, std::u16string_view t, COLORREF c, std::optional<COLORREF> back,
            unsigned fmt) override {
    // The text arrives as a view that need not outlive the call, so it is copied before being
    // kept.
    texts.push_back({r, std::u16string(t), c, back, fmt});
  }
};

const skin::CheckBoxLook kCheckLook{RGB(225, 230, 236), RGB(64, 64, 64),    RGB(255, 255, 255),
                                    RGB(220, 170, 0),   RGB(238, 238, 238), RGB(255, 186, 161),
                                    RGB(70, 148, 1)};

TEST(SkinPaintCheckBox, BoxRingLabelAndTick) {
  RecordingCanvas plain;
  skin::PaintCheckBox(plain, {0, 0, 90, 16}, kCheckLook, false, false, u"转换前提示");
  ASSERT_EQ(plain.fills.size(), 1u);
  EXPECT_EQ(plain.fills[0].r, (SkinRect{0, 0, 90, 16}));
  const auto rects = plain.rects;
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].r, (SkinRect{1, 2, 13, 14}));
  EXPECT_EQ(rects[0].pen, RGB(64, 64, 64));
  EXPECT_EQ(rects[0].width, 1);
  // The ring is drawn two pixels wide inside the box outline, and its pen alone tells hovered from
  // not hovered.
  EXPECT_EQ(rects[1].r, (SkinRect{3, 4, 12, 13}));
  EXPECT_EQ(rects[1].pen, RGB(255, 255, 255));
  EXPECT_EQ(rects[1].width, 2);
  const auto texts = plain.texts;
  ASSERT_EQ(texts.size(), 1u);
  // The text starts right of the box. Its rectangle runs from -3 to 15, so vertical centring aims
  // at 6 and not at 8, the middle of the 16-pixel control, and lifts the label by two pixels.
  EXPECT_EQ(texts[0].r, (SkinRect{16, -3, 90, 15}));
  EXPECT_EQ(texts[0].fmt, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  EXPECT_FALSE(texts[0].back.has_value());
  EXPECT_TRUE(plain.lines.empty());  // unticked: no tick

  RecordingCanvas ticked;
  // The client area starts at (5, 10) to show that the drawing moves with it: the tick's first
  // point is (5 + 3, 10 + 7) = (8, 17), not a fixed position.
  skin::PaintCheckBox(ticked, {5, 10, 95, 26}, kCheckLook, true, true, u"x");
  EXPECT_EQ(ticked.rects[1].pen, RGB(220, 170, 0));  // hover ring
  const auto lines = ticked.lines;
  // The tick is two strokes, a short one down to the right and a longer one up. The second starts
  // at (10, 20), one pixel left of where the first ends, so that they overlap.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].a, (SkinPoint{8, 17}));
  EXPECT_EQ(lines[0].b, (SkinPoint{11, 20}));
  EXPECT_EQ(lines[1].a, (SkinPoint{10, 20}));
  EXPECT_EQ(lines[1].b, (SkinPoint{15, 15}));
  EXPECT_EQ(lines[0].pen, RGB(70, 148, 1));
  EXPECT_EQ(lines[0].width, 2);
}

TEST(SkinPaintCombo, FaceButtonChevronAndText) {
  const skin::ComboLook look{RGB(87, 117, 159), RGB(229, 239, 243), RGB(87, 117, 159),
                             RGB(230, 130, 12), RGB(87, 117, 159),  RGB(229, 239, 243)};
  RecordingCanvas c;
  skin::PaintComboFace(c, {0, 0, 137, 24}, look, u"Word文件(.docx)");
  EXPECT_EQ(c.fills[0].r, (SkinRect{0, 0, 137, 24}));
  const auto lines = c.lines;
  ASSERT_EQ(lines.size(), 6u);  // four outline lines, two chevron lines
  EXPECT_EQ(lines[0].a, (SkinPoint{0, 0}));
  EXPECT_EQ(lines[0].b, (SkinPoint{136, 0}));
  EXPECT_EQ(lines[2].b, (SkinPoint{0, 23}));
  EXPECT_EQ(lines[4].a, (SkinPoint{123, 11}));
  EXPECT_EQ(lines[4].b, (SkinPoint{126, 14}));
  EXPECT_EQ(lines[5].b, (SkinPoint{130, 10}));
  EXPECT_EQ(lines[5].pen, RGB(230, 130, 12));
  const auto rects = c.rects;
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].r, (SkinRect{119, 4, 134, 20}));
  EXPECT_EQ(rects[0].fill, RGB(255, 255, 255));
  const auto texts = c.texts;
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].r, (SkinRect{5, 0, 137, 24}));
  EXPECT_EQ(texts[0].back, RGB(229, 239, 243));  // opaque text background
}

TEST(SkinPaintList, FocusedAndPlainItems) {
  const skin::ListItemLook look{RGB(87, 117, 159), RGB(229, 239, 243), RGB(87, 117, 159),
                                RGB(132, 159, 166), RGB(255, 255, 255)};
  RecordingCanvas focused;
  // The item lies at y = 16, so the expected text rectangle shows that the row's own position is
  // used. Its left edge is moved in by five pixels and the other edges stay.
  skin::PaintListItem(focused, {0, 16, 137, 32}, look, true, u"文本文件(.txt)");
  EXPECT_TRUE(focused.lines.empty());  // the outline is the list window's edge, not the items'
  EXPECT_EQ(focused.fills[0].c, RGB(132, 159, 166));
  EXPECT_EQ(focused.texts[0].c, RGB(255, 255, 255));
  EXPECT_EQ(focused.texts[0].r, (SkinRect{5, 16, 137, 32}));
  RecordingCanvas plain;
  skin::PaintListItem(plain, {0, 0, 137, 16}, look, false, u"a");
  EXPECT_EQ(plain.fills[0].c, RGB(229, 239, 243));
  EXPECT_EQ(plain.texts[0].c, RGB(87, 117, 159));
}

TEST(SkinPaintProgress, OutlineBackgroundAndFill) {
  const skin::ProgressLook look{RGB(28, 67, 115), RGB(239, 239, 239), RGB(75, 145, 180)};
  RecordingCanvas half;
  skin::PaintProgress(half, 377, 28, look, 4, 2);
  ASSERT_EQ(half.rects.size(), 1u);
  EXPECT_EQ(half.rects[0].r, (SkinRect{0, 0, 377, 28}));
  EXPECT_EQ(half.rects[0].fill, RGB(239, 239, 239));
  ASSERT_EQ(half.fills.size(), 1u);
  // The inner width is 377 - 2 = 375, and half of it, 187.5, is cut to 187. Starting at column 1
  // the exclusive right edge is 188, and the bottom stops at 27, above the outline.
  EXPECT_EQ(half.fills[0].r, (SkinRect{1, 1, 188, 27}));  // 375 / 4 * 2 = 187.5
  RecordingCanvas none;
  skin::PaintProgress(none, 377, 28, look, 0, 7);
  EXPECT_TRUE(none.fills.empty());
  RecordingCanvas zero;
  skin::PaintProgress(zero, 377, 28, look, 10, 0);
  EXPECT_TRUE(zero.fills.empty());
  // Without progress the outlined background is still drawn; it is just the fill that is left out,
  // instead of being drawn with zero width.
  EXPECT_EQ(zero.rects.size(), 1u);
}

}  // namespace

TEST(SkinFocus, FocusMarkRectAndTabOrder) {
  EXPECT_EQ(skin::FocusMarkRect({0, 0, 120, 100}, 4), (SkinRect{4, 4, 116, 96}));
  EXPECT_EQ(skin::FocusMarkRect({0, 0, 30, 18}, 2), (SkinRect{2, 2, 28, 16}));
  EXPECT_EQ(skin::FocusMarkRect({0, 0, 5, 5}, 2), SkinRect{});  // one pixel left: no outline
  EXPECT_EQ(skin::FocusMarkInset(120, 100), 4);
  EXPECT_EQ(skin::FocusMarkInset(65, 55), 4);
  EXPECT_EQ(skin::FocusMarkInset(30, 18), 2);

  // The main window as laid out, in template order: add, convert, remove, empty, settings,
  // service, help, minimise, close, list.
  const SkinRect main[] = {{10, 40, 130, 140},  {145, 40, 265, 140}, {305, 85, 370, 140},
                           {385, 85, 450, 140}, {465, 85, 530, 140}, {545, 85, 610, 140},
                           {605, 0, 635, 18},   {634, 0, 664, 18},   {663, 0, 698, 18},
                           {12, 152, 687, 421}};
  EXPECT_EQ(skin::ReadingTabOrder(main, 25),
            (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 9, 6, 7, 8}));
  // The settings dialog: OK, Cancel, folder box, folder button, type box, check box, close. The
  // folder button sits two pixels higher than its box and still follows it.
  const SkinRect settings[] = {{289, 300, 374, 325}, {387, 300, 472, 325}, {105, 50, 372, 70},
                               {425, 48, 451, 72},   {105, 80, 242, 102},  {32, 114, 121, 130},
                               {463, 0, 498, 18}};
  EXPECT_EQ(skin::ReadingTabOrder(settings, 25), (std::vector<std::size_t>{2, 3, 4, 5, 0, 1, 6}));
  EXPECT_TRUE(skin::ReadingTabOrder({}, 25).empty());
}
