// Bitmap objects behind 32-bit handles. A library that renders or loads a picture (folium's page
// renderer, the resource pack) creates the object and hands out the handle; whoever received the
// handle deletes it, exactly once. Pixels are kept as a device-independent bitmap: rows bottom-up,
// each padded to a multiple of 4 bytes, bytes blue-green-red(-unused), with a colour table for
// 8 bits per pixel or fewer. The object is immutable once created, so readers on any thread may
// share it; the handle table is thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

using HBitmap = std::uint32_t;  // 0 is never a valid handle
constexpr HBitmap kNoBitmap = 0;

struct DibBitmap {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 24;               // 1, 4, 8, 16, 24 or 32
  std::vector<std::uint8_t> bits;      // height rows of DibStride(width, bitsPerPixel) bytes
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB entries, for bitsPerPixel <= 8
};

// Bytes per DIB row: ((width * bpp + 31) / 32) * 4.
std::size_t DibStride(int width, int bitsPerPixel);

// Takes the bitmap over and returns its handle; kNoBitmap when the bitmap is malformed (size not
// positive, unknown depth, pixel buffer shorter than height rows).
HBitmap CreateBitmapObject(DibBitmap bitmap);
// Removes the handle; false for an unknown handle. Readers still holding the object keep it alive.
bool DeleteBitmapObject(HBitmap handle);
// The object behind a handle, or null for an unknown handle.
std::shared_ptr<const DibBitmap> BitmapObject(HBitmap handle);
// Number of live handles: lets tests see that every handed-out bitmap was returned.
std::size_t LiveBitmapCount();

// Owns one handle and deletes it when it goes out of scope.
class ScopedBitmap {
 public:
  explicit ScopedBitmap(HBitmap handle = kNoBitmap) : m_handle(handle) {}
  ~ScopedBitmap() { reset(); }
  ScopedBitmap(const ScopedBitmap&) = delete;
  ScopedBitmap& operator=(const ScopedBitmap&) = delete;
  HBitmap get() const { return m_handle; }
  HBitmap release() {
    const HBitmap h = m_handle;
    m_handle = kNoBitmap;
    return h;
  }
  void reset(HBitmap handle = kNoBitmap) {
    if (m_handle != kNoBitmap) DeleteBitmapObject(m_handle);
    m_handle = handle;
  }

 private:
  HBitmap m_handle;
};

}  // namespace platform
