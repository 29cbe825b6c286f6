// skin_art: paints the fifteen skin bitmaps of the resource pack and a contact sheet of them.
//
//   skin_art <output folder for the .bmp files> [<contact sheet .png>]
//
// One light look with a blue accent, matched to the colours the windows give their controls:
// dialog bodies RGB(241,241,241) behind RGB(64,64,64) text, white titles at (55,13) on a blue
// band, the list header RGB(238,237,237). Button strips hold five frames side by side (normal,
// hover, pressed, disabled, unused); backgrounds carry exactly three RGB(255,0,255) key pixels at
// each corner. Every pixel a button shows over a background is painted with the background's
// colour at that place, so the opaque strips blend in. Files are written as uncompressed 24-bit
// bottom-up BMP by our own writer, so the format never depends on the image library.
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// ---- palette -------------------------------------------------------------------------------
const QColor kKey(255, 0, 255);
const QColor kBandTop(62, 139, 233);
const QColor kBandBottom(33, 106, 204);
const QColor kAccent(43, 121, 226);
const QColor kAccentDark(27, 92, 186);
const QColor kAccentLight(94, 158, 240);
const QColor kToolbar(246, 249, 253);     // main window's button area
const QColor kDialogBody(241, 241, 241);  // the dialogs' control brush
const QColor kText(64, 64, 64);
const QColor kTextMuted(120, 128, 140);
const QColor kBorder(206, 214, 226);
const QColor kHoverFill(231, 241, 254);  // the list's selection colour, reused for hover
const QColor kPressedFill(210, 227, 250);
const QColor kDisabledFill(243, 244, 246);
const QColor kDisabledInk(178, 182, 190);
const QColor kCloseHover(226, 62, 62);
const QColor kCloseDown(190, 40, 40);

// Height in rows, counting the dark line at the bottom that drawBand() paints as its last row. The
// 20-pixel logo is centred in it: 6 rows above, 20 of logo, 6 below.
constexpr int kBandMain = 32;    // main window's title band
constexpr int kBandDialog = 40;  // dialogs' title band (title at y 13, title box reaches y 38)

// Family used by font(). main() sets it once, before the first bitmap is painted; images built
// earlier would be drawn with whatever font Qt picks for an empty name.
QString g_fontFamily;

// The order is the frame order inside a strip: strip() paints kStates[i] at x = i * frameW, and
// drawFrame() picks a frame by the same index. Unused has no case of its own in the painters and
// falls into their default branches.
enum class State { Normal, Hover, Pressed, Disabled, Unused };
constexpr State kStates[5] = {State::Normal, State::Hover, State::Pressed, State::Disabled,
                              State::Unused};

// Linear blend per channel: t = 0 gives a, t = 1 gives b. The result is opaque whatever alpha the
// inputs have. There is no clamping here, so the caller keeps t within 0..1, as bandColor() does
// with qBound.
QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                          a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

// The title band's colour at window row y: one function for every window, so caption buttons
// (which sit at y 0..17 in all of them) match whichever band they are placed on.
QColor bandColor(int y) { return mix(kBandTop, kBandBottom, qBound(0.0, y / 39.0, 1.0)); }
// Row 0 of every window is its dark outline; the caption buttons repeat it.
QColor bandRow(int y) { return y == 0 ? kAccentDark : bandColor(y); }

// The size is in pixels, not points, so the text covers the same area of the bitmap whatever
// resolution the platform reports. Callers that draw Latin letters or signs inside icons replace
// the family afterwards and keep the remaining settings.
QFont font(int pixelSize, bool bold = false) {
  QFont f(g_fontFamily);
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferFullHinting);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

// RGB32 holds no transparency, so translucent brushes used later blend into this fill at once and
// the finished bitmap is opaque. It also makes each pixel a 32-bit QRgb, which the scan line casts
// below depend on.
QImage newImage(int w, int h, const QColor& fill) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(fill);
  return img;
}

// Render hints belong to the painter, not the image, so this has to be repeated for each new
// QPainter, even one opened on an image that was painted before.
void setupPainter(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// Antialiasing may blend towards magenta but never lands on it exactly, except by accident:
// nudge any such pixel so that the only key pixels are the twelve corner ones set afterwards.
void clearAccidentalKeys(QImage& img) {
  for (int y = 0; y < img.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      // The mask drops the unused top byte, so only the colour is compared. The replacement is one
      // step away in red and blue, which the eye can't see but an exact key comparison can.
      if ((row[x] & 0xFFFFFF) == 0xFF00FF) row[x] = qRgb(254, 0, 254);
    }
  }
}

void setCornerKeys(QImage& img) {
  const int w = img.width(), h = img.height();
  const QPoint pts[] = {{0, 0},     {1, 0},         {0, 1},         {w - 1, 0},
                        {w - 2, 0}, {w - 1, 1},     {0, h - 1},     {1, h - 1},
                        {0, h - 2}, {w - 1, h - 1}, {w - 2, h - 1}, {w - 1, h - 2}};
  for (const QPoint& pt : pts) img.setPixel(pt, kKey.rgb());
}

// ---- BMP writer (BITMAPFILEHEADER + BITMAPINFOHEADER, BI_RGB, 24 bpp, bottom-up rows) --------
bool writeBmp(const QImage& src, const QString& path) {
  const QImage img = src.convertToFormat(QImage::Format_RGB32);
  const int w = img.width(), h = img.height();
  const int stride = ((w * 24 + 31) / 32) * 4;
  const quint32 pixelBytes = static_cast<quint32>(stride) * static_cast<quint32>(h);
  QByteArray out;
  auto put16 = [&](quint16 v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
  };
  auto put32 = [&](quint32 v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
  };
  out.append("BM", 2);
  put32(14 + 40 + pixelBytes);
  put16(0);
  put16(0);
  put32(14 + 40);
  put32(40);
  put32(static_cast<quint32>(w));
  put32(static_cast<quint32>(h));
  put16(1);
  put16(24);
  put32(0);  // BI_RGB
  put32(pixelBytes);
  put32(2835);  // 72 dpi
  put32(2835);
  put32(0);
  put32(0);
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    int n = 0;
    for (int x = 0; x < w; ++x, n += 3) {
      out.append(char(qBlue(row[x])));
      out.append(char(qGreen(row[x])));
      out.append(char(qRed(row[x])));
    }
    for (; n < stride; ++n) out.append('\0');
  }
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(out) == out.size();
}

