// Helpers for GUI tests that use quillon_qt_test_main: strips and backgrounds made in memory as
// platform bitmap objects, pixel reads of grabbed widgets, and keeping the pointer out of the way.
#pragma once

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/bitmap.h"

namespace skintest {

// A 24-bit bitmap object of w x h whose pixel (x, y) (y from the top) has colour rgb(x, y)
// (0x00RRGGBB). Returns the handle; the caller deletes it or hands it to a vel_SkinImg.
inline platform::HBitmap MakeBitmap(int w, int h,
                                    const std::function<std::uint32_t(int, int)>& rgb) {
  platform::DibBitmap dib;
  dib.width = w;
  dib.height = h;
  dib.bitsPerPixel = 24;
  const std::size_t stride = platform::DibStride(w, 24);
  dib.bits.assign(stride * static_cast<std::size_t>(h), 0);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = dib.bits.data() + stride * static_cast<std::size_t>(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = rgb(x, y);
      row[3 * x] = c & 0xff;
      row[3 * x + 1] = (c >> 8) & 0xff;
      row[3 * x + 2] = (c >> 16) & 0xff;
    }
  }
  return platform::CreateBitmapObject(std::move(dib));
}

// A five-frame strip of fw x h frames: frame i is filled with colours[i].
inline platform::HBitmap MakeStrip(int fw, int h, const std::uint32_t (&colours)[5]) {
  return MakeBitmap(5 * fw, h, [&](int x, int) { return colours[x / fw]; });
}

// The colour of a grabbed widget's pixel as 0x00RRGGBB.
inline std::uint32_t PixelAt(const QImage& img, int x, int y) {
  return img.pixel(x, y) & 0xffffffu;
}
inline std::uint32_t GrabPixel(QWidget& w, int x, int y) {
  return PixelAt(w.grab().toImage(), x, y);
}

// Moves the pointer far away from every window (offscreen starts it at 10,10).
inline void MoveCursorAway() { QCursor::setPos(-1000, -1000); }

}  // namespace skintest
