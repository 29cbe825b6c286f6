// Row scan of the window shape. The pixel reader checks every row against the buffer size, so a
// bitmap object with a short buffer never makes the scan read past its copy.
#include "quillon/skin/SkinRegion.h"

namespace skin {

std::uint32_t DibPixelRgb(const platform::DibBitmap& dib, int x, int y) {
  if (x < 0 || y < 0 || x >= dib.width || y >= dib.height) return 0;
  const std::size_t stride = platform::DibStride(dib.width, dib.bitsPerPixel);
  // Rows are stored bottom-up.
  const std::size_t rowStart = stride * static_cast<std::size_t>(dib.height - 1 - y);
  if (stride == 0 || rowStart + stride > dib.bits.size()) return 0;
  const std::uint8_t* row = dib.bits.data() + rowStart;
  auto fromPalette = [&](unsigned index) -> std::uint32_t {
    return index < dib.palette.size() ? (dib.palette[index] & 0xffffffu) : 0u;
  };
  switch (dib.bitsPerPixel) {
    case 24: {
      const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
      return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
    case 32: {
      const std::uint8_t* p = row + 4 * static_cast<std::size_t>(x);
      return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
    case 16: {
      const std::uint8_t* p = row + 2 * static_cast<std::size_t>(x);
      const unsigned v = p[0] | (p[1] << 8);
      // 5 bits per channel widened to 8 the usual way (the top bits repeat into the low bits).
      auto widen = [](unsigned c) { return (c << 3) | (c >> 2); };
      return (widen((v >> 10) & 31) << 16) | (widen((v >> 5) & 31) << 8) | widen(v & 31);
    }
    case 8: return fromPalette(row[x]);
    case 4: {
      const std::uint8_t b = row[x / 2];
      return fromPalette((x % 2 == 0) ? (b >> 4) : (b & 0x0f));
    }
    case 1: {
      const std::uint8_t b = row[x / 8];
      return fromPalette((b >> (7 - x % 8)) & 1);
    }
    default: return 0;
  }
}

std::vector<SkinRect> BuildKeyRegion(const platform::DibBitmap& dib) {
  constexpr std::uint32_t kKeyRgb = 0xff00ff;  // SKIN_KEY_COLOR as 0x00RRGGBB
  std::vector<SkinRect> rects;
  const int w = dib.width;
  const int h = dib.height;
  for (int y = 0; y < h; ++y) {
    int x = 0;
    while (x < w) {
      const int start = x;
      while (x < w && DibPixelRgb(dib, x, y) != kKeyRgb) ++x;
      if (x > start) rects.push_back({start, y, x, y + 1});
      ++x;  // step over the key pixel
    }
  }
  return rects;
}

}  // namespace skin