// ---- icons (drawn in a 48 x 48 box, scaled by the caller) ---------------------------------
QPainterPath roundRect(const QRectF& r, double radius) {
  QPainterPath p;
  p.addRoundedRect(r, radius, radius);
  return p;
}

void iconImport(QPainter& p, const QColor& ink, const QColor& badge, const QColor& paper) {
  // A page with a folded corner, a "PDF" badge and an arrow coming in.
  QPainterPath page;
  page.moveTo(10, 4);
  page.lineTo(30, 4);
  page.lineTo(40, 14);
  page.lineTo(40, 44);
  page.lineTo(10, 44);
  page.closeSubpath();
  p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(paper);
  p.drawPath(page);
  QPainterPath fold;
  fold.moveTo(30, 4);
  fold.lineTo(30, 14);
  fold.lineTo(40, 14);
  // The fold is an open path of two lines. With the paper brush still set, Qt would close it for
  // filling and paint a triangle over the page, so the brush is switched off first.
  p.setBrush(Qt::NoBrush);
  p.drawPath(fold);
  p.setPen(Qt::NoPen);
  p.setBrush(badge);
  // The badge starts at x 4, six units left of the page edge, and is drawn after the page so that
  // it covers part of the outline.
  p.drawPath(roundRect(QRectF(4, 24, 26, 13), 3));
  p.setPen(Qt::white);
  QFont f = font(10, true);
  // font() selects the CJK family; the small Latin letters use another one. The spacing is
  // slightly negative to fit three bold letters into the 26-unit badge.
  f.setFamily("DejaVu Sans");
  f.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
  p.setFont(f);
  p.drawText(QRectF(4, 24, 26, 13), Qt::AlignCenter, "PDF");
  // Arrow into the page.
  p.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(34, 40), QPointF(34, 26));
  p.drawLine(QPointF(28.5, 31.5), QPointF(34, 26));
  p.drawLine(QPointF(39.5, 31.5), QPointF(34, 26));
}

void iconConvert(QPainter& p, const QColor& ink) {
  // Two arrows chasing each other around a "W" page: the conversion cycle.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(ink, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const QRectF ring(6, 6, 36, 36);
  // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock. The arcs
  // cover 30 to 160 and 210 to 340 degrees, which leaves two gaps of 50 degrees for the arrow
  // heads at 160 and 340.
  p.drawArc(ring, 30 * 16, 130 * 16);
  p.drawArc(ring, 210 * 16, 130 * 16);
  auto head = [&](double angleDeg) {
    const double a = qDegreesToRadians(angleDeg);
    // The sine is subtracted because y grows downwards in the image while angles grow
    // counter-clockwise. At 160 degrees the tip lies at about (7.1, 17.8), on the left side of the
    // ring of radius 18 where the first arc ends.
    const QPointF tip(24 + 18 * std::cos(a), 24 - 18 * std::sin(a));
    // Tangent direction for counter-clockwise travel.
    const QPointF dir(-std::sin(a), -std::cos(a));
    // n is dir turned by a right angle. The triangle reaches 5.5 units ahead of the arc's end and
    // 2 behind it, and is 10 wide at its base, so it hides the round cap of the line.
    const QPointF n(dir.y(), -dir.x());
    QPainterPath tri;
    tri.moveTo(tip + dir * 5.5);
    tri.lineTo(tip - dir * 2.0 + n * 5.0);
    tri.lineTo(tip - dir * 2.0 - n * 5.0);
    tri.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(tri);
  };
  head(160);
  head(340);
  // head() leaves the painter without a pen, and text is drawn with the pen, so the colour has to
  // be set again before the letter.
  p.setPen(ink);
  QFont f = font(17, true);
  f.setFamily("DejaVu Sans");
  p.setFont(f);
  p.drawText(QRectF(6, 6, 36, 36), Qt::AlignCenter, "W");
}

void iconTrash(QPainter& p, const QColor& ink) {
  p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(9, 13), QPointF(39, 13));
  p.drawPath(roundRect(QRectF(19, 7, 10, 6), 1.5));
  // The can is left open at the top: its two sides end on the lid line at y 13, which closes the
  // shape.
  QPainterPath can;
  can.moveTo(12, 13);
  can.lineTo(14, 42);
  can.lineTo(34, 42);
  can.lineTo(36, 13);
  p.drawPath(can);
  p.drawLine(QPointF(20, 20), QPointF(20.5, 35));
  p.drawLine(QPointF(28, 20), QPointF(27.5, 35));
}

void iconClear(QPainter& p, const QColor& ink, const QColor& badge) {
  p.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 4; ++i)
    p.drawLine(QPointF(6, 10 + i * 9), QPointF(i < 2 ? 40 : 24, 10 + i * 9));
  p.setPen(Qt::NoPen);
  p.setBrush(badge);
  p.drawEllipse(QPointF(36, 36), 9, 9);
  p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(32.5, 32.5), QPointF(39.5, 39.5));
  p.drawLine(QPointF(39.5, 32.5), QPointF(32.5, 39.5));
}

