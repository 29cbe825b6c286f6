// The QImage copy is made once per Attach: 24-bit rows are wrapped without copying and converted
// in one pass; other depths go through the pixel reader of the region builder.
#include "quillon/skin/vel_SkinImg.h"

#include "quillon/skin/QtSkinCanvas.h"
#include "quillon/skin/SkinRegion.h"

namespace {

QImage toImage(const platform::DibBitmap& dib) {
  if (dib.bitsPerPixel == 24 || dib.bitsPerPixel == 32) {
    const auto stride = static_cast<qsizetype>(platform::DibStride(dib.width, dib.bitsPerPixel));
    const QImage::Format fmt =
        dib.bitsPerPixel == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
    // A DIB row is B, G, R bytes (or B, G, R, unused): Format_BGR888 and Format_RGB32 read it
    // as it is. Rows are bottom-up, so the wrapped image is mirrored while it is copied.
    const QImage wrapped(dib.bits.data(), dib.width, dib.height, stride, fmt);
    return wrapped.mirrored(false, true).convertToFormat(QImage::Format_RGB32);
  }
  QImage img(dib.width, dib.height, QImage::Format_RGB32);
  for (int y = 0; y < dib.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < dib.width; ++x) line[x] = 0xff000000u | skin::DibPixelRgb(dib, x, y);
  }
  return img;
}

}  // namespace

vel_SkinImg::~vel_SkinImg() { DeleteObject(); }

bool vel_SkinImg::Attach(platform::HBitmap handle) {
  if (!IsEmpty() || handle == platform::kNoBitmap) return false;
  auto dib = platform::BitmapObject(handle);
  if (!dib) return false;
  m_image = toImage(*dib);
  m_dib = std::move(dib);
  m_handle = handle;
  return true;
}

platform::HBitmap vel_SkinImg::Detach() {
  const platform::HBitmap h = m_handle;
  clear();
  return h;
}

bool vel_SkinImg::DeleteObject() {
  if (IsEmpty()) return false;
  platform::DeleteBitmapObject(m_handle);
  clear();
  return true;
}

void vel_SkinImg::clear() {
  m_handle = platform::kNoBitmap;
  m_dib.reset();
  m_image = QImage();
}

bool vel_SkinImg::DrawPart(QPainter& dc, int x, int y, int w, int h, int sx, int sy) const {
  if (IsEmpty() || !dc.isActive()) return false;
  dc.drawImage(QPoint(x, y), m_image, QRect(sx, sy, w, h));
  return true;
}

bool vel_SkinImg::DrawPartStretch(QPainter& dc, int x, int y, int w, int h, int sx, int sy, int sw,
                                  int sh) const {
  if (IsEmpty() || !dc.isActive()) return false;
  if (w == sw && h == sh) {
    dc.drawImage(QPoint(x, y), m_image, QRect(sx, sy, sw, sh));
  } else {
    dc.drawImage(QRect(x, y, w, h), m_image, QRect(sx, sy, sw, sh));
  }
  return true;
}

bool vel_SkinImg::Draw(QPainter& dc, int x, int y) const {
  return DrawPart(dc, x, y, Width(), Height(), 0, 0);
}

bool vel_SkinImg::DrawStretch(QPainter& dc, int x, int y, int w, int h) const {
  return DrawPartStretch(dc, x, y, w, h, 0, 0, Width(), Height());
}

bool vel_SkinImg::CreateRgn(QRegion& rgn) const {
  rgn = QRegion();
  if (!m_dib) return true;
  for (const SkinRect& r : skin::BuildKeyRegion(*m_dib)) {
    rgn += skin::ToQRect(r);
  }
  return true;
}
