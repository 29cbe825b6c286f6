// Depth conversion and row building for page bitmaps. Sizes are computed in std::size_t from
// validated positive ints, so no product can overflow before the bounds checks see it.
#include "quillon/convert/DibPixels.h"

#include <cstring>

namespace quillon::convert {
namespace {

bool isKnownDepth(int bpp) {
  return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

bool hasAllRows(const platform::DibBitmap& dib) {
  if (dib.width <= 0 || dib.height <= 0 || !isKnownDepth(dib.bitsPerPixel)) return false;
  const std::size_t stride = platform::DibStride(dib.width, dib.bitsPerPixel);
  return dib.bits.size() / stride >= static_cast<std::size_t>(dib.height);
}

// Writes one palette entry (0x00RRGGBB) as blue-green-red bytes; an index the table does not
// hold is black, which is what a blit from a short colour table gives.
inline void putIndexed(const std::vector<std::uint32_t>& palette, unsigned index,
                       std::uint8_t* out) {
  const std::uint32_t c = index < palette.size() ? palette[index] : 0;
  out[0] = static_cast<std::uint8_t>(c);
  out[1] = static_cast<std::uint8_t>(c >> 8);
  out[2] = static_cast<std::uint8_t>(c >> 16);
}

inline std::uint8_t widen5(unsigned v) {
  return static_cast<std::uint8_t>((v << 3) | (v >> 2));
}

void convertRow(const platform::DibBitmap& src, const std::uint8_t* in, std::uint8_t* out) {
  const int w = src.width;
  switch (src.bitsPerPixel) {
    case 1:
      for (int x = 0; x < w; ++x) {
        putIndexed(src.palette, (in[x >> 3] >> (7 - (x & 7))) & 1u, out + 3 * x);
      }
      break;
    case 4:
      for (int x = 0; x < w; ++x) {
        const unsigned b = in[x >> 1];
        putIndexed(src.palette, (x & 1) ? (b & 0x0fu) : (b >> 4), out + 3 * x);
      }
      break;
    case 8:
      for (int x = 0; x < w; ++x) putIndexed(src.palette, in[x], out + 3 * x);
      break;
    case 16:
      for (int x = 0; x < w; ++x) {
        // Little-endian 16-bit word, x-rrrrr-ggggg-bbbbb.
        const unsigned v =
            static_cast<unsigned>(in[2 * x]) | (static_cast<unsigned>(in[2 * x + 1]) << 8);
        out[3 * x] = widen5(v & 31u);
        out[3 * x + 1] = widen5((v >> 5) & 31u);
        out[3 * x + 2] = widen5((v >> 10) & 31u);
      }
      break;
    case 24:
      std::memcpy(out, in, static_cast<std::size_t>(w) * 3);
      break;
    case 32:
      for (int x = 0; x < w; ++x) {
        out[3 * x] = in[4 * x];
        out[3 * x + 1] = in[4 * x + 1];
        out[3 * x + 2] = in[4 * x + 2];
      }
      break;
    default:
      break;
  }
}

}  // namespace

bool isSanePageSize(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxJpegSide || height > kMaxJpegSide) return false;
  return static_cast<std::int64_t>(width) * height <= kMaxPagePixels;
}

bool convertTo24Bits(const platform::DibBitmap& source, platform::DibBitmap& target) {
  target = platform::DibBitmap{};
  if (!hasAllRows(source)) return false;
  const std::size_t inStride = platform::DibStride(source.width, source.bitsPerPixel);
  const std::size_t outStride = platform::DibStride(source.width, 24);
  const std::size_t rows = static_cast<std::size_t>(source.height);
  // Value-initialised: the row padding is zero, as in a fresh section.
  std::vector<std::uint8_t> bits(outStride * rows);
  for (std::size_t y = 0; y < rows; ++y) {
    convertRow(source, source.bits.data() + y * inStride, bits.data() + y * outStride);
  }
  target.width = source.width;
  target.height = source.height;
  target.bitsPerPixel = 24;
  target.bits = std::move(bits);
  return true;
}

bool dibToRgbRows(const platform::DibBitmap& dib24, int width, int height,
                  std::vector<std::uint8_t>& rgb) {
  rgb.clear();
  if (dib24.bitsPerPixel != 24 || !hasAllRows(dib24)) return false;
  if (width <= 0 || height <= 0 || width > dib24.width || height > dib24.height) return false;
  const std::size_t stride = platform::DibStride(dib24.width, 24);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  const std::size_t rows = static_cast<std::size_t>(height);
  rgb.resize(rowBytes * rows);
  // Stored row y (bottom-up) becomes output row rows-1-y; a middle row of an odd height maps
  // onto itself. Blue and red trade places in the same pass.
  for (std::size_t y = 0; y < rows; ++y) {
    const std::uint8_t* in = dib24.bits.data() + y * stride;
    std::uint8_t* out = rgb.data() + (rows - 1 - y) * rowBytes;
    for (std::size_t i = 0; i < rowBytes; i += 3) {
      out[i] = in[i + 2];
      out[i + 1] = in[i + 1];
      out[i + 2] = in[i];
    }
  }
  return true;
}

}  // namespace quillon::convert