void iconGear(QPainter& p, const QColor& ink, const QColor& hole) {
  QPainterPath gear;
  const int teeth = 8;
  for (int i = 0; i < teeth * 2; ++i) {
    const double a0 = (i - 0.5) * M_PI / teeth, a1 = (i + 0.5) * M_PI / teeth;
    const double r = (i % 2 == 0) ? 19.0 : 14.5;
    const QPointF q0(24 + r * std::cos(a0), 24 + r * std::sin(a0));
    const QPointF q1(24 + r * std::cos(a1), 24 + r * std::sin(a1));
    if (i == 0)
      gear.moveTo(q0);
    else
      gear.lineTo(q0);
    gear.lineTo(q1);
  }
  gear.closeSubpath();
  QPainterPath holePath;
  holePath.addEllipse(QPointF(24, 24), 6.5, 6.5);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPath(gear.subtracted(holePath));
  (void)hole;
}

void iconHeadset(QPainter& p, const QColor& ink) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(ink, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // The upper half of a circle, from three o'clock over the top to nine o'clock. It ends at y 22
  // on both sides, inside the ear cups drawn next, which start at y 21 and cover the line ends.
  p.drawArc(QRectF(8, 6, 32, 32), 0, 180 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPath(roundRect(QRectF(5, 21, 9, 15), 3.5));
  p.drawPath(roundRect(QRectF(34, 21, 9, 15), 3.5));
  p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPainterPath mic;
  // The boom leaves the bottom of the right ear cup, bends once and ends under the mouthpiece,
  // which is filled afterwards and hides the end of the line.
  mic.moveTo(38.5, 36);
  mic.quadTo(38.5, 43, 30, 43);
  mic.lineTo(27, 43);
  p.drawPath(mic);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPath(roundRect(QRectF(20, 40, 9, 6), 3));
}

void iconFolder(QPainter& p, const QColor& ink, const QColor& fill) {
  QPainterPath back;
  back.moveTo(5, 12);
  back.lineTo(19, 12);
  back.lineTo(23, 16);
  back.lineTo(43, 16);
  back.lineTo(43, 40);
  back.lineTo(5, 40);
  back.closeSubpath();
  p.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(fill);
  p.drawPath(back);
  // The line across the front separates the flap from the tab behind it. It uses the outline's
  // pen, so both get the same width and colour.
  p.drawLine(QPointF(5, 22), QPointF(43, 22));
}

// ---- strips ------------------------------------------------------------------------------
using FramePainter = std::function<void(QPainter&, const QRect& frame, State)>;

// Paints the five states side by side through one callback. The image starts out in the toolbar
// colour, so a callback for buttons on another surface has to fill its whole frame first. extraW
// adds columns to the right of the last frame; drawFrame() divides the full width by five, so 5 or
// more extra columns would shift its frames.
QImage strip(int frameW, int frameH, int extraW, const FramePainter& paint) {
  QImage img = newImage(frameW * 5 + extraW, frameH, kToolbar);
  QPainter p(&img);
  setupPainter(p);
  for (int i = 0; i < 5; ++i) {
    const QRect frame(i * frameW, 0, frameW, frameH);
    p.save();
    // The clip stops shadows, outlines or long labels from running into the neighbouring state.
    // save() and restore() also undo the pen, brush, font and transform that a callback leaves
    // behind.
    p.setClipRect(frame);
    paint(p, frame, kStates[i]);
    p.restore();
  }
  // The painter is closed before the pixels are edited directly, so that nothing is still drawing
  // into the image. Strips get no corner keys: they are opaque rectangles.
  p.end();
  clearAccidentalKeys(img);
  return img;
}

// Caption buttons: glyphs on the title band. Their frames cover rows 0..17 of the band.
QImage captionStrip(int frameW,
                    const std::function<void(QPainter&, const QRectF&, const QColor&)>& glyph,
                    bool isClose) {
  return strip(frameW, 18, 0, [&](QPainter& p, const QRect& f, State s) {
    for (int y = 0; y < 18; ++y) p.fillRect(QRect(f.x(), y, f.width(), 1), bandRow(y));
    QColor fill = Qt::transparent;
    if (s == State::Hover) fill = isClose ? kCloseHover : QColor(255, 255, 255, 56);
    if (s == State::Pressed) fill = isClose ? kCloseDown : QColor(0, 30, 90, 70);
    if (fill.alpha() != 0) {
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      // Rounded only at the bottom: the button hangs from the window's top edge.
      QPainterPath path;
      path.addRoundedRect(QRectF(f.x() + 0.5, -4, f.width() - 1.0, 21.5), 3.5, 3.5);
      p.drawPath(path);
    }
    const QColor ink = s == State::Disabled ? QColor(255, 255, 255, 110) : QColor(Qt::white);
    glyph(p, QRectF(f.x(), 0, f.width(), 18), ink);
  });
}

// A card-style toolbar button: icon above, label below. `primary` fills it with the accent.
QImage cardStrip(
    int frameW, int frameH, const QString& label, int iconSize, int labelPx, bool primary,
    const std::function<void(QPainter&, const QColor& ink, const QColor& paper)>& icon) {
  const int extra = 0;
  return strip(frameW, frameH, extra, [&](QPainter& p, const QRect& f, State s) {
    p.fillRect(f, kToolbar);
    const QRectF card = QRectF(f).adjusted(1.5, 1.5, -1.5, -1.5);
    const double radius = frameH >= 80 ? 9 : 6;
    QColor fillTop, fillBottom, border, ink, text, paper = Qt::white;
    if (primary) {
      switch (s) {
        case State::Hover:
          fillTop = kAccentLight;
          fillBottom = kAccent;
          border = kAccentDark;
          break;
        case State::Pressed:
          fillTop = kAccentDark;
          fillBottom = kAccentDark.darker(108);
          border = kAccentDark.darker(120);
          break;
        case State::Disabled:
          fillTop = fillBottom = kDisabledFill;
          border = kBorder;
          break;
        default:
          fillTop = QColor(74, 150, 240);
          fillBottom = kAccent;
          border = kAccentDark;
          break;
      }
      ink = text = s == State::Disabled ? kDisabledInk : QColor(Qt::white);
      paper = s == State::Disabled ? kDisabledFill : QColor(255, 255, 255, 40);
    } else {
      switch (s) {
        case State::Hover:
          fillTop = QColor(240, 246, 255);
          fillBottom = kHoverFill;
          border = kAccentLight;
          break;
        case State::Pressed:
          fillTop = fillBottom = kPressedFill;
          border = kAccent;
          break;
        case State::Disabled:
          fillTop = fillBottom = kDisabledFill;
          border = QColor(222, 226, 232);
          break;
        default:
          fillTop = Qt::white;
          fillBottom = QColor(248, 250, 253);
          border = kBorder;
          break;
      }
      ink = s == State::Disabled ? kDisabledInk : (s == State::Normal ? kAccent : kAccentDark);
      text = s == State::Disabled ? kDisabledInk : kText;
      paper = s == State::Disabled ? kDisabledFill : QColor(Qt::white);
    }
    // A soft shadow under raised states.
    if (s == State::Normal || s == State::Hover) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(30, 60, 110, 18));
      p.drawPath(roundRect(card.translated(0, 1.2), radius));
    }
    QLinearGradient g(card.topLeft(), card.bottomLeft());
    g.setColorAt(0, fillTop);
    g.setColorAt(1, fillBottom);
    p.setPen(QPen(border, 1.0));
    p.setBrush(g);
    p.drawPath(roundRect(card, radius));

    const double shift = s == State::Pressed ? 1.0 : 0.0;
    const double labelH = labelPx + 6;
    const double contentH = iconSize + 4 + labelH;
    const double top = f.y() + (frameH - contentH) / 2.0 + shift;
    p.save();
    p.translate(f.x() + (frameW - iconSize) / 2.0, top);
    p.scale(iconSize / 48.0, iconSize / 48.0);
    icon(p, ink, paper);
    p.restore();
    p.setPen(text);
    p.setFont(font(labelPx, frameH >= 80));
    p.drawText(QRectF(f.x(), top + iconSize + 4, frameW, labelH), Qt::AlignHCenter | Qt::AlignTop,
               label);
  });
}

