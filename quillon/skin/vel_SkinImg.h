// vel_SkinImg: the bitmap a skinned dialog or control draws from. It holds one platform bitmap
// handle (platform/bitmap.h) or none, and copies areas of that bitmap onto a QPainter.
//
// Ownership: a handle attached with Attach belongs to whoever loaded it; owners Detach it before
// handing it back to the resource pack. Destroying a vel_SkinImg that still holds a handle deletes
// that bitmap object. Attach converts the pixels once into a QImage that all later drawing reads,
// so painting never converts pixels again.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <memory>

#include "platform/bitmap.h"

class vel_SkinImg {
 public:
  vel_SkinImg() = default;
  ~vel_SkinImg();
  vel_SkinImg(const vel_SkinImg&) = delete;
  vel_SkinImg& operator=(const vel_SkinImg&) = delete;

  // Takes the handle. False (and nothing attached) when this object already holds one or the
  // handle names no bitmap object.
  bool Attach(platform::HBitmap handle);
  // Gives the handle back without deleting it; kNoBitmap when empty.
  platform::HBitmap Detach();
  // Deletes the held bitmap object; false when empty.
  bool DeleteObject();

  platform::HBitmap GetSafeHandle() const { return m_handle; }
  bool IsEmpty() const { return m_handle == platform::kNoBitmap; }
  int Width() const { return m_dib ? m_dib->width : 0; }
  int Height() const { return m_dib ? m_dib->height : 0; }
  // The pixels in Format_RGB32, null when empty.
  const QImage& Image() const { return m_image; }
  const platform::DibBitmap* Dib() const { return m_dib.get(); }

  // Copies the w x h area at (sx, sy) of the bitmap to (x, y). A source area reaching past the
  // bitmap's edge is clipped by the painter. False when empty or the painter is not active.
  bool DrawPart(QPainter& dc, int x, int y, int w, int h, int sx, int sy) const;
  // Scales the sw x sh area at (sx, sy) into the w x h area at (x, y) with the painter's current
  // scaling quality (the library never turns smoothing on).
  bool DrawPartStretch(QPainter& dc, int x, int y, int w, int h, int sx, int sy, int sw,
                       int sh) const;
  bool Draw(QPainter& dc, int x, int y) const;
  bool DrawStretch(QPainter& dc, int x, int y, int w, int h) const;

  // Fills rgn with the window shape of the bitmap: the union of the runs of non-key pixels
  // (skin::BuildKeyRegion). An empty vel_SkinImg gives an empty region. Returns true.
  bool CreateRgn(QRegion& rgn) const;

 private:
  void clear();

  platform::HBitmap m_handle = platform::kNoBitmap;
  std::shared_ptr<const platform::DibBitmap> m_dib;
  QImage m_image;
};