// Dialog buttons (OK, Cancel) on the dialog body.
QImage dialogButtonStrip(const QString& label, bool primary) {
  return strip(85, 25, 0, [&](QPainter& p, const QRect& f, State s) {
    p.fillRect(f, kDialogBody);
    const QRectF r = QRectF(f).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor fill, border, text;
    if (primary) {
      fill = s == State::Hover ? kAccentLight : s == State::Pressed ? kAccentDark : kAccent;
      border = s == State::Pressed ? kAccentDark.darker(115) : kAccentDark;
      text = Qt::white;
    } else {
      fill = s == State::Hover     ? kHoverFill
             : s == State::Pressed ? kPressedFill
                                   : QColor(Qt::white);
      border = s == State::Normal ? QColor(190, 196, 206) : kAccent;
      text = kText;
    }
    if (s == State::Disabled) {
      fill = kDisabledFill;
      border = QColor(214, 218, 224);
      text = kDisabledInk;
    }
    p.setPen(QPen(border, 1.0));
    p.setBrush(fill);
    p.drawPath(roundRect(r, 4));
    p.setPen(text);
    p.setFont(font(13));
    p.drawText(QRectF(r).translated(0, s == State::Pressed ? 1 : 0), Qt::AlignCenter, label);
  });
}

QImage openFolderStrip() {
  return strip(26, 24, 0, [&](QPainter& p, const QRect& f, State s) {
    p.fillRect(f, kDialogBody);
    const QRectF r = QRectF(f).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor fill = Qt::white, border(190, 196, 206), ink = kAccent, folderFill(220, 234, 252);
    if (s == State::Hover) {
      fill = kHoverFill;
      border = kAccent;
      ink = kAccentDark;
    }
    if (s == State::Pressed) {
      fill = kPressedFill;
      border = kAccentDark;
      ink = kAccentDark;
    }
    if (s == State::Disabled) {
      fill = kDisabledFill;
      border = QColor(214, 218, 224);
      ink = kDisabledInk;
      folderFill = kDisabledFill;
    }
    p.setPen(QPen(border, 1.0));
    p.setBrush(fill);
    p.drawPath(roundRect(r, 3.5));
    p.save();
    p.translate(f.x() + 4.5, 2.5 + (s == State::Pressed ? 1 : 0));
    p.scale(17 / 48.0, 19 / 48.0);
    iconFolder(p, ink, folderFill);
    p.restore();
  });
}

// ---- backgrounds -------------------------------------------------------------------------
void drawLogo(QPainter& p, const QRectF& box) {
  // White rounded tile with a blue page and a "W": the product mark on the title band.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 235));
  p.drawPath(roundRect(box, box.width() * 0.22));
  // The mark is laid out on a grid 20 units wide, and the unit follows from the width alone, so
  // the box is expected to be square. The main window's 20-pixel box gives u = 1; the dialogs'
  // 22-pixel box gives 1.1 and a letter of qRound(8.8) = 9 pixels.
  const double u = box.width() / 20.0;
  QPainterPath page;
  page.moveTo(box.x() + 5 * u, box.y() + 3.5 * u);
  page.lineTo(box.x() + 12 * u, box.y() + 3.5 * u);
  page.lineTo(box.x() + 15.5 * u, box.y() + 7 * u);
  page.lineTo(box.x() + 15.5 * u, box.y() + 16.5 * u);
  page.lineTo(box.x() + 5 * u, box.y() + 16.5 * u);
  page.closeSubpath();
  p.setBrush(kAccent);
  p.drawPath(page);
  p.setPen(Qt::white);
  QFont f = font(qRound(8 * u), true);
  f.setFamily("DejaVu Sans");
  p.setFont(f);
  p.drawText(QRectF(box.x() + 5 * u, box.y() + 6 * u, 10.5 * u, 10.5 * u), Qt::AlignCenter, "W");
}

void drawBand(QPainter& p, int width, int height) {
  // The gradient is tied to the row, not to the band's height. The 32-row band therefore stops at
  // about 79 percent of the way to the bottom colour, while the 40-row band reaches it, and the
  // same caption buttons match both.
  for (int y = 0; y < height; ++y) p.fillRect(QRect(0, y, width, 1), bandColor(y));
  // A crisp line under the band; row 0 becomes the outline (drawOutline).
  p.fillRect(QRect(0, height - 1, width, 1), kAccentDark);
}

void drawOutline(QPainter& p, int w, int h, int band) {
  // One-pixel outline: band-coloured along the band, grey-blue around the body; the pixel at
  // (1,1) of each corner continues the outline diagonally for a rounded look.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  const QColor bodyLine(168, 182, 202);
  // The body sides start at row `band`, where the accent-coloured sides end. Antialiasing is
  // switched off for these one-pixel fills and switched on again at the end for whoever draws
  // next.
  p.fillRect(QRect(0, band, 1, h - band), bodyLine);
  p.fillRect(QRect(w - 1, band, 1, h - band), bodyLine);
  p.fillRect(QRect(0, h - 1, w, 1), bodyLine);
  p.fillRect(QRect(0, 0, 1, band), kAccentDark);
  p.fillRect(QRect(w - 1, 0, 1, band), kAccentDark);
  p.fillRect(QRect(0, 0, w, 1), kAccentDark);
  // These four pixels sit diagonally inside the corners. setCornerKeys() later replaces the
  // outermost three pixels of each corner, which would leave a gap in the outline without them.
  p.fillRect(QRect(1, 1, 1, 1), kAccentDark);
  p.fillRect(QRect(w - 2, 1, 1, 1), kAccentDark);
  p.fillRect(QRect(1, h - 2, 1, 1), bodyLine);
  p.fillRect(QRect(w - 2, h - 2, 1, 1), bodyLine);
  p.setRenderHint(QPainter::Antialiasing, true);
}

QImage mainBackground() {
  const int w = 700, h = 450;
  QImage img = newImage(w, h, kToolbar);
  QPainter p(&img);
  setupPainter(p);
  drawBand(p, w, kBandMain);
  drawLogo(p, QRectF(10, 6, 20, 20));
  p.setPen(Qt::white);
  p.setFont(font(14, true));
  p.drawText(QRectF(38, 0, 400, kBandMain), Qt::AlignVCenter | Qt::AlignLeft,
             QString::fromUtf8("BrennockPDF转换成WORD转换器"));

  // Toolbar area 32..146: the buttons sit on kToolbar. A headline fills the space above the
  // four small buttons (305..610, 85..140).
  p.setPen(kText);
  p.setFont(font(17, true));
  p.drawText(QRectF(305, 40, 390, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8("PDF 一键转换为 Word、文本和图片"));
  p.setPen(kTextMuted);
  p.setFont(font(12));
  p.drawText(QRectF(305, 63, 390, 18), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8("导入文件, 点击开始转换, 结果保存到输出目录"));
  // Divider between the big and the small buttons.
  p.setRenderHint(QPainter::Antialiasing, false);
  // The divider stands midway between the buttons: the second large one ends at 145 + 120 = 265
  // and the small ones start at 305.
  p.fillRect(QRect(285, 46, 1, 88), QColor(222, 229, 238));
  // Separator under the toolbar and the list area below it.
  p.fillRect(QRect(1, 145, w - 2, 1), QColor(222, 229, 238));
  // Width and height stop one pixel short of the window's edges, leaving column 0, the last column
  // and the last row to drawOutline().
  p.fillRect(QRect(1, 146, w - 2, h - 147), QColor(236, 240, 245));
  // The list frame: the list control covers (12,152) onwards; this frame surrounds it by one
  // pixel, its header row continues the list header's RGB(238,237,237).
  const QRect list(12, 152, w - 24, h - 152 - 12);
  // The frame is made by two fills: a rectangle one pixel larger on each side in grey, then the
  // list area in white on top of it.
  p.fillRect(list.adjusted(-1, -1, 1, 1), QColor(183, 190, 201));
  p.fillRect(list, Qt::white);
  p.fillRect(QRect(list.x(), list.y(), list.width(), 24), QColor(238, 237, 237));
  p.fillRect(QRect(list.x(), list.y() + 24, list.width(), 1), QColor(183, 184, 183));
  // A quiet empty-list hint in case the list is drawn late.
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QColor(190, 198, 210));
  p.setFont(font(13));
  p.drawText(QRectF(list).adjusted(0, 24, 0, 0), Qt::AlignCenter,
             QString::fromUtf8("点击 \"导入PDF文件\" 添加要转换的文件"));
  // The closing order matters. The outline goes over the band and the list area, then the painter
  // ends, then stray key colours are removed, and only then are the real corner keys set.
  drawOutline(p, w, h, kBandMain);
  p.end();
  clearAccidentalKeys(img);
  setCornerKeys(img);
  return img;
}

// Text for the hint panel on a dialog background. The box is in dialog pixels. Both lines are
// drawn without a null check, so both must point to UTF-8 text that lives until dialogBackground()
// returns.
struct Note {
  QRect box;
  const char* lines[2];
};

QImage dialogBackground(int w, int h, int separatorY, const Note* note = nullptr) {
  QImage img = newImage(w, h, kDialogBody);
  QPainter p(&img);
  setupPainter(p);
  // The panel is optional; a null note leaves the body plain. The QRect is inset by half a pixel
  // when drawn, so that its one-pixel border falls on whole pixels.
  if (note != nullptr) {
    // A quiet hint panel in the dialog's free area, clear of every control.
    p.setPen(QPen(QColor(224, 226, 230), 1.0));
    p.setBrush(QColor(247, 248, 250));
    p.drawPath(roundRect(QRectF(note->box).adjusted(0.5, 0.5, -0.5, -0.5), 5));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccentLight);
    p.drawEllipse(QPointF(note->box.x() + 16, note->box.y() + 19), 7, 7);
    p.setPen(Qt::white);
    QFont f = font(10, true);
    f.setFamily("DejaVu Sans");
    p.setFont(f);
    // The text box is 14 x 14 and centred on the same point as the circle of radius 7: x + 9 + 7 =
    // x + 16 and y + 12 + 7 = y + 19.
    p.drawText(QRectF(note->box.x() + 9, note->box.y() + 12, 14, 14), Qt::AlignCenter, "i");
    p.setPen(kTextMuted);
    p.setFont(font(12));
    for (int i = 0; i < 2; ++i) {
      // The lines start 10 and 32 rows below the top of the box and are 20 high, so the second
      // ends at 52. Horizontally 32 pixels are kept for the sign and 8 on the right; a box must
      // allow for both.
      p.drawText(QRect(note->box.x() + 32, note->box.y() + 10 + i * 22, note->box.width() - 40, 20),
                 Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(note->lines[i]));
    }
  }
  drawBand(p, w, kBandDialog);
  // The logo sits left of the title, which the dialog draws itself at (55,13).
  drawLogo(p, QRectF(22, 9, 22, 22));
  p.setRenderHint(QPainter::Antialiasing, false);
  // A darker row with a nearly white one beneath it reads as an engraved groove. Both dialogs
  // place their buttons 16 rows below separatorY: 166 and 182, 284 and 300.
  p.fillRect(QRect(16, separatorY, w - 32, 1), QColor(214, 218, 224));
  p.fillRect(QRect(16, separatorY + 1, w - 32, 1), QColor(252, 252, 252));
  drawOutline(p, w, h, kBandDialog);
  p.end();
  clearAccidentalKeys(img);
  setCornerKeys(img);
  return img;
}

// ---- contact sheet -----------------------------------------------------------------------
struct Item {
  // The file name serves twice: main() writes the bitmap under it, and composites() looks the
  // bitmap up by it. For composed windows it is only a caption.
  QString file;
  QImage image;
};

// A linear search for an exact name. The pointer refers into the vector and is valid only while
// that vector is unchanged. composites() dereferences it without a test, so each name used there
// has to be in main()'s list.
const QImage* find(const std::vector<Item>& items, const char* file) {
  for (const Item& it : items) {
    if (it.file == file) return &it.image;
  }
  return nullptr;
}

// Frame `index` of a strip drawn at (x, y), as the skinned buttons draw it.
void drawFrame(QPainter& p, const QImage& strip, int index, int x, int y) {
  // The frame width comes from the strip itself, so no table of button sizes is needed. It relies
  // on strips of exactly five equal frames.
  const int fw = strip.width() / 5;
  p.drawImage(QPoint(x, y), strip, QRect(index * fw, 0, fw, strip.height()));
}

// The windows as the program composes them: backgrounds, buttons at their layout positions,
// titles where the dialogs draw them, and simple stand-ins for the list and the other controls.
std::vector<Item> composites(const std::vector<Item>& items) {
  std::vector<Item> out;
  auto background = [&](const char* file) {
    return find(items, file)->convertToFormat(QImage::Format_ARGB32);
  };
  auto clearKeys = [](QImage& img) {
    for (int y = 0; y < img.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) {
        if ((row[x] & 0xFFFFFF) == 0xFF00FF) row[x] = 0;
      }
    }
  };
  {
    QImage img = background("mwnd.bmp");
    QPainter p(&img);
    setupPainter(p);
    drawFrame(p, *find(items, "ibtn_load.bmp"), 1, 10, 40);
    drawFrame(p, *find(items, "ibtn_conv.bmp"), 0, 145, 40);
    drawFrame(p, *find(items, "ibtn_del.bmp"), 0, 305, 85);
    drawFrame(p, *find(items, "ibtn_empty.bmp"), 3, 385, 85);
    drawFrame(p, *find(items, "ibtn_setting.bmp"), 0, 465, 85);
    drawFrame(p, *find(items, "ibtn_mansv.bmp"), 0, 545, 85);
    drawFrame(p, *find(items, "sbtn_help.bmp"), 0, 700 - 95, 0);
    drawFrame(p, *find(items, "sbtn_min.bmp"), 0, 700 - 66, 0);
    drawFrame(p, *find(items, "sbtn_close.bmp"), 1, 700 - 37, 0);
    // The list: header RGB(238,237,237), lines RGB(183,184,183), text RGB(64,64,64).
    const QRect list(12, 152, 692, 286);
    QRect visible = list.intersected(QRect(0, 0, 699, 449));
    p.fillRect(visible, Qt::white);
    p.fillRect(QRect(visible.x(), visible.y(), visible.width(), 24), QColor(238, 237, 237));
    p.fillRect(QRect(visible.x(), visible.y() + 23, visible.width(), 1), QColor(183, 184, 183));
    const int widths[] = {300, 80, 80, 80, 160};
    const char* titles[] = {"文件名", "文件大小", "页数", "转换范围", "转换状态"};
    const char* rows[][5] = {{"年度报告.pdf", "1.50MB", "12", "1 - 12", ""},
                             {"合同范本.pdf", "356.20KB", "4", "1 - 4", "已完成转换"}};
    int x = visible.x();
    p.setFont(font(12));
    for (int c = 0; c < 5; ++c) {
      p.setPen(QColor(64, 64, 64));
      p.drawText(QRect(x + 6, visible.y(), widths[c] - 12, 23),
                 (c == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter,
                 QString::fromUtf8(titles[c]));
      p.fillRect(QRect(x + widths[c] - 1, visible.y() + 4, 1, 15), QColor(183, 184, 183));
      for (int r = 0; r < 2; ++r) {
        const QRect cell(x + 6, visible.y() + 24 + r * 22, widths[c] - 12, 22);
        if (c == 0 && r == 0)
          p.fillRect(QRect(visible.x(), cell.y(), visible.width(), 22), QColor(231, 241, 254));
        p.setPen(QColor(87, 117, 159));
        p.drawText(cell, (c == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter,
                   QString::fromUtf8(rows[r][c]));
      }
      x += widths[c];
    }
    p.end();
    clearKeys(img);
    out.push_back({"主窗口 (组合)", img});
  }
  auto dialog = [&](const char* file, const char* title) {
    QImage img = background(file);
    QPainter p(&img);
    setupPainter(p);
    drawFrame(p, *find(items, "sbtn_close.bmp"), 0, img.width() - 37, 0);
    p.setPen(Qt::white);
    p.setFont(font(12, true));
    p.drawText(QRect(55, 13, img.width() - 55, 25), Qt::AlignLeft | Qt::AlignTop,
               QString::fromUtf8(title));
    p.end();
    return std::make_pair(img, 0);
  };
  {
    auto [img, unused] = dialog("ndlg_w500h230.bmp", "正在转换...");
    QPainter p(&img);
    setupPainter(p);
    p.setPen(kText);
    p.setFont(font(12));
    p.drawText(QRect(23, 86, 76, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("转换进度:"));
    p.drawText(QRect(23, 126, 76, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("当前状态:"));
    p.drawText(QRect(100, 126, 377, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("转换文件 年度报告.pdf 已完成(41.67)"));
    p.fillRect(QRect(100, 80, 377, 28), QColor(28, 67, 115));
    p.fillRect(QRect(101, 81, 375, 26), QColor(239, 239, 239));
    p.fillRect(QRect(101, 81, 156, 26), QColor(75, 145, 180));
    drawFrame(p, *find(items, "btn_cancel.bmp"), 0, 392, 182);
    p.end();
    clearKeys(img);
    out.push_back({"进度对话框 (组合)", img});
  }
  {
    auto [img, unused] = dialog("ndlg_w500h350.bmp", "设置");
    QPainter p(&img);
    setupPainter(p);
    p.setPen(kText);
    p.setFont(font(12));
    p.drawText(QRect(32, 54, 70, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("输出目录:"));
    p.drawText(QRect(32, 84, 70, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("输出类型:"));
    p.setPen(QColor(91, 147, 209));
    p.drawRect(QRect(105, 50, 312, 20));
    p.setPen(kText);
    p.drawText(QRect(110, 50, 300, 20), Qt::AlignLeft | Qt::AlignVCenter,
               "/home/user/Documents/Quillon");
    p.setPen(QColor(87, 117, 159));
    p.fillRect(QRect(105, 80, 150, 20), QColor(229, 239, 243));
    p.drawRect(QRect(105, 80, 150, 20));
    p.drawText(QRect(110, 80, 120, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("Word文件(.docx)"));
    p.setPen(QColor(64, 64, 64));
    p.drawRect(QRect(32, 117, 11, 11));
    p.drawText(QRect(50, 114, 120, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("转换前提示"));
    drawFrame(p, *find(items, "ibtn_openfolder.bmp"), 0, 425, 48);
    drawFrame(p, *find(items, "btn_ok.bmp"), 0, 289, 300);
    drawFrame(p, *find(items, "btn_cancel.bmp"), 0, 387, 300);
    p.end();
    clearKeys(img);
    out.push_back({"设置对话框 (组合)", img});
  }
  return out;
}

QImage contactSheet(const std::vector<Item>& items) {
  const int margin = 24, gap = 22, labelH = 22;
  const int sheetW = 1300;
  // Flow layout, rows of items; strips narrower than 200 px are shown at twice their size.
  struct Placed {
    const Item* item;
    QRect rect;
    int scale;
  };
  std::vector<Placed> placed;
  const std::vector<Item> composed = composites(items);
  std::vector<const Item*> all;
  for (const Item& it : items) all.push_back(&it);
  for (const Item& it : composed) all.push_back(&it);
  int x = margin, y = margin + 40, rowH = 0;
  for (const Item* itp : all) {
    const Item& it = *itp;
    const bool newSection = &it == &composed.front();  // composed windows start a new row
    if (newSection) x = sheetW;
    const int scale = it.image.width() <= 200 ? 2 : 1;
    if (x >= sheetW) {
      x = margin;
      y += rowH + gap + (newSection ? 44 : 0);
      rowH = 0;
    }
    const int iw = it.image.width() * scale, ih = it.image.height() * scale;
    if (x + iw > sheetW - margin && x > margin) {
      x = margin;
      y += rowH + gap;
      rowH = 0;
    }
    placed.push_back({&it, QRect(x, y + labelH, iw, ih), scale});
    x += iw + gap;
    rowH = std::max(rowH, ih + labelH);
  }
  const int sheetH = y + rowH + margin;
  QImage sheet(sheetW, sheetH, QImage::Format_RGB32);
  sheet.fill(QColor(250, 251, 252));
  QPainter p(&sheet);
  setupPainter(p);
  p.setPen(kText);
  p.setFont(font(18, true));
  p.drawText(QRect(margin, margin - 4, sheetW, 30), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8("tessel.dat 皮肤位图 (15)"));
  for (const Placed& pl : placed) {
    if (pl.item == &composed.front()) {
      p.setPen(kText);
      p.setFont(font(16, true));
      p.drawText(QRect(margin, pl.rect.y() - labelH - 34, sheetW, 28),
                 Qt::AlignLeft | Qt::AlignVCenter,
                 QString::fromUtf8("组合预览: 按界面布局摆放的位图 (非位图部分为示意)"));
    }
    // Checkerboard behind, so the magenta corner keys read as "outside the window".
    const QRect r = pl.rect;
    for (int cy = r.y(); cy < r.bottom(); cy += 8) {
      for (int cx = r.x(); cx < r.right(); cx += 8) {
        const bool dark = ((cx - r.x()) / 8 + (cy - r.y()) / 8) % 2;
        p.fillRect(QRect(cx, cy, 8, 8).intersected(r), dark ? QColor(226, 229, 233) : Qt::white);
      }
    }
    QImage shown = pl.item->image.convertToFormat(QImage::Format_ARGB32);
    for (int yy = 0; yy < shown.height(); ++yy) {
      auto* row = reinterpret_cast<QRgb*>(shown.scanLine(yy));
      for (int xx = 0; xx < shown.width(); ++xx) {
        if ((row[xx] & 0xFFFFFF) == 0xFF00FF) row[xx] = 0;
      }
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(r, shown);
    p.setPen(QColor(200, 205, 212));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(r).adjusted(-0.5, -0.5, 0.5, 0.5));
    p.setPen(kTextMuted);
    p.setFont(font(12));
    QString caption = QString("%1  %2 x %3")
                          .arg(pl.item->file)
                          .arg(pl.item->image.width())
                          .arg(pl.item->image.height());
    if (pl.scale > 1) caption += QString::fromUtf8("  (x2)");
    p.drawText(QRect(r.x(), r.y() - labelH, 600, labelH - 4), Qt::AlignLeft | Qt::AlignBottom,
               caption);
  }
  p.end();
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: skin_art <bmp folder> [contact-sheet.png]\n");
    return 2;
  }
  const QString outDir = QString::fromLocal8Bit(argv[1]);
  for (const QString& family : QFontDatabase::families()) {
    if (family == "Noto Sans CJK SC") g_fontFamily = family;
  }
  if (g_fontFamily.isEmpty()) {
    std::fprintf(stderr, "skin_art: the font \"Noto Sans CJK SC\" is missing (fonts-noto-cjk)\n");
    return 1;
  }

  auto help = [](QPainter& p, const QRectF& r, const QColor& ink) {
    p.setPen(ink);
    QFont f = font(13, true);
    f.setFamily("DejaVu Sans");
    p.setFont(f);
    p.drawText(r.translated(0, 0), Qt::AlignCenter, "?");
  };
  auto minimise = [](QPainter& p, const QRectF& r, const QColor& ink) {
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::FlatCap));
    const double cx = r.center().x(), y = 10.5;
    p.drawLine(QPointF(cx - 5, y), QPointF(cx + 5, y));
  };
  auto close = [](QPainter& p, const QRectF& r, const QColor& ink) {
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = r.center();
    p.drawLine(c + QPointF(-4.5, -4.5), c + QPointF(4.5, 4.5));
    p.drawLine(c + QPointF(4.5, -4.5), c + QPointF(-4.5, 4.5));
  };

  const QColor badgeRed(222, 62, 52);
  const Note settingsNote = {QRect(32, 170, 436, 64),
                             {"转换结果保存在输出目录中, 每个 PDF 文件对应一个输出文件。",
                              "选择 \"图片文件\" 时, 每一页生成一张 JPG 图片。"}};
  std::vector<Item> items = {
      {"mwnd.bmp", mainBackground()},
      {"sbtn_help.bmp", captionStrip(30, help, false)},
      {"sbtn_min.bmp", captionStrip(30, minimise, false)},
      {"sbtn_close.bmp", captionStrip(35, close, true)},
      {"ibtn_load.bmp",
       cardStrip(120, 100, QString::fromUtf8("导入PDF文件"), 46, 14, false,
                 [&](QPainter& p, const QColor& ink, const QColor& paper) {
                   iconImport(p, ink, ink == kDisabledInk ? kDisabledInk : badgeRed, paper);
                 })},
      {"ibtn_conv.bmp",
       cardStrip(120, 100, QString::fromUtf8("开始转换"), 46, 14, true,
                 [&](QPainter& p, const QColor& ink, const QColor&) { iconConvert(p, ink); })},
      {"ibtn_del.bmp",
       cardStrip(65, 55, QString::fromUtf8("移除"), 25, 12, false,
                 [&](QPainter& p, const QColor& ink, const QColor&) { iconTrash(p, ink); })},
      {"ibtn_empty.bmp", cardStrip(65, 55, QString::fromUtf8("清空"), 25, 12, false,
                                   [&](QPainter& p, const QColor& ink, const QColor&) {
                                     iconClear(p, ink,
                                               ink == kDisabledInk ? kDisabledInk : badgeRed);
                                   })},
      {"ibtn_setting.bmp", cardStrip(65, 55, QString::fromUtf8("设置"), 25, 12, false,
                                     [&](QPainter& p, const QColor& ink, const QColor& paper) {
                                       iconGear(p, ink, paper);
                                     })},
      {"ibtn_mansv.bmp",
       cardStrip(65, 55, QString::fromUtf8("人工服务"), 25, 12, false,
                 [&](QPainter& p, const QColor& ink, const QColor&) { iconHeadset(p, ink); })},
      {"ibtn_openfolder.bmp", openFolderStrip()},
      {"ndlg_w500h230.bmp", dialogBackground(500, 230, 166)},
      {"ndlg_w500h350.bmp", dialogBackground(500, 350, 284, &settingsNote)},
      {"btn_ok.bmp", dialogButtonStrip(QString::fromUtf8("确定"), true)},
      {"btn_cancel.bmp", dialogButtonStrip(QString::fromUtf8("取消"), false)},
  };

  for (const Item& it : items) {
    if (!writeBmp(it.image, outDir + "/" + it.file)) {
      std::fprintf(stderr, "skin_art: cannot write %s\n", qPrintable(it.file));
      return 1;
    }
  }
  if (argc >= 3) {
    const QString sheetPath = QString::fromLocal8Bit(argv[2]);
    if (!contactSheet(items).save(sheetPath, "PNG")) {
      std::fprintf(stderr, "skin_art: cannot write %s\n", qPrintable(sheetPath));
      return 1;
    }
  }
  return 0;
}
